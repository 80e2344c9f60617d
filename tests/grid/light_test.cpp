// Coloured light: hand-worked falloff, walls, sums that stop at 255 and the ambient colour,
// and random lights on random maps against a plain reference of the definition.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/FieldOfView.h"
#include "grid/GridMap.h"
#include "grid/Lighting.h"
#include "grid/Random.h"
#include "grid_support.h"

namespace {

using kx::GridPoint;
using kx::LightColour;
using kx::LightSource;

std::string text(LightColour c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

kx::GridMap room(const char *cells) {
  kx::GridMap map;
  EXPECT_EQ(kx::GridMap::fromText(cells, kx::GridLegend::standard(), &map), 0);
  return map;
}

// One light in an open room: full colour on its cell, then C * (r*r + r - q) / (r*r + r)
// rounded down at squared distance q, nothing beyond the radius.
TEST(Lighting, FalloffByHand) {
  const kx::GridMap map = room(
      "#######\n"
      "#.....#\n"
      "#.....#\n"
      "#.....#\n"
      "#######\n");
  kx::Lighting lighting;
  EXPECT_EQ(lighting.addLight(LightSource(GridPoint(3, 2), LightColour(255, 100, 0), 2)), 0);
  lighting.compute(map);
  EXPECT_EQ(lighting.getWidth(), 7);
  EXPECT_EQ(lighting.getHeight(), 5);
  struct Expected {
    GridPoint cell;
    const char *colour;
  };
  const Expected expected[] = {
      {{3, 2}, "255,100,0"},                      // q = 0: 6/6
      {{4, 2}, "212,83,0"},                       // q = 1: 5/6
      {{2, 3}, "170,66,0"},                       // q = 2: 4/6
      {{5, 2}, "85,33,0"},                        // q = 4: 2/6
      {{3, 4}, "85,33,0"},                        // a wall in reach is lit too
      {{5, 3}, "0,0,0"},                          // q = 5: beyond the radius
      {{0, 0}, "0,0,0"},     {{-1, 2}, "0,0,0"},  // outside the map
  };
  for (const Expected &e : expected)
    EXPECT_EQ(text(lighting.getColour(e.cell)), e.colour) << e.cell.x << "," << e.cell.y;
  EXPECT_EQ(lighting.getColours()[2 * 7 + 4], LightColour(212, 83, 0));
}

// A wall casts a shadow; lights add up channel by channel over the ambient colour and
// stop at 255; a light can be moved, and lights outside the map or of negative radius
// light nothing, of radius 0 only their own cell.
TEST(Lighting, ShadowsSumsAndAmbient) {
  const kx::GridMap map = room(
      "#######\n"
      "#.#...#\n"
      "#.....#\n"
      "#######\n");
  kx::Lighting lighting;
  lighting.setAmbient(LightColour(10, 20, 30));
  const int torch = lighting.addLight(LightSource(GridPoint(1, 1), LightColour(200, 0, 0), 3));
  EXPECT_EQ(lighting.addLight(LightSource(GridPoint(1, 2), LightColour(100, 0, 250), 0)), 1);
  lighting.addLight(LightSource(GridPoint(9, 9), LightColour(255, 255, 255), 5));
  lighting.addLight(LightSource(GridPoint(3, 1), LightColour(255, 255, 255), -1));
  lighting.compute(map);
  EXPECT_EQ(text(lighting.getColour(1, 1)), "210,20,30");
  EXPECT_EQ(text(lighting.getColour(1, 2)), "255,20,255");  // 10 + 183 + 100, 30 + 250
  EXPECT_EQ(text(lighting.getColour(3, 1)), "10,20,30");    // behind the wall at (2, 1)
  EXPECT_EQ(text(lighting.getColour(2, 1)), "193,20,30");   // the wall itself: 10 + 200 * 11/12
  lighting.setLight(torch, LightSource(GridPoint(4, 2), LightColour(0, 60, 0), 1));
  lighting.setLight(7, LightSource(GridPoint(1, 1), LightColour(255, 255, 255), 9));
  lighting.compute(map);
  EXPECT_EQ(text(lighting.getColour(1, 1)), "10,20,30");
  EXPECT_EQ(text(lighting.getColour(4, 2)), "10,80,30");
  EXPECT_EQ(text(lighting.getColour(4, 1)), "10,50,30");  // 60 * 1/2
  EXPECT_EQ(lighting.getLights().size(), 4u);
  lighting.clearLights();
  lighting.compute(map);
  EXPECT_EQ(text(lighting.getColour(1, 2)), "10,20,30");
  lighting.compute(kx::GridMap());
  EXPECT_EQ(lighting.getWidth(), 0);
  EXPECT_EQ(text(lighting.getColour(0, 0)), "0,0,0");
}

struct LightCase {
  int width, height;
  std::uint64_t seed;
  double walls;
  int lights;
};

class LightingReference : public ::testing::TestWithParam<LightCase> {};

// Random lights (some off the map, some of radius 0 or below, bright ones that saturate)
// on a random map: every cell is the ambient colour plus, for each light whose own field of
// view sees the cell, the falloff of its definition, summed and stopped at 255.
TEST_P(LightingReference, EveryCellAsDefined) {
  const LightCase c = GetParam();
  const kx::GridMap map = gridtest::randomMap(c.width, c.height, c.seed, c.walls);
  kx::Random random(c.seed + 1000);
  kx::Lighting lighting;
  const LightColour ambient(static_cast<std::uint8_t>(random.range(0, 40)), 0,
                            static_cast<std::uint8_t>(random.range(0, 40)));
  lighting.setAmbient(ambient);
  for (int i = 0; i < c.lights; i++) {
    const int x = random.range(-1, c.width);
    const int y = random.range(-1, c.height);
    const int red = random.range(0, 255);
    const int green = random.range(0, 255);
    const int blue = random.range(0, 255);
    const int radius = random.range(-1, 12);
    lighting.addLight(
        LightSource(GridPoint(x, y),
                    LightColour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                static_cast<std::uint8_t>(blue)),
                    radius));
  }
  lighting.compute(map);
  std::vector<long long> sums(static_cast<std::size_t>(3 * c.width * c.height), 0);
  for (int i = 0; i < c.width * c.height; i++) {
    sums[static_cast<std::size_t>(3 * i)] = ambient.red;
    sums[static_cast<std::size_t>(3 * i + 1)] = ambient.green;
    sums[static_cast<std::size_t>(3 * i + 2)] = ambient.blue;
  }
  kx::FieldOfView fov;
  for (const LightSource &light : lighting.getLights()) {
    if (light.radius < 0 || !map.inside(light.position)) continue;
    fov.compute(map, light.position, light.radius == 0 ? 1 : light.radius);
    const long long r = light.radius, full = r * r + r;
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        const long long q = (x - light.position.x) * (x - light.position.x) +
                            (y - light.position.y) * (y - light.position.y);
        if (!fov.isVisible(x, y) || q > r * r) continue;
        const int channels[3] = {light.colour.red, light.colour.green, light.colour.blue};
        for (int k = 0; k < 3; k++)
          sums[static_cast<std::size_t>(3 * (y * c.width + x) + k)] +=
              r == 0 ? channels[k] : channels[k] * (full - q) / full;
      }
  }
  int lit = 0;
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) {
      const std::size_t i = static_cast<std::size_t>(3 * (y * c.width + x));
      const LightColour expected(static_cast<std::uint8_t>(std::min(sums[i], 255LL)),
                                 static_cast<std::uint8_t>(std::min(sums[i + 1], 255LL)),
                                 static_cast<std::uint8_t>(std::min(sums[i + 2], 255LL)));
      ASSERT_EQ(text(lighting.getColour(x, y)), text(expected)) << x << "," << y;
      lit += expected != ambient ? 1 : 0;
    }
  EXPECT_GT(lit, 0);
}

INSTANTIATE_TEST_SUITE_P(
    RandomMaps, LightingReference,
    ::testing::Values(LightCase{12, 10, 1, 0.2, 3}, LightCase{20, 15, 2, 0.3, 8},
                      LightCase{30, 20, 3, 0.1, 20}, LightCase{7, 25, 4, 0.4, 5},
                      LightCase{40, 30, 5, 0.25, 60}, LightCase{3, 2, 6, 0.0, 6}));

}  // namespace
