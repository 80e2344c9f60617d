#pragma once
/// \file
/// Map generators: rooms and corridors, caves, a drunkard's walk, a digger of rooms and
/// corridors and a perfect maze, each the same for the same random stream, each with every
/// floor cell reachable from every other. The rooms generator and the digger also tell
/// where their rooms and doors are.

#include <vector>

#include "grid/GridMap.h"
#include "grid/Random.h"

namespace kx {

/// Rooms and corridors by binary space partition.
struct RoomOptions {
  int min_leaf = 8;   ///< the smallest side of a partition
  int min_room = 3;   ///< the smallest side of a room
  int max_room = 12;  ///< the largest side of a room
};

/// Caves by a cellular automaton.
struct CaveOptions {
  double fill = 0.45;    ///< the share of cells that start as walls
  int steps = 5;         ///< rounds of the automaton
  int birth = 5;         ///< a cell becomes a wall with at least this many wall neighbours
  int survival = 4;      ///< a wall stays one with at least this many
  bool connect = false;  ///< join every cave by tunnels instead of keeping the largest
};

/// A drunkard's walk.
struct DrunkardOptions {
  double floor_share = 0.4;  ///< stop once this share of the inner cells is floor
};

/// A digger: rooms joined by straight corridors, dug one at a time from the sides of the
/// rooms already there.
struct DiggerOptions {
  int min_room = 3;           ///< the smallest side of a room
  int max_room = 9;           ///< the largest side of a room
  int min_corridor = 2;       ///< the shortest corridor, in cells
  int max_corridor = 7;       ///< the longest corridor, in cells
  double floor_share = 0.35;  ///< stop once this share of the inner cells is floor
  int attempts = 600;         ///< stop after this many rooms in a row that did not fit
};

/// A room that a generator made: a rectangle of floor, and the doors into it.
struct GridRoom {
  int x = 0;       ///< the left column
  int y = 0;       ///< the top row
  int width = 0;   ///< columns, at least 1
  int height = 0;  ///< rows, at least 1
  /// The cells just outside the room's sides that are floor and in no room: the ways in, in
  /// reading order. Walling them all closes the room.
  std::vector<GridPoint> doors;
  /// Whether (px, py) is one of the room's cells.
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  /// The room's middle cell (to the left and up for an even side).
  GridPoint center() const { return GridPoint(x + (width - 1) / 2, y + (height - 1) / 2); }
};

/// A generated map with its rooms (in the order they were made) and its doors (every room's
/// doors, each cell once, in reading order). The caller owns it all.
struct RoomsLayout {
  GridMap map;                   ///< the map
  std::vector<GridRoom> rooms;   ///< the rooms, none overlapping another
  std::vector<GridPoint> doors;  ///< the doors of all the rooms
};

/// Every generator makes a map of `width` x `height` whose border is wall, where floor is
/// transparent and walkable with cost 1, walls neither, and from every floor cell every
/// other can be reached by 4-connected steps. The same stream state gives the same map.
/// Maps narrower or lower than 3 are all wall.
GridMap generateRooms(int width, int height, Random &random, const RoomOptions &options = {});
GridMap generateCaves(int width, int height, Random &random, const CaveOptions &options = {});
GridMap generateDrunkard(int width, int height, Random &random,
                         const DrunkardOptions &options = {});

/// The map of `generateRooms` with its rooms and doors: the same numbers drawn and the same
/// map for the same stream state. Rooms of neighbouring partitions may touch with no wall
/// between them, and a corridor may run along a room's side (every floor cell of it beside
/// the room is then a door).
RoomsLayout generateRoomsLayout(int width, int height, Random &random,
                                const RoomOptions &options = {});
/// Rooms and corridors by digging: a first room in the middle, then again and again a
/// corridor straight out of a random place on a random room's side and a room at its end,
/// kept when both fit in solid rock (a wall left all around them). Rooms never touch and a
/// corridor never runs beside another floor cell, so every door is one cell where a
/// corridor meets a room.
RoomsLayout generateDiggerLayout(int width, int height, Random &random,
                                 const DiggerOptions &options = {});
/// The map of `generateDiggerLayout`.
GridMap generateDigger(int width, int height, Random &random, const DiggerOptions &options = {});
/// A perfect maze by a recursive backtracker: the cells whose columns and rows are both
/// odd are its junctions, joined by a spanning tree (a random walk that carves into
/// unvisited junctions, stepping back when it has none), so from every floor cell to every
/// other there is exactly one path that does not turn back. An even width or height leaves
/// its last inner column or row wall.
GridMap generateMaze(int width, int height, Random &random);

/// The doors of `rooms` on `map`: fills every room's `doors` and returns them all, each
/// cell once, in reading order (see `GridRoom::doors`). A room not wholly on the map (or of
/// no cells) has no doors and holds no cell.
std::vector<GridPoint> findDoors(const GridMap &map, std::vector<GridRoom> &rooms);

/// The regions of floor (walkable cells joined by 4-connected steps): for every cell its
/// region's number from 0, or -1 for a cell that is not walkable. Returns how many there are.
int labelRegions(const GridMap &map, std::vector<int> &labels);
/// Walls every walkable cell outside the largest region (the first found among equals).
/// Returns the number of cells of the region kept.
int keepLargestRegion(GridMap &map);

}  // namespace kx
