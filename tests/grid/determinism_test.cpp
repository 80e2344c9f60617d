// The same results on every platform: random streams, noise, every map generator, field of
// view, distance maps and path searches run on a table of seeds and sizes, each result
// hashed (FNV-1a over its cells and values), and every hash compared with the one kept in
// tests/data/grid-determinism.txt. The native build and the WebAssembly build (under node)
// both run this file against that one table, so a difference between compilers (the order
// in which two draws of one expression are made, a library's sort or heap) fails one of
// them.
//
// KX_DETERMINISM_PRINT=1 prints the computed table ("table NAME HASH" lines) to remake the
// kept one after a deliberate change of what is drawn:
//   KX_DETERMINISM_PRINT=1 ./grid_determinism_test | sed -n 's/^table //p'

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/EngineRandom.h"
#include "grid/DistanceMap.h"
#include "grid/FieldOfView.h"
#include "grid/MapGenerator.h"
#include "grid/Noise.h"
#include "grid/Random.h"
#include "grid/determinism_support.h"
#include "grid/grid_support.h"
#include "paths/PathFind.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

using determinism::expectKept;
using determinism::floorCells;
using determinism::Fnv;
using determinism::kSeeds;
using determinism::NamedMap;
using determinism::searchMaps;
using determinism::sizeName;
using determinism::Table;

// ---- random streams ----

TEST(Determinism, RandomStreams) {
  // Each kind of draw gets its own row and a newly seeded generator, so a change in one kind
  // leaves the other rows as they were.
  Table table;
  for (std::uint64_t seed : kSeeds) {
    const std::string name = "random/seed " + std::to_string(seed);
    {
      kx::Random r(seed);
      Fnv h;
      for (int i = 0; i < 64; i++) h.u64(r.next());
      // The state after the draws is hashed too, which catches a different number of draws even
      // where the values agree.
      h.random(r);
      table.emplace_back(name + " next", h.value);
    }
    {
      kx::Random r(seed);
      Fnv h;
      // Covers the empty and single-value bounds, small ones, and bounds that do not fit in 32
      // bits. The eight rounds run through the whole list in turn, so each bound meets different
      // parts of the stream.
      const std::uint64_t bounds[] = {
          0, 1, 2, 3, 6, 7, 10, 1000, 0x100000001ULL, 0x8000000000000001ULL, 0xffffffffffffffffULL};
      for (int i = 0; i < 8; i++)
        for (std::uint64_t b : bounds) h.u64(r.below(b));
      h.random(r);
      table.emplace_back(name + " below", h.value);
    }
    {
      kx::Random r(seed);
      Fnv h;
      // Includes a single value, reversed ends and the full int range, whose 2^32 values cannot be
      // counted in an int.
      const std::pair<int, int> ranges[] = {{0, 0},
                                            {1, 6},
                                            {6, 1},
                                            {-5, 5},
                                            {INT_MIN, INT_MAX},
                                            {INT_MAX - 1, INT_MAX},
                                            {INT_MIN, INT_MIN + 3},
                                            {-1000000, 1000000}};
      for (int i = 0; i < 8; i++)
        for (const auto &p : ranges) h.i64(r.range(p.first, p.second));
      h.random(r);
      table.emplace_back(name + " range", h.value);
    }
    {
      kx::Random r(seed);
      Fnv h;
      for (int i = 0; i < 16; i++) h.f64(r.real());
      for (int i = 0; i < 16; i++) h.f64(r.real(-3.5, 2.25));
      for (int i = 0; i < 16; i++) h.byte(r.chance(0.3) ? 1 : 0);
      // Probabilities outside 0 to 1: both the answers and, through the state hashed below,
      // whatever they draw from the stream are pinned.
      h.byte(r.chance(-1.0) ? 1 : 0);
      h.byte(r.chance(2.0) ? 1 : 0);
      h.random(r);
      table.emplace_back(name + " real chance", h.value);
    }
    {
      kx::Random r(seed);
      Fnv h;
      // Zero and negative counts or sides are here on purpose, as are sums too large for an int: 5
      // dice of INT_MAX / 4 sides can reach 2684354555, above INT_MAX at 2147483647.
      const std::pair<int, int> dice[] = {{1, 6}, {3, 6},       {1, 20},      {10, 10},
                                          {0, 6}, {6, 0},       {-2, 4},      {1, 1},
                                          {4, 1}, {2, INT_MAX}, {1, INT_MAX}, {5, INT_MAX / 4}};
      for (int i = 0; i < 4; i++)
        for (const auto &d : dice) h.i64(r.roll(d.first, d.second));
      h.random(r);
      table.emplace_back(name + " roll", h.value);
    }
    {
      kx::Random r(seed);
      Fnv h;
      // One draw first, so that the state handed over is one from the middle of a stream and not
      // the freshly seeded one.
      h.u64(r.next());
      kx::Random copy;
      // The copy is built without the seed, so its eight draws depend on the state set here; if
      // setting it fails, the test stops.
      ASSERT_EQ(copy.setState(r.getState()), 0);
      for (int i = 0; i < 8; i++) h.u64(copy.next());
      table.emplace_back(name + " state", h.value);
    }
  }
  // The engine's own generator, which the games draw from.
  for (unsigned int seed : {0u, 1u, 7u, 12345u, 0xffffffffu}) {
    kx::EngineRandom r(seed);
    Fnv h;
    // Only the values are hashed here, without the generator's state at the end.
    for (int i = 0; i < 256; i++) h.i64(r.next());
    table.emplace_back("random/engine seed " + std::to_string(seed), h.value);
  }
  expectKept("random/", table);
}

// ---- noise ----

TEST(Determinism, Noise) {
  Table table;
  for (std::uint64_t seed : {0ULL, 7ULL, 42ULL, 2024ULL}) {
    const kx::Noise noise(seed);
    const std::string name = "noise/seed " + std::to_string(seed);
    // Four separate hashes, so that a mismatch names the function and the dimension that differ.
    Fnv plane, space, fractal_plane, fractal_space;
    for (int j = -20; j <= 20; j++)
      for (int i = -20; i <= 20; i++) {
        // The samples run from -7.29 to 7.51 in x and from -10.89 to 10.31 in y, so both signs are
        // covered, mostly between whole coordinates.
        const float x = static_cast<float>(i) * 0.37f + 0.11f;
        const float y = static_cast<float>(j) * 0.53f - 0.29f;
        plane.f32(noise.get(x, y));
        space.f32(noise.get(x, y, x * 0.5f - y));
        fractal_plane.f32(noise.fractal(x, y, 5));
        fractal_space.f32(noise.fractal(x, y, y * 0.25f, 3, 1.9f, 0.6f));
      }
    // Far from the origin and past the table's wrap.
    for (float far : {255.5f, 256.25f, -256.75f, 100000.3f, -1.0e7f}) {
      // At -1.0e7 neighbouring floats are a whole unit apart, so that x has no fraction left.
      plane.f32(noise.get(far, far * 0.5f));
      space.f32(noise.get(far, -far, far * 0.25f));
    }
    table.emplace_back(name + " get 2d", plane.value);
    table.emplace_back(name + " get 3d", space.value);
    table.emplace_back(name + " fractal 2d", fractal_plane.value);
    table.emplace_back(name + " fractal 3d", fractal_space.value);
  }
  expectKept("noise/", table);
}

// ---- the generators ----

struct Generator {
  const char *name;
  std::function<kx::GridMap(int, int, kx::Random &)> make;
};

const Generator kGenerators[] = {
    {"rooms", [](int w, int h, kx::Random &r) { return kx::generateRooms(w, h, r); }},
    {"rooms small",
     [](int w, int h, kx::Random &r) {
       // Only these three fields are set; the others keep their defaults, so a changed default can
       // alter these rows as well.
       kx::RoomOptions o;
       o.min_leaf = 5;
       o.min_room = 2;
       o.max_room = 4;
       return kx::generateRooms(w, h, r, o);
     }},
    {"caves", [](int w, int h, kx::Random &r) { return kx::generateCaves(w, h, r); }},
    {"caves joined",
     [](int w, int h, kx::Random &r) {
       kx::CaveOptions o;
       o.connect = true;
       return kx::generateCaves(w, h, r, o);
     }},
    {"drunkard", [](int w, int h, kx::Random &r) { return kx::generateDrunkard(w, h, r); }},
};

struct Size {
  int width, height;
};
// 80x23: delve's level in an 80 by 24 window, under its HUD row.
const Size kSizes[] = {{80, 23}, {80, 24}, {40, 40}, {120, 30}, {17, 9},
                       {5, 5},   {3, 3},   {2, 7},   {0, 0}};
// A shorter list than kSeeds, without 0 and the all-ones value. Adding a seed here adds a row for
// every generator and size, and each needs a kept hash.
const std::uint64_t kMapSeeds[] = {1, 7, 42, 99, 2024, 12345};

// Five generators, nine sizes and six seeds give 270 rows, and the region cases add six more. The
// sizes go down to 0x0, so a generator has to return for an empty map too.
TEST(Determinism, Generators) {
  Table table;
  for (const Generator &g : kGenerators)
    for (const Size &s : kSizes)
      for (std::uint64_t seed : kMapSeeds) {
        kx::Random random(seed);
        const kx::GridMap map = g.make(s.width, s.height, random);
        Fnv h;
        h.map(map);
        // Hashing the stream after the map shows a generator that draws more or less than before,
        // even if the map comes out the same.
        h.random(random);
        table.emplace_back(std::string("generate/") + g.name + " " + sizeName(s.width, s.height) +
                               " seed " + std::to_string(seed),
                           h.value);
      }
  // Regions of random maps: the labels, then the map with the largest one kept.
  for (std::uint64_t seed : kMapSeeds) {
    kx::GridMap map = gridtest::randomMap(60, 20, seed, 0.45);
    std::vector<int> labels;
    Fnv h;
    // The labels are taken before keepLargestRegion, which changes the map in place; the other way
    // round they would describe the reduced map.
    h.i64(kx::labelRegions(map, labels));
    for (int label : labels) h.i64(label);
    h.i64(kx::keepLargestRegion(map));
    h.map(map);
    table.emplace_back("generate/regions 60x20 seed " + std::to_string(seed), h.value);
  }
  expectKept("generate/", table);
}

// ---- field of view, distance maps, grid paths ----

TEST(Determinism, FieldOfView) {
  Table table;
  for (const NamedMap &m : searchMaps())
    for (int radius : {0, 5, 8}) {
      // One object serves all the origins of a case, so whatever it remembers from earlier origins
      // enters the later hashes. The order of the origins is therefore part of the result.
      kx::FieldOfView fov;
      Fnv h;
      for (const kx::GridPoint &origin : floorCells(m.map, 12)) {
        fov.compute(m.map, origin, radius);
        for (int y = 0; y < m.map.getHeight(); y++)
          for (int x = 0; x < m.map.getWidth(); x++)
            h.byte(static_cast<std::uint8_t>((fov.isVisible(x, y) ? 1 : 0) |
                                             (fov.isRemembered(x, y) ? 2 : 0)));
      }
      table.emplace_back("fov/" + m.name + " radius " + std::to_string(radius), h.value);
    }
  expectKept("fov/", table);
}

TEST(Determinism, DistanceMaps) {
  Table table;
  struct Way {
    const char *name;
    kx::Connectivity connectivity;
    float diagonal;
  };
  // At a diagonal cost of 3 two straight steps over cells of cost 1 are cheaper, 2 against 3, so a
  // diagonal pays there only where the straight way round is blocked.
  const Way ways[] = {{"four", kx::FOUR, 1.0f},
                      {"eight", kx::EIGHT, 1.0f},
                      {"eight 1.41", kx::EIGHT, 1.41421356f},
                      {"eight 3", kx::EIGHT, 3.0f}};
  for (const NamedMap &m : searchMaps())
    for (const Way &way : ways) {
      const std::vector<kx::GridPoint> cells = floorCells(m.map, 8);
      // The goals below use cells[0] to cells[3]. A map with fewer floor cells gives no row, and
      // expectKept then reports its kept entry as not computed.
      if (cells.size() < 4) continue;
      kx::DistanceMap distances;
      Fnv h;
      auto add = [&] {
        for (int y = 0; y < m.map.getHeight(); y++)
          for (int x = 0; x < m.map.getWidth(); x++) {
            h.f32(distances.get(x, y));
            // Set anew for each cell, so that a step found for the previous cell cannot carry over
            // into the hash when nextStep finds none.
            kx::GridPoint next(-1, -1);
            h.byte(distances.nextStep(m.map, kx::GridPoint(x, y), &next) ? 1 : 0);
            h.point(next);
          }
      };
      distances.compute(m.map, {cells[0]}, way.connectivity, way.diagonal);
      add();
      distances.compute(m.map, {cells[1], cells[2], cells[3]}, way.connectivity, way.diagonal);
      add();
      // Turns the three-goal distances from the compute above into the flee map, so the two calls
      // belong together in this order.
      distances.makeFlee(m.map);
      add();
      // The last round sets its goals by hand. The values go in after the reset and before the
      // rescan that works from them, and they are unequal, one of them below zero, unlike the
      // goals handed to compute.
      distances.reset(m.map, way.connectivity, way.diagonal);
      distances.setValue(cells[0].x, cells[0].y, -4.0f);
      distances.setValue(cells[3].x, cells[3].y, 2.5f);
      distances.rescan(m.map);
      add();
      table.emplace_back("distance/" + m.name + " " + way.name, h.value);
    }
  expectKept("distance/", table);
}

TEST(Determinism, GridPaths) {
  Table table;
  for (const NamedMap &m : searchMaps())
    for (kx::Connectivity connectivity : {kx::FOUR, kx::EIGHT})
      for (float diagonal : {1.0f, 1.41421356f}) {
        // Four-way movement has no diagonal steps, so a second diagonal cost would only repeat the
        // case. Three rows remain for each map.
        if (connectivity == kx::FOUR && diagonal != 1.0f) continue;
        const std::vector<kx::GridPoint> cells = floorCells(m.map, 10);
        // The finder is reused for all pairs, so anything left over from one search that affects
        // the next shows in the hash.
        kx::GridPathFinder finder;
        Fnv h;
        for (std::size_t i = 0; i < cells.size(); i++)
          for (std::size_t j = 0; j < cells.size(); j += 3) {
            std::vector<kx::GridPoint> path;
            h.byte(finder.search(m.map, cells[i], cells[j], path, connectivity, diagonal) ? 1 : 0);
            h.f32(finder.getCost());
            h.i64(static_cast<long long>(path.size()));
            for (const kx::GridPoint &p : path) h.point(p);
          }
        std::vector<kx::GridPoint> once;
        // The one-call form with its default arguments. The size check also keeps front and back
        // from being called on an empty vector.
        if (cells.size() >= 2) once = kx::findGridPath(m.map, cells.front(), cells.back());
        for (const kx::GridPoint &p : once) h.point(p);
        table.emplace_back("gridpath/" + m.name + " " +
                               (connectivity == kx::FOUR ? "four" : "eight") +
                               (diagonal == 1.0f ? "" : " 1.41"),
                           h.value);
      }
  expectKept("gridpath/", table);
}

// ---- path search on the world's cells ----

class DeterminismWorld : public kxtest::EngineFixture {};

TEST_F(DeterminismWorld, PathSearchesOnTheWorldsCells) {
  // The world is used from here on, so the test stops at once if the engine does not start.
  ASSERT_EQ(startEngine(), 0);
  Table table;
  for (std::uint64_t seed : {7ULL, 42ULL, 2024ULL}) {
    kx::WorldManager &world = kx::WorldManager::getInstance();
    // The same 40 by 20 area as the generated map, so that map cells and world cells have equal
    // coordinates.
    world.setBoundary(kx::Box(kx::Vector(0, 0), 40, 20));
    kx::Random random(seed);
    const kx::GridMap map = kx::generateCaves(40, 20, random);
    // A HARD object on every wall cell; the searcher is SPECTRAL.
    std::vector<kx::Object *> made;
    // Walls are made in reading order, so the objects are created in the same sequence in every
    // run.
    for (int y = 0; y < map.getHeight(); y++)
      for (int x = 0; x < map.getWidth(); x++) {
        if (map.isWalkable(x, y)) continue;
        auto *p_wall = new kx::Object;
        p_wall->setType("Wall");
        p_wall->setPosition(kx::Vector(static_cast<float>(x), static_cast<float>(y)));
        made.push_back(p_wall);
      }
    auto *p_mover = new kx::Object;
    p_mover->setType("Mover");
    p_mover->setSolidness(kx::SPECTRAL);
    made.push_back(p_mover);
    Fnv grid;
    // The map read back from the objects has a row of its own, which tells a fault in reading the
    // world from a difference in the search.
    grid.map(kx::GridMap::fromWorld(kx::Box(kx::Vector(0, 0), 40, 20)));
    table.emplace_back("pathfind/caves 40x20 seed " + std::to_string(seed) + " from world",
                       grid.value);
    const std::vector<kx::GridPoint> cells = floorCells(map, 6);
    Fnv h;
    for (std::size_t i = 0; i < cells.size(); i++)
      for (std::size_t j = 0; j < cells.size(); j++) {
        // The mover is put on the start cell before the search is built, so that its position and
        // the start passed in agree.
        p_mover->setPosition(
            kx::Vector(static_cast<float>(cells[i].x), static_cast<float>(cells[i].y)));
        kx::PathFind search(p_mover, kx::Cell{cells[i].x, cells[i].y},
                            kx::Cell{cells[j].x, cells[j].y});
        int result = 1;
        // A result of 1 means the search goes on. The step limit keeps an endless search from
        // hanging the test; the 1 is then hashed as its result.
        for (int step = 0; step < 100000 && result == 1; step++) result = search.cycleOnce();
        h.i64(result);
        // The closed cells are hashed in the order given, so a search that finds the same path by
        // visiting other cells still changes the hash.
        for (const kx::Cell &c : search.getClosed()) h.point(kx::GridPoint(c.x, c.y));
        // Held in a variable, so that the path outlives the loop over its waypoints even if
        // getWaypoints returns a reference into it.
        const kx::Path path = search.getPath();
        for (const kx::Vector &v : path.getWaypoints()) {
          h.f32(v.getX());
          h.f32(v.getY());
        }
      }
    table.emplace_back("pathfind/caves 40x20 seed " + std::to_string(seed), h.value);
    // Marking only requests the deletion; the frame run after it lets the world carry it out.
    // Without this the walls of seed 7 would still stand among those of seed 42.
    for (kx::Object *p_o : made) world.markForDelete(p_o);
    runFrames(1);
  }
  expectKept("pathfind/", table);
}

}  // namespace
