// Rooms and doors, the digger and the maze. Every generator, old and new, over a table of
// seeds and sizes (tiny and odd ones among them): walls all around, every floor cell
// reached by a flood fill of our own from any other, the same map and the same numbers
// drawn for the same seed. The rooms and doors a layout gives are checked against the map
// cell by cell; the maze is checked to be a tree (one path between any two cells).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "grid/MapGenerator.h"

namespace {

struct Size {
  int width, height;
};
const Size kSizes[] = {{80, 23}, {80, 24}, {40, 40}, {120, 30}, {31, 15}, {30, 16}, {17, 9},
                       {9, 17},  {11, 6},  {6, 11},  {5, 5},    {4, 4},   {3, 3},   {3, 8},
                       {8, 3},   {2, 7},   {7, 2},   {1, 1},    {0, 0}};
const std::uint64_t kSeeds[] = {0, 1, 2, 3, 7, 42, 99, 1000, 2024, 12345, 0xffffffffffffffffULL};

kx::RoomOptions smallRooms() {
  kx::RoomOptions o;
  o.min_leaf = 5;
  o.min_room = 2;
  o.max_room = 4;
  return o;
}

kx::DiggerOptions smallDigger() {
  kx::DiggerOptions o;
  o.min_room = 1;
  o.max_room = 4;
  o.min_corridor = 1;
  o.max_corridor = 12;
  o.floor_share = 0.6;  // more than it can dig: it stops on its attempts
  o.attempts = 200;
  return o;
}

using Generator = std::function<kx::GridMap(int, int, kx::Random &)>;
struct NamedGenerator {
  const char *name;
  Generator make;
};

const NamedGenerator kAllGenerators[] = {
    {"rooms", [](int w, int h, kx::Random &r) { return kx::generateRooms(w, h, r); }},
    {"rooms small",
     [](int w, int h, kx::Random &r) { return kx::generateRooms(w, h, r, smallRooms()); }},
    {"rooms layout",
     [](int w, int h, kx::Random &r) { return kx::generateRoomsLayout(w, h, r).map; }},
    {"caves", [](int w, int h, kx::Random &r) { return kx::generateCaves(w, h, r); }},
    {"caves joined",
     [](int w, int h, kx::Random &r) {
       kx::CaveOptions o;
       o.connect = true;
       return kx::generateCaves(w, h, r, o);
     }},
    {"drunkard", [](int w, int h, kx::Random &r) { return kx::generateDrunkard(w, h, r); }},
    {"digger", [](int w, int h, kx::Random &r) { return kx::generateDigger(w, h, r); }},
    {"digger small",
     [](int w, int h, kx::Random &r) { return kx::generateDigger(w, h, r, smallDigger()); }},
    {"digger layout",
     [](int w, int h, kx::Random &r) { return kx::generateDiggerLayout(w, h, r).map; }},
    {"maze", [](int w, int h, kx::Random &r) { return kx::generateMaze(w, h, r); }},
};

const int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};

// Breadth first over 4-connected floor from `start`: for every cell whether it was reached.
std::vector<bool> flood(const kx::GridMap &map, kx::GridPoint start) {
  const int w = map.getWidth();
  std::vector<bool> seen(static_cast<std::size_t>(w * map.getHeight()), false);
  if (!map.isWalkable(start)) return seen;
  std::queue<kx::GridPoint> queue;
  queue.push(start);
  seen[static_cast<std::size_t>(start.y * w + start.x)] = true;
  while (!queue.empty()) {
    const kx::GridPoint p = queue.front();
    queue.pop();
    for (int d = 0; d < 4; d++) {
      const kx::GridPoint n(p.x + kDx[d], p.y + kDy[d]);
      if (!map.isWalkable(n) || seen[static_cast<std::size_t>(n.y * w + n.x)]) continue;
      seen[static_cast<std::size_t>(n.y * w + n.x)] = true;
      queue.push(n);
    }
  }
  return seen;
}

std::vector<kx::GridPoint> floorCells(const kx::GridMap &map) {
  std::vector<kx::GridPoint> cells;
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++)
      if (map.isWalkable(x, y)) cells.emplace_back(x, y);
  return cells;
}

// Every generator: the size asked, walls all around, floor is floor (transparent, walkable,
// cost 1) and walls are neither, at least one floor cell on maps of 3 x 3 and more, every
// floor cell reached from the first, and the same map and draws again for the seed.
TEST(GeneratorTable, EveryFloorCellReachedWalledInAndRepeatable) {
  for (const NamedGenerator &g : kAllGenerators)
    for (const Size &size : kSizes)
      for (std::uint64_t seed : kSeeds) {
        SCOPED_TRACE(testing::Message()
                     << g.name << " " << size.width << "x" << size.height << " seed " << seed);
        kx::Random random(seed);
        const kx::GridMap map = g.make(size.width, size.height, random);
        ASSERT_EQ(map.getWidth(), size.width);
        ASSERT_EQ(map.getHeight(), size.height);
        for (int y = 0; y < size.height; y++)
          for (int x = 0; x < size.width; x++) {
            const bool border = x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1;
            if (border) {
              ASSERT_FALSE(map.isWalkable(x, y)) << x << "," << y;
            }
            ASSERT_EQ(map.isWalkable(x, y), map.isTransparent(x, y)) << x << "," << y;
            ASSERT_EQ(map.getCost(x, y), 1.0f);
          }
        const std::vector<kx::GridPoint> floors = floorCells(map);
        if (size.width >= 3 && size.height >= 3) {
          ASSERT_FALSE(floors.empty());
        } else {
          ASSERT_TRUE(floors.empty());
        }
        if (!floors.empty()) {
          const std::vector<bool> seen = flood(map, floors.front());
          for (const kx::GridPoint &p : floors)
            ASSERT_TRUE(seen[static_cast<std::size_t>(p.y * size.width + p.x)])
                << p.x << "," << p.y << " not reached in\n"
                << map.toText();
        }
        kx::Random again(seed);
        ASSERT_EQ(g.make(size.width, size.height, again).toText(), map.toText());
        ASSERT_EQ(again, random);  // the same numbers were drawn
      }
}

// Different seeds give different maps with room to play, for the new generators.
TEST(GeneratorTable, NewGeneratorsGiveOtherMapsForOtherSeeds) {
  for (const char *name : {"digger", "maze"}) {
    SCOPED_TRACE(name);
    std::set<std::string> maps;
    for (std::uint64_t seed = 0; seed < 8; seed++) {
      kx::Random random(seed);
      const kx::GridMap map = std::string(name) == "maze" ? kx::generateMaze(80, 40, random)
                                                          : kx::generateDigger(80, 40, random);
      maps.insert(map.toText());
      EXPECT_GT(floorCells(map).size(), 80u * 40u / 4u);
    }
    EXPECT_EQ(maps.size(), 8u);
  }
}

// The layout of the rooms generator is its map, drawn with the same numbers, for every size,
// seed and option set (odd options among them).
TEST(RoomsLayout, SameMapAndDrawsAsTheRoomsGenerator) {
  kx::RoomOptions odd;
  odd.min_leaf = 0;
  odd.min_room = -3;
  odd.max_room = -5;
  kx::RoomOptions huge;
  huge.min_leaf = 1000;
  huge.min_room = 50;
  huge.max_room = INT_MAX;
  for (const kx::RoomOptions &o : {kx::RoomOptions(), smallRooms(), odd, huge})
    for (const Size &size : kSizes)
      for (std::uint64_t seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " seed " << seed
                                        << " min_leaf " << o.min_leaf);
        kx::Random a(seed), b(seed);
        const kx::GridMap map = kx::generateRooms(size.width, size.height, a, o);
        const kx::RoomsLayout layout = kx::generateRoomsLayout(size.width, size.height, b, o);
        ASSERT_EQ(layout.map.toText(), map.toText());
        ASSERT_EQ(a, b);
        if (size.width >= 3 && size.height >= 3) {
          ASSERT_FALSE(layout.rooms.empty());
        } else {
          ASSERT_TRUE(layout.rooms.empty());
        }
      }
}

// Whether (x, y) is in a room of the list, and in how many.
int roomsHolding(const std::vector<kx::GridRoom> &rooms, int x, int y) {
  int count = 0;
  for (const kx::GridRoom &room : rooms) count += room.contains(x, y) ? 1 : 0;
  return count;
}

// The rooms and doors of a layout are the map's, checked cell by cell from their
// definitions: rooms are floor inside the border and do not overlap; a room's doors are
// exactly the floor cells in no room with a side next to one of its cells, in reading
// order, each leading on to another floor cell; the layout's doors are all of them once;
// with every door walled, no way leads from a room to a cell outside the rooms.
void checkLayout(const kx::RoomsLayout &layout) {
  const kx::GridMap &map = layout.map;
  const int w = map.getWidth(), h = map.getHeight();
  for (const kx::GridRoom &room : layout.rooms) {
    ASSERT_GE(room.width, 1);
    ASSERT_GE(room.height, 1);
    ASSERT_GE(room.x, 1);
    ASSERT_GE(room.y, 1);
    ASSERT_LE(room.x + room.width, w - 1);
    ASSERT_LE(room.y + room.height, h - 1);
    ASSERT_TRUE(room.contains(room.center().x, room.center().y));
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int holders = roomsHolding(layout.rooms, x, y);
      ASSERT_LE(holders, 1) << "rooms overlap at " << x << "," << y;
      if (holders == 1) {
        ASSERT_TRUE(map.isWalkable(x, y)) << "a room's wall at " << x << "," << y;
      }
    }
  std::vector<kx::GridPoint> all_doors;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (!map.isWalkable(x, y) || roomsHolding(layout.rooms, x, y) > 0) continue;
      bool door = false;
      for (int d = 0; d < 4; d++)
        door = door || roomsHolding(layout.rooms, x + kDx[d], y + kDy[d]) > 0;
      if (door) all_doors.emplace_back(x, y);
    }
  ASSERT_EQ(layout.doors, all_doors);
  for (const kx::GridRoom &room : layout.rooms) {
    std::vector<kx::GridPoint> expected;
    for (const kx::GridPoint &p : all_doors) {
      bool beside = false;
      for (int d = 0; d < 4; d++) beside = beside || room.contains(p.x + kDx[d], p.y + kDy[d]);
      if (!beside) continue;
      expected.push_back(p);
      // It leads on: a floor cell beside it is not the room's.
      bool leads_on = false;
      for (int d = 0; d < 4; d++) {
        const int x = p.x + kDx[d], y = p.y + kDy[d];
        leads_on = leads_on || (map.isWalkable(x, y) && !room.contains(x, y));
      }
      ASSERT_TRUE(leads_on) << "door " << p.x << "," << p.y << " leads nowhere";
    }
    ASSERT_EQ(room.doors, expected) << "room " << room.x << "," << room.y;
  }
  kx::GridMap closed = map;
  for (const kx::GridPoint &p : layout.doors) closed.setWall(p.x, p.y);
  for (const kx::GridRoom &room : layout.rooms) {
    const std::vector<bool> seen = flood(closed, kx::GridPoint(room.x, room.y));
    for (int i = 0; i < w * h; i++)
      if (seen[static_cast<std::size_t>(i)]) {
        ASSERT_EQ(roomsHolding(layout.rooms, i % w, i / w), 1)
            << "out of the room at " << room.x << "," << room.y << " past its doors to " << i % w
            << "," << i / w;
      }
  }
}

TEST(RoomsLayout, RoomsAndDoorsAreTheMapsOwn) {
  for (const kx::RoomOptions &o : {kx::RoomOptions(), smallRooms()})
    for (const Size &size : kSizes)
      for (std::uint64_t seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " seed " << seed
                                        << " min_leaf " << o.min_leaf);
        kx::Random random(seed);
        checkLayout(kx::generateRoomsLayout(size.width, size.height, random, o));
      }
}

// The digger's layout: as the rooms generator's, and more: rooms never touch (not even at a
// corner), every cell outside the rooms is part of a straight corridor one cell wide (its
// floor neighbours are the two ends of a line), and every room but the first was reached
// by such a corridor.
TEST(DiggerLayout, RoomsApartJoinedByStraightCorridors) {
  for (const kx::DiggerOptions &o : {kx::DiggerOptions(), smallDigger()})
    for (const Size &size : kSizes)
      for (std::uint64_t seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " seed " << seed
                                        << " max_room " << o.max_room);
        kx::Random random(seed);
        const kx::RoomsLayout layout = kx::generateDiggerLayout(size.width, size.height, random, o);
        checkLayout(layout);
        if (::testing::Test::HasFatalFailure()) return;
        const kx::GridMap &map = layout.map;
        ASSERT_EQ(layout.rooms.empty(), size.width < 3 || size.height < 3);
        for (std::size_t i = 0; i < layout.rooms.size(); i++)
          for (std::size_t j = i + 1; j < layout.rooms.size(); j++) {
            const kx::GridRoom &a = layout.rooms[i], &b = layout.rooms[j];
            const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y ||
                               b.y + b.height < a.y;
            ASSERT_TRUE(apart) << "rooms " << i << " and " << j << " touch";
          }
        for (int y = 0; y < map.getHeight(); y++)
          for (int x = 0; x < map.getWidth(); x++) {
            if (!map.isWalkable(x, y) || roomsHolding(layout.rooms, x, y) > 0) continue;
            const bool e = map.isWalkable(x + 1, y), west = map.isWalkable(x - 1, y);
            const bool s = map.isWalkable(x, y + 1), n = map.isWalkable(x, y - 1);
            ASSERT_TRUE((e && west && !s && !n) || (s && n && !e && !west))
                << "not a straight corridor at " << x << "," << y << "\n"
                << map.toText();
          }
        if (layout.rooms.size() > 1) {
          ASSERT_GE(layout.doors.size(), layout.rooms.size() - 1);
        }
      }
}

// The digger digs until its share of floor, and no further than its attempts allow.
TEST(DiggerLayout, DigsToItsShareOfFloor) {
  for (std::uint64_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    kx::Random random(seed);
    const kx::RoomsLayout layout = kx::generateDiggerLayout(80, 40, random);
    // 35 % of the 78 x 38 inner cells, rounded down.
    const std::size_t floors = floorCells(layout.map).size();
    EXPECT_GE(floors, 1037u);
    EXPECT_LT(floors, 78u * 38u / 2u);
    EXPECT_GE(layout.rooms.size(), 8u);
    kx::DiggerOptions little;
    little.floor_share = 0.0;
    kx::Random one(seed);
    EXPECT_EQ(kx::generateDiggerLayout(80, 40, one, little).rooms.size(), 1u);  // the first
    kx::DiggerOptions none;
    none.attempts = 0;
    kx::Random zero(seed);
    EXPECT_EQ(kx::generateDiggerLayout(80, 40, zero, none).rooms.size(), 1u);
  }
}

// Options out of any sense give maps all the same, quickly: walled, joined, rooms on the map.
TEST(DiggerLayout, OddOptionsStillGiveAJoinedMap) {
  struct Odd {
    const char *name;
    kx::DiggerOptions options;
  };
  std::vector<Odd> cases;
  auto add = [&cases](const char *name, const std::function<void(kx::DiggerOptions &)> &set) {
    kx::DiggerOptions o;
    set(o);
    cases.push_back({name, o});
  };
  add("negative", [](kx::DiggerOptions &o) {
    o.min_room = -4;
    o.max_room = -9;
    o.min_corridor = -1;
    o.max_corridor = INT_MIN;
    o.attempts = -5;
    o.floor_share = -1;
  });
  add("huge", [](kx::DiggerOptions &o) {
    o.min_room = INT_MAX;
    o.max_room = INT_MAX;
    o.min_corridor = INT_MAX;
    o.max_corridor = INT_MAX;
    o.attempts = INT_MAX;
    o.floor_share = 1e300;
  });
  add("not a number", [](kx::DiggerOptions &o) { o.floor_share = std::nan(""); });
  add("crossed", [](kx::DiggerOptions &o) {
    o.min_room = 6;
    o.max_room = 2;
    o.min_corridor = 5;
    o.max_corridor = 1;
  });
  add("all floor wanted", [](kx::DiggerOptions &o) { o.floor_share = 1.0; });
  for (const Odd &c : cases)
    for (const Size &size : {Size{80, 24}, Size{7, 5}, Size{3, 3}, Size{4096, 3}})
      for (std::uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " " << size.width << "x" << size.height << " seed " << seed);
        kx::Random random(seed);
        const kx::RoomsLayout layout =
            kx::generateDiggerLayout(size.width, size.height, random, c.options);
        checkLayout(layout);
        const std::vector<kx::GridPoint> floors = floorCells(layout.map);
        ASSERT_FALSE(floors.empty());
        const std::vector<bool> seen = flood(layout.map, floors.front());
        for (const kx::GridPoint &p : floors)
          ASSERT_TRUE(seen[static_cast<std::size_t>(p.y * size.width + p.x)]);
      }
}

// Doors worked by hand: two rooms with a door between them, and a corridor along the first
// room's lower side (every cell of it beside the room is a door; the one past its corner is
// not). Rooms not on the map have none, and old doors are cleared.
TEST(FindDoors, HandWorkedRoomsAndDoors) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("#########\n"
                                  "#...#...#\n"
                                  "#.......#\n"
                                  "#...#...#\n"
                                  "#....####\n"
                                  "#########\n",
                                  kx::GridLegend::standard(), &map),
            0);
  std::vector<kx::GridRoom> rooms(4);
  rooms[0].x = 1, rooms[0].y = 1, rooms[0].width = 3, rooms[0].height = 3;
  rooms[1].x = 5, rooms[1].y = 1, rooms[1].width = 3, rooms[1].height = 3;
  rooms[1].doors = {kx::GridPoint(9, 9)};                                   // stale: cleared
  rooms[2].x = 7, rooms[2].y = 4, rooms[2].width = 5, rooms[2].height = 1;  // off the map
  rooms[3].x = INT_MAX, rooms[3].y = -2, rooms[3].width = INT_MAX, rooms[3].height = 0;
  const std::vector<kx::GridPoint> doors = kx::findDoors(map, rooms);
  const std::vector<kx::GridPoint> all = {{4, 2}, {1, 4}, {2, 4}, {3, 4}};
  EXPECT_EQ(doors, all);
  EXPECT_EQ(rooms[0].doors, all);
  EXPECT_EQ(rooms[1].doors, (std::vector<kx::GridPoint>{{4, 2}}));
  EXPECT_TRUE(rooms[2].doors.empty());
  EXPECT_TRUE(rooms[3].doors.empty());
  EXPECT_EQ(rooms[0].center(), kx::GridPoint(2, 2));
  EXPECT_TRUE(rooms[0].contains(3, 3));
  EXPECT_FALSE(rooms[0].contains(4, 3));
}

// The maze is perfect: the floor is a tree (joined, and one fewer joins between floor cells
// than floor cells, so no loop), every junction (odd column and row) is floor, no cell of an
// even column and row is, and a map of even side keeps its last inner column or row wall.
TEST(Maze, EveryJunctionJoinedByExactlyOnePath) {
  for (const Size &size : kSizes)
    for (std::uint64_t seed : kSeeds) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " seed " << seed);
      kx::Random random(seed);
      const kx::GridMap map = kx::generateMaze(size.width, size.height, random);
      const int w = map.getWidth(), h = map.getHeight();
      long long cells = 0, joins = 0;
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          const bool inside = x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2;
          if (inside && x % 2 == 1 && y % 2 == 1) {
            ASSERT_TRUE(map.isWalkable(x, y)) << x << "," << y;
          }
          if (x % 2 == 0 && y % 2 == 0) {
            ASSERT_FALSE(map.isWalkable(x, y)) << x << "," << y;
          }
          if (x == w - 2 && w % 2 == 0) {
            ASSERT_FALSE(map.isWalkable(x, y)) << x << "," << y;
          }
          if (y == h - 2 && h % 2 == 0) {
            ASSERT_FALSE(map.isWalkable(x, y)) << x << "," << y;
          }
          if (!map.isWalkable(x, y)) continue;
          cells++;
          joins += map.isWalkable(x + 1, y) ? 1 : 0;
          joins += map.isWalkable(x, y + 1) ? 1 : 0;
        }
      if (cells == 0) continue;
      EXPECT_EQ(joins, cells - 1) << map.toText();
    }
}

TEST(Maze, SmallMazesWorkedByHand) {
  kx::Random random(3);
  EXPECT_EQ(kx::generateMaze(3, 3, random).toText(), "###\n#.#\n###\n");
  EXPECT_EQ(kx::generateMaze(5, 3, random).toText(), "#####\n#...#\n#####\n");
  EXPECT_EQ(kx::generateMaze(4, 4, random).toText(), "####\n#.##\n####\n####\n");
  EXPECT_EQ(kx::generateMaze(2, 9, random).toText(), kx::GridMap(2, 9).toText());
  // 2 x 2 junctions: three of the four walls between them are opened, one stays.
  std::set<std::string> seen;
  for (std::uint64_t seed = 0; seed < 64; seed++) {
    kx::Random r(seed);
    const kx::GridMap map = kx::generateMaze(5, 5, r);
    EXPECT_EQ(floorCells(map).size(), 7u) << map.toText();
    seen.insert(map.toText());
  }
  EXPECT_EQ(seen.size(), 4u);  // each of the four trees comes up
}

}  // namespace
