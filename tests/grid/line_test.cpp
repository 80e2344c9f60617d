// Lines between cells and the line-of-sight check: hand-worked lines, both shapes against
// brute-force references of their definitions and reversed end for end, and line of sight
// against a whole field of view for every pair of cells of small random maps.

#include "grid/Line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/FieldOfView.h"
#include "grid/GridMap.h"
#include "grid/MapGenerator.h"
#include "grid/Random.h"
#include "grid_support.h"

namespace {

using kx::GridPoint;
using kx::LineShape;
using Cells = std::vector<GridPoint>;

std::string text(const Cells &cells) {
  std::string s;
  for (const GridPoint &p : cells) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// The cell of each column (row, for a steep line) nearest the segment between the two
// centres, found by trying every cell of the column; a tie goes to the cell nearer the
// nearer end, at the exact middle to the larger coordinate.
Cells referenceSteps(GridPoint a, GridPoint b) {
  const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
  // Swap the axes of a steep line, so that the major axis is x.
  const long long ax = steep ? a.y : a.x, ay = steep ? a.x : a.y;
  const long long bx = steep ? b.y : b.x, by = steep ? b.x : b.y;
  const long long dx = bx - ax, dy = by - ay;
  Cells cells;
  const long long step = dx < 0 ? -1 : 1;
  for (long long x = ax;; x += step) {
    long long best = LLONG_MIN, best_distance = LLONG_MAX;
    for (long long y = std::min(ay, by); y <= std::max(ay, by); y++) {
      // |y - exact y| scaled by |dx| (the exact y is ay + (x - ax) * dy / dx).
      const long long distance =
          dx == 0 ? 0
                  : std::llabs(y * std::llabs(dx) - (ay * std::llabs(dx) + (x - ax) * dy * step));
      bool better = distance < best_distance;
      if (distance == best_distance) {
        const long long to_a = std::llabs(x - ax), to_b = std::llabs(x - bx);
        if (to_a < to_b) better = std::llabs(y - ay) < std::llabs(best - ay);
        if (to_b < to_a) better = std::llabs(y - by) < std::llabs(best - by);
        if (to_a == to_b) better = y > best;
      }
      if (better) {
        best = y;
        best_distance = distance;
      }
    }
    cells.push_back(steep ? GridPoint(static_cast<int>(best), static_cast<int>(x))
                          : GridPoint(static_cast<int>(x), static_cast<int>(best)));
    if (x == bx) break;
  }
  return cells;
}

// Every cell of the bounding box whose open square the segment meets, in the order of the
// parameter (0 at a, 1 at b) where the segment enters it.
Cells referenceCover(GridPoint a, GridPoint b) {
  struct Entered {
    double at;
    GridPoint cell;
  };
  std::vector<Entered> entered;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The parameters where the segment is within half a cell of `centre` along one axis.
  auto window = [](double start, double delta, double centre, double *p_lo, double *p_hi) {
    if (delta == 0) {
      *p_lo = -1e9;
      *p_hi = start == centre ? 1e9 : -1e9;
      return;
    }
    const double t1 = (centre - 0.5 - start) / delta, t2 = (centre + 0.5 - start) / delta;
    *p_lo = std::min(t1, t2);
    *p_hi = std::max(t1, t2);
  };
  for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); y++)
    for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); x++) {
      double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
      window(a.x, dx, x, &xlo, &xhi);
      window(a.y, dy, y, &ylo, &yhi);
      const double lo = std::max(xlo, ylo), hi = std::min(xhi, yhi);
      if (lo < hi && lo < 1 && hi > 0) entered.push_back({lo, GridPoint(x, y)});
    }
  std::sort(entered.begin(), entered.end(),
            [](const Entered &p, const Entered &q) { return p.at < q.at; });
  Cells cells;
  for (const Entered &e : entered) cells.push_back(e.cell);
  return cells;
}

struct HandLine {
  GridPoint from, to;
  LineShape shape;
  const char *cells;
};

// Worked out on paper: ties split toward the nearer end, the middle tie goes up, corners
// are crossed diagonally by the cover.
TEST(GridLine, HandWorkedLines) {
  const HandLine lines[] = {
      {{3, 3}, {3, 3}, LineShape::STEPS, "(3,3)"},
      {{3, 3}, {3, 3}, LineShape::COVER, "(3,3)"},
      {{0, 0}, {4, 0}, LineShape::STEPS, "(0,0)(1,0)(2,0)(3,0)(4,0)"},
      {{0, 0}, {0, -3}, LineShape::COVER, "(0,0)(0,-1)(0,-2)(0,-3)"},
      {{0, 0}, {3, -3}, LineShape::STEPS, "(0,0)(1,-1)(2,-2)(3,-3)"},
      {{0, 0}, {3, -3}, LineShape::COVER, "(0,0)(1,-1)(2,-2)(3,-3)"},
      {{0, 0}, {5, 1}, LineShape::STEPS, "(0,0)(1,0)(2,0)(3,1)(4,1)(5,1)"},
      {{0, 0}, {4, 2}, LineShape::STEPS, "(0,0)(1,0)(2,1)(3,2)(4,2)"},
      {{4, 2}, {0, 0}, LineShape::STEPS, "(4,2)(3,2)(2,1)(1,0)(0,0)"},
      {{0, 0}, {2, 1}, LineShape::STEPS, "(0,0)(1,1)(2,1)"},
      {{2, 1}, {0, 0}, LineShape::STEPS, "(2,1)(1,1)(0,0)"},
      {{0, 0}, {2, -1}, LineShape::STEPS, "(0,0)(1,0)(2,-1)"},
      {{0, 0}, {1, 4}, LineShape::STEPS, "(0,0)(0,1)(1,2)(1,3)(1,4)"},
      {{0, 0}, {2, 1}, LineShape::COVER, "(0,0)(1,0)(1,1)(2,1)"},
      {{0, 0}, {3, 1}, LineShape::COVER, "(0,0)(1,0)(2,1)(3,1)"},
      {{0, 0}, {4, 2}, LineShape::COVER, "(0,0)(1,0)(1,1)(2,1)(3,1)(3,2)(4,2)"},
      {{5, 5}, {2, 6}, LineShape::COVER, "(5,5)(4,5)(3,6)(2,6)"},
  };
  for (const HandLine &line : lines)
    EXPECT_EQ(text(kx::gridLine(line.from, line.to, line.shape)), line.cells)
        << "(" << line.from.x << "," << line.from.y << ") to (" << line.to.x << "," << line.to.y
        << ") shape " << static_cast<int>(line.shape);
}

struct RandomLines {
  std::uint64_t seed;
  int reach;  // the ends differ by up to this much on each axis
};

class GridLineReference : public ::testing::TestWithParam<RandomLines> {};

// Both shapes match their brute-force definitions, run from the first end to the second,
// and give the reverse line for the reversed ends; steps are 8-connected and one per
// column (row), the cover 4-connected except at corners.
TEST_P(GridLineReference, MatchesTheDefinitionAndItsReverse) {
  const RandomLines c = GetParam();
  kx::Random random(c.seed);
  Cells cells;
  for (int i = 0; i < 1500; i++) {
    const int ax = random.range(-5, 5);
    const int ay = random.range(-5, 5);
    const int bx = ax + random.range(-c.reach, c.reach);
    const int by = ay + random.range(-c.reach, c.reach);
    const GridPoint a(ax, ay), b(bx, by);
    const std::string where = text({a, b});
    const Cells steps = kx::gridLine(a, b, LineShape::STEPS);
    ASSERT_EQ(text(steps), text(referenceSteps(a, b))) << where;
    const Cells cover = kx::gridLine(a, b, LineShape::COVER);
    ASSERT_EQ(text(cover), text(referenceCover(a, b))) << where;
    for (LineShape shape : {LineShape::STEPS, LineShape::COVER}) {
      kx::gridLine(b, a, shape, &cells);
      std::reverse(cells.begin(), cells.end());
      ASSERT_EQ(text(cells), text(shape == LineShape::STEPS ? steps : cover)) << where;
    }
    ASSERT_EQ(steps.size(),
              static_cast<std::size_t>(std::max(std::abs(bx - ax), std::abs(by - ay)) + 1));
    for (std::size_t k = 1; k < steps.size(); k++)
      ASSERT_EQ(
          std::max(std::abs(steps[k].x - steps[k - 1].x), std::abs(steps[k].y - steps[k - 1].y)), 1)
          << where;
    ASSERT_EQ(cover.front(), a);
    ASSERT_EQ(cover.back(), b);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridLineReference,
                         ::testing::Values(RandomLines{1, 3}, RandomLines{2, 8}, RandomLines{3, 20},
                                           RandomLines{4, 60}, RandomLines{5, 1}));

// Ends too far apart give no cells rather than a vector of billions; a reused buffer is
// emptied first.
TEST(GridLine, FarEndsGiveNoCells) {
  EXPECT_TRUE(kx::gridLine(GridPoint(INT_MIN, 0), GridPoint(INT_MAX, 0)).empty());
  EXPECT_TRUE(kx::gridLine(GridPoint(0, 0), GridPoint(3, 70000), LineShape::COVER).empty());
  EXPECT_EQ(kx::gridLine(GridPoint(0, 0), GridPoint(65536, 0)).size(), 65537u);
  Cells cells{GridPoint(9, 9)};
  kx::gridLine(GridPoint(1, 1), GridPoint(2, 1), LineShape::STEPS, &cells);
  EXPECT_EQ(text(cells), "(1,1)(2,1)");
}

struct SightCase {
  int width, height;
  std::uint64_t seed;
  double walls;
  int radius;
};

class LineOfSightAgainstFov : public ::testing::TestWithParam<SightCase> {};

// For every viewer (floor or wall) and every cell of the map: lineOfSight answers what the
// field of view computed there sees, with the same radius.
TEST_P(LineOfSightAgainstFov, AgreesWithTheFieldOfViewEverywhere) {
  const SightCase c = GetParam();
  const kx::GridMap map = gridtest::randomMap(c.width, c.height, c.seed, c.walls);
  kx::FieldOfView fov;
  long long seen = 0, hidden = 0;
  for (int oy = 0; oy < c.height; oy++)
    for (int ox = 0; ox < c.width; ox++) {
      fov.compute(map, GridPoint(ox, oy), c.radius);
      for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
          const bool visible = fov.isVisible(x, y);
          ASSERT_EQ(kx::lineOfSight(map, GridPoint(ox, oy), GridPoint(x, y), c.radius), visible)
              << "from (" << ox << "," << oy << ") to (" << x << "," << y << ")\n"
              << map.toText() << fov.toText();
          (visible ? seen : hidden)++;
        }
    }
  EXPECT_GT(seen, c.width * c.height);
  EXPECT_GT(hidden, 0);
}

INSTANTIATE_TEST_SUITE_P(
    RandomMaps, LineOfSightAgainstFov,
    ::testing::Values(SightCase{12, 10, 1, 0.20, 0}, SightCase{12, 10, 2, 0.35, 0},
                      SightCase{16, 16, 3, 0.15, 0}, SightCase{16, 16, 4, 0.30, 5},
                      SightCase{25, 7, 5, 0.25, 0}, SightCase{7, 25, 6, 0.45, 0},
                      SightCase{20, 20, 7, 0.10, 8}, SightCase{30, 30, 8, 0.25, 0},
                      SightCase{1, 9, 9, 0.30, 0}, SightCase{40, 25, 10, 0.05, 0}));

// The generators' maps, long sight lines across rooms and caves: from cells spread over
// the floor to every cell, with and without a radius.
TEST(LineOfSight, AgreesWithTheFieldOfViewOnGeneratedMaps) {
  for (std::uint64_t seed : {3ULL, 17ULL}) {
    kx::Random rooms_random(seed), caves_random(seed);
    const kx::GridMap maps[] = {kx::generateRooms(80, 40, rooms_random),
                                kx::generateCaves(70, 45, caves_random)};
    for (const kx::GridMap &map : maps)
      for (int radius : {0, 12}) {
        kx::FieldOfView fov;
        int origins = 0;
        for (int i = 0; i < map.getWidth() * map.getHeight(); i += 37) {
          const GridPoint origin(i % map.getWidth(), i / map.getWidth());
          if (!map.isWalkable(origin)) continue;
          origins++;
          fov.compute(map, origin, radius);
          for (int y = 0; y < map.getHeight(); y++)
            for (int x = 0; x < map.getWidth(); x++)
              ASSERT_EQ(kx::lineOfSight(map, origin, GridPoint(x, y), radius), fov.isVisible(x, y))
                  << "seed " << seed << " radius " << radius << " from (" << origin.x << ","
                  << origin.y << ") to (" << x << "," << y << ")\n"
                  << map.toText();
        }
        EXPECT_GT(origins, 10);
      }
  }
}

// By hand: a pillar hides the floor behind it but not the walls around it; the ends must
// be on the map; the viewer always sees its own cell.
TEST(LineOfSight, HandWorkedCases) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("#######\n"
                                  "#.....#\n"
                                  "#..#..#\n"
                                  "#.....#\n"
                                  "#######\n",
                                  kx::GridLegend::standard(), &map),
            0);
  const GridPoint eye(1, 2);
  EXPECT_TRUE(kx::lineOfSight(map, eye, GridPoint(2, 2)));
  EXPECT_TRUE(kx::lineOfSight(map, eye, GridPoint(3, 2)));   // the pillar itself
  EXPECT_FALSE(kx::lineOfSight(map, eye, GridPoint(4, 2)));  // right behind it
  EXPECT_FALSE(kx::lineOfSight(map, eye, GridPoint(5, 2)));
  EXPECT_TRUE(kx::lineOfSight(map, eye, GridPoint(5, 1)));
  EXPECT_FALSE(kx::lineOfSight(map, eye, GridPoint(6, 2)));  // the far wall, wholly behind
  EXPECT_TRUE(kx::lineOfSight(map, eye, GridPoint(6, 1)));   // its neighbour, partly lit
  EXPECT_TRUE(kx::lineOfSight(map, eye, GridPoint(0, 0)));   // a corner wall
  EXPECT_TRUE(kx::lineOfSight(map, eye, eye));
  EXPECT_FALSE(kx::lineOfSight(map, eye, GridPoint(5, 1), 3));  // beyond the radius
  EXPECT_FALSE(kx::lineOfSight(map, eye, GridPoint(4, 1), 3));  // 3*3 + 1*1 > 3*3
  EXPECT_TRUE(kx::lineOfSight(map, eye, GridPoint(3, 1), 3));
  EXPECT_FALSE(kx::lineOfSight(map, eye, GridPoint(7, 2)));
  EXPECT_FALSE(kx::lineOfSight(map, GridPoint(-1, 2), eye));
  EXPECT_FALSE(kx::lineOfSight(kx::GridMap(), GridPoint(0, 0), GridPoint(0, 0)));
  kx::GridMap one(1, 1);
  EXPECT_TRUE(kx::lineOfSight(one, GridPoint(0, 0), GridPoint(0, 0)));
}

}  // namespace
