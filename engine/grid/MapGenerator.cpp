#include "grid/MapGenerator.h"

#include <algorithm>
#include <cstdint>

namespace kx {

namespace {

struct Rect {
  int x, y, w, h;
};

const GridCell FLOOR_CELL{true, true, 1.0f};

// The index of (x, y) in a row-major array of rows `w` wide.
std::size_t at(int x, int y, int w) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
}
const GridCell WALL_CELL{false, false, 1.0f};

// An L-shaped corridor from a to b, along x or y first.
void carveCorridor(GridMap &map, GridPoint a, GridPoint b, bool x_first) {
  // The corner takes one coordinate from each end, so a corridor between two inner cells cannot
  // touch the border. From (2, 3) to (6, 8) with x first the corner is (6, 3): four steps right,
  // then five along y.
  const GridPoint corner = x_first ? GridPoint(b.x, a.y) : GridPoint(a.x, b.y);
  for (const auto &leg : {std::make_pair(a, corner), std::make_pair(corner, b)}) {
    GridPoint p = leg.first;
    map.setCell(p.x, p.y, FLOOR_CELL);
    while (p != leg.second) {
      p.x += (leg.second.x > p.x) - (leg.second.x < p.x);
      p.y += (leg.second.y > p.y) - (leg.second.y < p.y);
      map.setCell(p.x, p.y, FLOOR_CELL);
    }
  }
}

// Splits the leaf until it is too small, puts a room in every last leaf, joins the two
// halves of every split by a corridor. Returns a cell of a room of this leaf.
GridPoint buildLeaf(GridMap &map, Rect r, Random &random, const RoomOptions &o,
                    std::vector<GridRoom> &rooms) {
  const bool split_h = r.h >= 2 * o.min_leaf, split_v = r.w >= 2 * o.min_leaf;
  if (!split_h && !split_v) {
    const int rw = random.range(std::min(o.min_room, r.w), std::min(o.max_room, r.w));
    const int rh = random.range(std::min(o.min_room, r.h), std::min(o.max_room, r.h));
    const int rx = random.range(r.x, r.x + r.w - rw), ry = random.range(r.y, r.y + r.h - rh);
    for (int y = ry; y < ry + rh; y++)
      for (int x = rx; x < rx + rw; x++) map.setCell(x, y, FLOOR_CELL);
    GridRoom room;
    room.x = rx;
    room.y = ry;
    room.width = rw;
    room.height = rh;
    rooms.push_back(room);
    // One draw at a time, in a fixed order (the row first, as levels were always laid out):
    // two draws in one call's arguments come in the order each compiler picks.
    const int cell_y = random.range(ry, ry + rh - 1);
    const int cell_x = random.range(rx, rx + rw - 1);
    return GridPoint(cell_x, cell_y);
  }
  bool vertical = split_v;  // a vertical cut splits the width
  if (split_h && split_v) {
    if (r.w * 4 > r.h * 5) {
      vertical = true;
    } else if (r.h * 4 > r.w * 5) {
      vertical = false;
    } else {
      vertical = random.chance(0.5);
    }
  }
  Rect first = r, second = r;
  if (vertical) {
    const int cut = random.range(o.min_leaf, r.w - o.min_leaf);
    first.w = cut;
    second.x = r.x + cut;
    second.w = r.w - cut;
  } else {
    const int cut = random.range(o.min_leaf, r.h - o.min_leaf);
    first.h = cut;
    second.y = r.y + cut;
    second.h = r.h - cut;
  }
  const GridPoint a = buildLeaf(map, first, random, o, rooms);
  const GridPoint b = buildLeaf(map, second, random, o, rooms);
  carveCorridor(map, a, b, random.chance(0.5));
  return random.chance(0.5) ? a : b;
}

// One round of the cave automaton over the inner cells; `walls` holds 1 for a wall.
void caveRound(std::vector<std::uint8_t> &walls, std::vector<std::uint8_t> &next, int w, int h,
               const CaveOptions &o) {
  // The copy carries over the border, which the loops skip. Counts are read from walls and results
  // go to next, so a cell changed in this round does not influence its neighbours until the
  // following one.
  next = walls;
  for (int y = 1; y < h - 1; y++) {
    for (int x = 1; x < w - 1; x++) {
      int count = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (dx != 0 || dy != 0) count += walls[at(x + dx, y + dy, w)];
      const std::size_t here = at(x, y, w);
      // With birth 5 and survival 4, a cell with exactly 4 wall neighbours keeps its state, 5 or
      // more make it wall and 3 or fewer open it.
      next[here] = walls[here] ? (count >= o.survival ? 1 : 0) : (count >= o.birth ? 1 : 0);
    }
  }
  walls.swap(next);
}

// Tunnels from a cell of every region to a cell of region 0.
void connectRegions(GridMap &map, Random &random) {
  std::vector<int> labels;
  const int count = labelRegions(map, labels);
  std::vector<std::vector<int>> members(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = 0; i < labels.size(); i++)
    if (labels[i] >= 0) members[static_cast<std::size_t>(labels[i])].push_back(static_cast<int>(i));
  const int w = map.getWidth();
  for (int r = 1; r < count; r++) {
    const std::vector<int> &from = members[static_cast<std::size_t>(r)];
    const std::vector<int> &to = members[0];
    const int a = from[static_cast<std::size_t>(random.below(from.size()))];
    const int b = to[static_cast<std::size_t>(random.below(to.size()))];
    carveCorridor(map, GridPoint(a % w, a / w), GridPoint(b % w, b / w), random.chance(0.5));
  }
}

}  // namespace

int labelRegions(const GridMap &map, std::vector<int> &labels) {
  const int w = map.getWidth(), h = map.getHeight();
  labels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -1);
  std::vector<int> stack;
  int count = 0;
  for (int start = 0; start < w * h; start++) {
    if (labels[static_cast<std::size_t>(start)] != -1 || !map.isWalkable(start % w, start / w))
      continue;
    labels[static_cast<std::size_t>(start)] = count;
    stack.push_back(start);
    while (!stack.empty()) {
      const int cell = stack.back();
      stack.pop_back();
      const int x = cell % w, y = cell / w;
      const GridPoint around[4] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
      for (const GridPoint &n : around) {
        // Neighbours of edge cells lie off the map, so this relies on isWalkable answering false
        // there before index is used.
        if (!map.isWalkable(n)) continue;
        int &label = labels[static_cast<std::size_t>(map.index(n.x, n.y))];
        if (label != -1) continue;
        // Labelled when pushed, not when popped, so a cell enters the stack at most once.
        label = count;
        stack.push_back(map.index(n.x, n.y));
      }
    }
    count++;
  }
  return count;
}

int keepLargestRegion(GridMap &map) {
  std::vector<int> labels;
  const int count = labelRegions(map, labels);
  if (count == 0) return 0;
  std::vector<int> sizes(static_cast<std::size_t>(count), 0);
  for (int label : labels)
    if (label >= 0) sizes[static_cast<std::size_t>(label)]++;
  const auto largest = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
  for (std::size_t i = 0; i < labels.size(); i++) {
    if (labels[i] >= 0 && labels[i] != largest) {
      const int cell = static_cast<int>(i);
      map.setCell(cell % map.getWidth(), cell / map.getWidth(), WALL_CELL);
    }
  }
  return sizes[static_cast<std::size_t>(largest)];
}

namespace {

// Whether the room is a rectangle of at least one cell wholly on a map of w x h.
bool onMap(const GridRoom &room, int w, int h) {
  return room.x >= 0 && room.y >= 0 && room.width >= 1 && room.height >= 1 &&
         static_cast<long long>(room.x) + room.width <= w &&
         static_cast<long long>(room.y) + room.height <= h;
}

}  // namespace

std::vector<GridPoint> findDoors(const GridMap &map, std::vector<GridRoom> &rooms) {
  const int w = map.getWidth(), h = map.getHeight();
  // For every cell, whether a room holds it.
  std::vector<std::uint8_t> in_room(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (const GridRoom &room : rooms)
    if (onMap(room, w, h))
      for (int y = room.y; y < room.y + room.height; y++)
        for (int x = room.x; x < room.x + room.width; x++) in_room[at(x, y, w)] = 1;
  const auto door_here = [&](int x, int y) {
    return map.isWalkable(x, y) && in_room[at(x, y, w)] == 0;
  };
  std::vector<std::uint8_t> is_door(in_room.size(), 0);
  for (GridRoom &room : rooms) {
    room.doors.clear();
    if (!onMap(room, w, h)) continue;
    // The cells beside the room's sides, in reading order: the row above, the two columns
    // beside each row, the row below.
    for (int y = room.y - 1; y <= room.y + room.height; y++) {
      const bool side_row = y == room.y - 1 || y == room.y + room.height;
      for (int x = room.x - 1; x <= room.x + room.width; x++) {
        const bool side_column = x == room.x - 1 || x == room.x + room.width;
        if (side_row == side_column) {  // a corner, or inside the room
          if (!side_row) x = room.x + room.width - 1;
          continue;
        }
        if (!door_here(x, y)) continue;
        room.doors.emplace_back(x, y);
        is_door[at(x, y, w)] = 1;
      }
    }
  }
  std::vector<GridPoint> doors;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (is_door[at(x, y, w)]) doors.emplace_back(x, y);
  return doors;
}

namespace {

// The rooms generator's map and rooms, without the doors.
RoomsLayout buildRooms(int width, int height, Random &random, const RoomOptions &options) {
  RoomsLayout layout;
  layout.map = GridMap(width, height);
  GridMap &map = layout.map;
  if (map.getWidth() < 3 || map.getHeight() < 3) return layout;
  RoomOptions o = options;
  o.min_leaf = std::max(o.min_leaf, 2);
  o.min_room = std::max(o.min_room, 1);
  o.max_room = std::max(o.max_room, o.min_room);
  buildLeaf(map, Rect{1, 1, map.getWidth() - 2, map.getHeight() - 2}, random, o, layout.rooms);
  // Every split joins its two halves, so this walls nothing; it stays as the guarantee.
  keepLargestRegion(map);
  return layout;
}

}  // namespace

RoomsLayout generateRoomsLayout(int width, int height, Random &random, const RoomOptions &options) {
  RoomsLayout layout = buildRooms(width, height, random, options);
  layout.doors = findDoors(layout.map, layout.rooms);
  return layout;
}

GridMap generateRooms(int width, int height, Random &random, const RoomOptions &options) {
  return buildRooms(width, height, random, options).map;
}

GridMap generateCaves(int width, int height, Random &random, const CaveOptions &options) {
  GridMap map(width, height);
  const int w = map.getWidth(), h = map.getHeight();
  if (w < 3 || h < 3) return map;
  std::vector<std::uint8_t> walls(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 1);
  std::vector<std::uint8_t> next;
  for (int y = 1; y < h - 1; y++)
    for (int x = 1; x < w - 1; x++) walls[at(x, y, w)] = random.chance(options.fill) ? 1 : 0;
  for (int i = 0; i < std::min(options.steps, 100); i++) caveRound(walls, next, w, h, options);
  for (int y = 1; y < h - 1; y++)
    for (int x = 1; x < w - 1; x++)
      if (!walls[at(x, y, w)]) map.setCell(x, y, FLOOR_CELL);
  // Tunnels come first, so with connect the pass below finds one region and removes nothing;
  // without it the smaller caves are walled up. A map left with no floor at all gets one open cell
  // in the middle.
  if (options.connect) connectRegions(map, random);
  if (keepLargestRegion(map) == 0) map.setCell(w / 2, h / 2, FLOOR_CELL);
  return map;
}

GridMap generateDrunkard(int width, int height, Random &random, const DrunkardOptions &options) {
  GridMap map(width, height);
  const int w = map.getWidth(), h = map.getHeight();
  if (w < 3 || h < 3) return map;
  const long long inner = static_cast<long long>(w - 2) * (h - 2);
  const double share = std::max(0.0, std::min(options.floor_share, 1.0));
  const long long target =
      std::max(1LL, static_cast<long long>(share * static_cast<double>(inner)));
  GridPoint p(w / 2, h / 2);
  map.setCell(p.x, p.y, FLOOR_CELL);
  long long floors = 1;
  // The walk always ends: a bound of steps far above what any share needs.
  for (long long step = 0; floors < target && step < inner * 200; step++) {
    static const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    const auto d = static_cast<std::size_t>(random.below(4));
    const GridPoint n(p.x + dx[d], p.y + dy[d]);
    // A step onto the border is dropped and the walker stays put, yet it counts towards the bound.
    if (n.x < 1 || n.y < 1 || n.x > w - 2 || n.y > h - 2) continue;
    p = n;
    if (!map.isWalkable(p)) {
      map.setCell(p.x, p.y, FLOOR_CELL);
      floors++;
    }
  }
  return map;
}

}  // namespace kx
