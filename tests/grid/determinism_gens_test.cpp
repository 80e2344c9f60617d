// The same rooms, doors, digger maps and mazes on every platform: each layout (its map, its
// rooms with their doors, its doors, and the stream's state after) and each maze is hashed
// over a table of seeds and sizes and compared with tests/data/grid-determinism-gens.txt,
// natively and as WebAssembly under node.
//
// KX_DETERMINISM_PRINT=1 prints the computed table to remake the kept one after a
// deliberate change of what is drawn:
//   KX_DETERMINISM_PRINT=1 ./grid_determinism_gens_test | sed -n 's/^table //p'

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "grid/MapGenerator.h"
#include "grid/Random.h"
#include "grid/determinism_support.h"

namespace {

using determinism::expectKept;
using determinism::Fnv;
using determinism::kSeeds;
using determinism::sizeName;
using determinism::Table;

void hashLayout(Fnv &h, const kx::RoomsLayout &layout) {
  h.map(layout.map);
  h.i64(static_cast<long long>(layout.rooms.size()));
  for (const kx::GridRoom &room : layout.rooms) {
    h.i64(room.x);
    h.i64(room.y);
    h.i64(room.width);
    h.i64(room.height);
    h.i64(static_cast<long long>(room.doors.size()));
    for (const kx::GridPoint &p : room.doors) h.point(p);
  }
  h.i64(static_cast<long long>(layout.doors.size()));
  for (const kx::GridPoint &p : layout.doors) h.point(p);
}

struct LayoutGenerator {
  const char *name;
  std::function<kx::RoomsLayout(int, int, kx::Random &)> make;
};

const LayoutGenerator kLayouts[] = {
    {"rooms layout", [](int w, int h, kx::Random &r) { return kx::generateRoomsLayout(w, h, r); }},
    {"rooms layout small",
     [](int w, int h, kx::Random &r) {
       kx::RoomOptions o;
       o.min_leaf = 5;
       o.min_room = 2;
       o.max_room = 4;
       return kx::generateRoomsLayout(w, h, r, o);
     }},
    {"digger", [](int w, int h, kx::Random &r) { return kx::generateDiggerLayout(w, h, r); }},
    {"digger small",
     [](int w, int h, kx::Random &r) {
       kx::DiggerOptions o;
       o.min_room = 1;
       o.max_room = 4;
       o.min_corridor = 1;
       o.max_corridor = 12;
       o.floor_share = 0.6;
       o.attempts = 200;
       return kx::generateDiggerLayout(w, h, r, o);
     }},
    {"maze",
     [](int w, int h, kx::Random &r) {
       kx::RoomsLayout layout;
       layout.map = kx::generateMaze(w, h, r);
       return layout;
     }},
};

struct Size {
  int width, height;
};
// 80x23: delve's level in an 80 by 24 window, under its HUD row.
const Size kSizes[] = {{80, 23}, {80, 24}, {40, 40}, {120, 30}, {31, 15}, {30, 16},
                       {17, 9},  {5, 5},   {4, 4},   {3, 3},    {2, 7},   {0, 0}};

TEST(DeterminismGens, LayoutsAndMazes) {
  Table table;
  for (const LayoutGenerator &g : kLayouts)
    for (const Size &s : kSizes)
      for (std::uint64_t seed : kSeeds) {
        kx::Random random(seed);
        const kx::RoomsLayout layout = g.make(s.width, s.height, random);
        Fnv h;
        hashLayout(h, layout);
        h.random(random);
        table.emplace_back(std::string("gens/") + g.name + " " + sizeName(s.width, s.height) +
                               " seed " + std::to_string(seed),
                           h.value);
      }
  expectKept("gens/", table, "grid-determinism-gens.txt");
}

// The rooms generator's map is its layout's: the kept table of the rooms generator holds
// for the layouts too.
TEST(DeterminismGens, RoomsLayoutDrawsAsTheRoomsGenerator) {
  for (const Size &s : kSizes)
    for (std::uint64_t seed : kSeeds) {
      kx::Random a(seed), b(seed);
      const kx::GridMap map = kx::generateRooms(s.width, s.height, a);
      const kx::RoomsLayout layout = kx::generateRoomsLayout(s.width, s.height, b);
      Fnv ha, hb;
      ha.map(map);
      ha.random(a);
      hb.map(layout.map);
      hb.random(b);
      EXPECT_EQ(ha.value, hb.value) << sizeName(s.width, s.height) << " seed " << seed;
    }
}

}  // namespace
