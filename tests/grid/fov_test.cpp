// Field of view: symmetric between floor cells on random maps, the expected lit cells of
// hand-drawn maps, the radius's edge, the remembered layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/FieldOfView.h"
#include "grid/GridMap.h"
#include "grid_support.h"

namespace {

struct SymmetryCase {
  int width, height;
  std::uint64_t seed;
  double walls;
  int radius;
};

class FovSymmetry : public ::testing::TestWithParam<SymmetryCase> {};

// For every pair of floor cells A and B: A sees B exactly when B sees A.
TEST_P(FovSymmetry, SeeingIsMutualBetweenFloorCells) {
  const SymmetryCase c = GetParam();
  const kx::GridMap map = gridtest::randomMap(c.width, c.height, c.seed, c.walls);
  const int n = c.width * c.height;
  std::vector<std::vector<bool>> sees(static_cast<std::size_t>(n));
  kx::FieldOfView fov;
  for (int a = 0; a < n; a++) {
    if (!map.isWalkable(a % c.width, a / c.width)) continue;
    fov.compute(map, kx::GridPoint(a % c.width, a / c.width), c.radius);
    sees[static_cast<std::size_t>(a)].resize(static_cast<std::size_t>(n));
    for (int b = 0; b < n; b++)
      sees[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
          fov.isVisible(b % c.width, b / c.width);
  }
  int seen_pairs = 0;
  for (int a = 0; a < n; a++) {
    if (sees[static_cast<std::size_t>(a)].empty()) continue;
    for (int b = 0; b < n; b++) {
      if (sees[static_cast<std::size_t>(b)].empty()) continue;
      const bool ab = sees[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
      const bool ba = sees[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)];
      ASSERT_EQ(ab, ba) << "from (" << a % c.width << "," << a / c.width << ") to (" << b % c.width
                        << "," << b / c.width << ")\n"
                        << map.toText();
      seen_pairs += ab ? 1 : 0;
    }
  }
  EXPECT_GT(seen_pairs, n);  // not trivially symmetric because nothing is seen
}

INSTANTIATE_TEST_SUITE_P(
    RandomMaps, FovSymmetry,
    ::testing::Values(SymmetryCase{20, 15, 1, 0.25, 0}, SymmetryCase{20, 15, 2, 0.35, 0},
                      SymmetryCase{24, 18, 3, 0.15, 0}, SymmetryCase{24, 18, 4, 0.30, 6},
                      SymmetryCase{31, 9, 5, 0.20, 4}, SymmetryCase{9, 31, 6, 0.40, 0}));

struct DrawnCase {
  const char *name;
  const char *map;  // '#' wall, '.' floor, '@' the viewer on floor
  int radius;
  const char *expected;  // FieldOfView::toText of the result
};

const DrawnCase kDrawn[] = {
    // A pillar hides the cell behind it and the wall behind that; every other wall is lit.
    {"pillar",
     "#########\n"
     "#.......#\n"
     "#...#...#\n"
     "#.......#\n"
     "#...@...#\n"
     "#########\n",
     0,
     "oooo oooo\n"
     "oooo oooo\n"
     "ooooooooo\n"
     "ooooooooo\n"
     "oooo@oooo\n"
     "ooooooooo\n"},
    // In a one-cell corridor between two halls: the view does not widen past the
    // corridor's mouths, whose side walls are lit.
    {"corridor",
     "#######\n"
     "#.....#\n"
     "###.###\n"
     "###@###\n"
     "###.###\n"
     "#.....#\n"
     "#######\n",
     0,
     "  ooo  \n"
     "  ooo  \n"
     "  ooo  \n"
     "  o@o  \n"
     "  ooo  \n"
     "  ooo  \n"
     "  ooo  \n"},
    // The radius cuts the room: cells up to distance 2 (dx*dx + dy*dy <= 4).
    {"radius two",
     "#######\n"
     "#.....#\n"
     "#.....#\n"
     "#..@..#\n"
     "#.....#\n"
     "#.....#\n"
     "#######\n",
     2,
     "       \n"
     "   o   \n"
     "  ooo  \n"
     " oo@oo \n"
     "  ooo  \n"
     "   o   \n"
     "       \n"},
};

TEST(FovDrawn, LitCellsAreTheExpectedOnes) {
  for (const DrawnCase &c : kDrawn) {
    SCOPED_TRACE(c.name);
    std::string text = c.map;
    const std::size_t at = text.find('@');
    ASSERT_NE(at, std::string::npos);
    const int width = static_cast<int>(text.find('\n'));
    const kx::GridPoint origin(static_cast<int>(at) % (width + 1),
                               static_cast<int>(at) / (width + 1));
    text[at] = '.';
    kx::GridMap map;
    ASSERT_EQ(kx::GridMap::fromText(text, kx::GridLegend::standard(), &map), 0);
    kx::FieldOfView fov;
    fov.compute(map, origin, c.radius);
    EXPECT_EQ(fov.toText(), c.expected);
  }
}

// On open ground the lit cells are exactly those within the radius, for several radii.
TEST(FovRadius, OpenGroundLitExactlyWithinTheCircle) {
  kx::GridMap map(21, 21);
  map.fill(kx::GridCell{true, true, 1.0f});
  kx::FieldOfView fov;
  for (int radius : {1, 2, 3, 5, 7, 10}) {
    SCOPED_TRACE(radius);
    fov.compute(map, kx::GridPoint(10, 10), radius);
    for (int y = 0; y < 21; y++)
      for (int x = 0; x < 21; x++) {
        const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
        ASSERT_EQ(fov.isVisible(x, y), d2 <= radius * radius) << x << "," << y;
      }
  }
  fov.compute(map, kx::GridPoint(0, 0), 0);  // no limit: the whole map, from a corner
  for (int y = 0; y < 21; y++)
    for (int x = 0; x < 21; x++) ASSERT_TRUE(fov.isVisible(x, y)) << x << "," << y;
}

// What was seen stays remembered but no longer visible; a new map size or clearMemory
// forgets; a viewer outside the map sees nothing.
TEST(FovMemory, SeenBeforeStaysRemembered) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("#########\n"
                                  "#...#...#\n"
                                  "#...#...#\n"
                                  "#.......#\n"
                                  "#########\n",
                                  kx::GridLegend::standard(), &map),
            0);
  kx::FieldOfView fov;
  fov.compute(map, kx::GridPoint(1, 1));
  EXPECT_TRUE(fov.isVisible(2, 2));
  EXPECT_FALSE(fov.isVisible(7, 1));
  fov.compute(map, kx::GridPoint(7, 1));
  EXPECT_FALSE(fov.isVisible(1, 1));
  EXPECT_TRUE(fov.isRemembered(1, 1));
  EXPECT_TRUE(fov.isVisible(7, 1));
  EXPECT_TRUE(fov.isRemembered(7, 1));
  fov.compute(map, kx::GridPoint(-1, 3));
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) ASSERT_FALSE(fov.isVisible(x, y));
  EXPECT_TRUE(fov.isRemembered(1, 1));
  fov.clearMemory();
  EXPECT_FALSE(fov.isRemembered(1, 1));
  fov.compute(map, kx::GridPoint(1, 1));
  fov.compute(kx::GridMap(3, 3), kx::GridPoint(1, 1));
  EXPECT_EQ(fov.toText(), "ooo\no@o\nooo\n");  // walled in: the walls around are lit
}

}  // namespace
