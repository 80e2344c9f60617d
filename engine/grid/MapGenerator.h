#pragma once
/// \file
/// Map generators: rooms and corridors, caves, and a drunkard's walk, each the same for
/// the same random stream, each with every floor cell reachable from every other.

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

/// Every generator makes a map of `width` x `height` whose border is wall, where floor is
/// transparent and walkable with cost 1, walls neither, and from every floor cell every
/// other can be reached by 4-connected steps. The same stream state gives the same map.
/// Maps narrower or lower than 3 are all wall.
GridMap generateRooms(int width, int height, Random &random, const RoomOptions &options = {});
GridMap generateCaves(int width, int height, Random &random, const CaveOptions &options = {});
GridMap generateDrunkard(int width, int height, Random &random,
                         const DrunkardOptions &options = {});

/// The regions of floor (walkable cells joined by 4-connected steps): for every cell its
/// region's number from 0, or -1 for a cell that is not walkable. Returns how many there are.
int labelRegions(const GridMap &map, std::vector<int> &labels);
/// Walls every walkable cell outside the largest region (the first found among equals).
/// Returns the number of cells of the region kept.
int keepLargestRegion(GridMap &map);

}  // namespace kx
