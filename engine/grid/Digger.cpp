// The digger: rooms joined by straight corridors, each new room dug from a side of one
// already there, and kept only where it and its corridor fit in solid rock.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grid/MapGenerator.h"

namespace kx {

namespace {

const GridCell DIGGER_FLOOR{true, true, 1.0f};

// Whether every cell of the rectangle (corners included) is wall; the caller keeps it on
// the map.
bool allWall(const GridMap &map, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++)
      if (map.isWalkable(x, y)) return false;
  return true;
}

// Whether (x, y) is inside the border.
bool inner(const GridMap &map, int x, int y) {
  return x >= 1 && y >= 1 && x <= map.getWidth() - 2 && y <= map.getHeight() - 2;
}

void carveRoom(GridMap &map, const GridRoom &room) {
  for (int y = room.y; y < room.y + room.height; y++)
    for (int x = room.x; x < room.x + room.width; x++) map.setCell(x, y, DIGGER_FLOOR);
}

// The sides and lengths the digger draws from.
struct Bounds {
  int lo_room, hi_room, lo_corridor, hi_corridor;
};

// A corridor straight out of a room's side, `length` cells from `exit` in the direction
// (dx, dy), and the room at its end.
struct Feature {
  GridPoint exit;
  int dx = 0, dy = 0, length = 0;
  GridRoom room;
};

// Draws a feature: seven draws, one at a time, in this order whatever comes of it.
Feature drawFeature(const std::vector<GridRoom> &rooms, Random &random, const Bounds &b) {
  static const int step_x[4] = {1, -1, 0, 0}, step_y[4] = {0, 0, 1, -1};  // E, W, S, N
  const auto from = static_cast<std::size_t>(random.below(rooms.size()));
  const auto dir = static_cast<std::size_t>(random.below(4));
  const GridRoom &source = rooms[from];
  Feature f;
  f.dx = step_x[dir];
  f.dy = step_y[dir];
  const bool across = f.dy == 0;  // east or west: the exit is in a column beside the room
  const int along = across ? random.range(source.y, source.y + source.height - 1)
                           : random.range(source.x, source.x + source.width - 1);
  f.length = random.range(b.lo_corridor, b.hi_corridor);
  f.room.width = random.range(b.lo_room, b.hi_room);
  f.room.height = random.range(b.lo_room, b.hi_room);
  const int offset = random.range(0, (across ? f.room.height : f.room.width) - 1);
  // The corridor's first cell, just outside the source room's side, and its last.
  if (across) {
    f.exit = GridPoint(f.dx > 0 ? source.x + source.width : source.x - 1, along);
  } else {
    f.exit = GridPoint(along, f.dy > 0 ? source.y + source.height : source.y - 1);
  }
  const GridPoint end(f.exit.x + f.dx * (f.length - 1), f.exit.y + f.dy * (f.length - 1));
  if (across) {
    f.room.x = f.dx > 0 ? end.x + 1 : end.x - f.room.width;
    f.room.y = along - offset;
  } else {
    f.room.x = along - offset;
    f.room.y = f.dy > 0 ? end.y + 1 : end.y - f.room.height;
  }
  return f;
}

// Whether the room, with a wall all around it, lies in rock inside the border, and the
// corridor in rock between walls.
bool fits(const GridMap &map, const Feature &f) {
  const GridRoom &room = f.room;
  const GridPoint end(f.exit.x + f.dx * (f.length - 1), f.exit.y + f.dy * (f.length - 1));
  if (!inner(map, f.exit.x, f.exit.y) || !inner(map, end.x, end.y) || !inner(map, room.x, room.y) ||
      !inner(map, room.x + room.width - 1, room.y + room.height - 1))
    return false;
  if (!allWall(map, room.x - 1, room.y - 1, room.x + room.width, room.y + room.height))
    return false;
  const int beside_x = f.dy != 0 ? 1 : 0, beside_y = f.dx != 0 ? 1 : 0;
  for (int k = 0; k < f.length; k++) {
    const int x = f.exit.x + f.dx * k, y = f.exit.y + f.dy * k;
    if (!allWall(map, x - beside_x, y - beside_y, x + beside_x, y + beside_y)) return false;
  }
  return true;
}

}  // namespace

RoomsLayout generateDiggerLayout(int width, int height, Random &random,
                                 const DiggerOptions &options) {
  RoomsLayout layout;
  layout.map = GridMap(width, height);
  GridMap &map = layout.map;
  const int w = map.getWidth(), h = map.getHeight();
  if (w < 3 || h < 3) return layout;
  const int iw = w - 2, ih = h - 2, side = std::max(iw, ih);
  // Sides and lengths past the map's size could never fit: they are cut to it, which also
  // keeps every coordinate far from overflowing.
  Bounds b{};
  b.lo_room = std::min(std::max(options.min_room, 1), side);
  b.hi_room = std::min(std::max(options.max_room, b.lo_room), side);
  b.lo_corridor = std::min(std::max(options.min_corridor, 1), side);
  b.hi_corridor = std::min(std::max(options.max_corridor, b.lo_corridor), side);
  const long long inner_cells = static_cast<long long>(iw) * ih;
  const double share = std::max(0.0, std::min(options.floor_share, 1.0));
  const long long target =
      std::max(1LL, static_cast<long long>(share * static_cast<double>(inner_cells)));
  const int limit = std::max(0, std::min(options.attempts, 100000));

  // The first room, in the middle.
  GridRoom first;
  first.width = random.range(std::min(b.lo_room, iw), std::min(b.hi_room, iw));
  first.height = random.range(std::min(b.lo_room, ih), std::min(b.hi_room, ih));
  first.x = 1 + (iw - first.width) / 2;
  first.y = 1 + (ih - first.height) / 2;
  carveRoom(map, first);
  layout.rooms.push_back(first);
  long long floors = static_cast<long long>(first.width) * first.height;

  for (int failures = 0; floors < target && failures < limit;) {
    const Feature f = drawFeature(layout.rooms, random, b);
    if (!fits(map, f)) {
      failures++;
      continue;
    }
    for (int k = 0; k < f.length; k++)
      map.setCell(f.exit.x + f.dx * k, f.exit.y + f.dy * k, DIGGER_FLOOR);
    carveRoom(map, f.room);
    layout.rooms.push_back(f.room);
    floors += f.length + static_cast<long long>(f.room.width) * f.room.height;
    failures = 0;
  }
  layout.doors = findDoors(map, layout.rooms);
  return layout;
}

GridMap generateDigger(int width, int height, Random &random, const DiggerOptions &options) {
  return generateDiggerLayout(width, height, random, options).map;
}

}  // namespace kx
