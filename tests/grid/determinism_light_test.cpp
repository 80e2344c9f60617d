// The same lines, lines of sight and light on every platform: each result of a table of
// seeds and maps hashed (FNV-1a) and compared with tests/data/grid-determinism-light.txt,
// by the native build and by the WebAssembly build under node.
//
// KX_DETERMINISM_PRINT=1 prints the computed table to remake the kept one after a
// deliberate change:
//   KX_DETERMINISM_PRINT=1 ./grid_determinism_light_test | sed -n 's/^table //p'

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridMap.h"
#include "grid/Lighting.h"
#include "grid/Line.h"
#include "grid/Random.h"
#include "grid/determinism_support.h"

namespace {

using determinism::expectKept;
using determinism::Fnv;
using determinism::Table;

// Lines of both shapes between random cells, short and long.
TEST(DeterminismLight, Lines) {
  Table table;
  std::vector<kx::GridPoint> cells;
  for (std::uint64_t seed : determinism::kSeeds)
    for (kx::LineShape shape : {kx::LineShape::STEPS, kx::LineShape::COVER}) {
      kx::Random random(seed);
      Fnv h;
      for (int i = 0; i < 300; i++) {
        const int reach = i % 3 == 0 ? 200 : 12;
        const int ax = random.range(-reach, reach);
        const int ay = random.range(-reach, reach);
        const int bx = random.range(-reach, reach);
        const int by = random.range(-reach, reach);
        kx::gridLine(kx::GridPoint(ax, ay), kx::GridPoint(bx, by), shape, &cells);
        h.i64(static_cast<long long>(cells.size()));
        for (const kx::GridPoint &p : cells) h.point(p);
      }
      table.emplace_back(std::string("light/line/") +
                             (shape == kx::LineShape::STEPS ? "steps" : "cover") + " seed " +
                             std::to_string(seed),
                         h.value);
    }
  expectKept("light/line/", table, "grid-determinism-light.txt");
}

// Line of sight from a few floor cells of each map to every cell, with and without a
// radius.
TEST(DeterminismLight, LineOfSight) {
  Table table;
  for (const determinism::NamedMap &m : determinism::searchMaps())
    for (int radius : {0, 7}) {
      Fnv h;
      for (const kx::GridPoint &origin : determinism::floorCells(m.map, 6))
        for (int y = 0; y < m.map.getHeight(); y++)
          for (int x = 0; x < m.map.getWidth(); x++)
            h.byte(kx::lineOfSight(m.map, origin, kx::GridPoint(x, y), radius) ? 1 : 0);
      table.emplace_back("light/sight/" + m.name + " radius " + std::to_string(radius), h.value);
    }
  expectKept("light/sight/", table, "grid-determinism-light.txt");
}

// Random coloured lights on each map, over an ambient colour, every cell's colour.
TEST(DeterminismLight, Lighting) {
  Table table;
  std::uint64_t seed = 3;
  for (const determinism::NamedMap &m : determinism::searchMaps()) {
    kx::Random random(seed++);
    kx::Lighting lighting;
    lighting.setAmbient(kx::LightColour(8, 8, 16));
    for (const kx::GridPoint &at : determinism::floorCells(m.map, 10)) {
      const int red = random.range(0, 255);
      const int green = random.range(0, 255);
      const int blue = random.range(0, 255);
      const int radius = random.range(0, 12);
      lighting.addLight(kx::LightSource(
          at,
          kx::LightColour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                          static_cast<std::uint8_t>(blue)),
          radius));
    }
    lighting.compute(m.map);
    Fnv h;
    for (int y = 0; y < m.map.getHeight(); y++)
      for (int x = 0; x < m.map.getWidth(); x++) {
        const kx::LightColour c = lighting.getColour(x, y);
        h.byte(c.red);
        h.byte(c.green);
        h.byte(c.blue);
      }
    table.emplace_back("light/lighting/" + m.name, h.value);
  }
  expectKept("light/lighting/", table, "grid-determinism-light.txt");
}

}  // namespace
