// Field of view options: the default options give what compute without options gives; the
// radius's edge and unlit walls on hand-worked cases; recursive and permissive
// shadowcasting against a brute-force reference of their definition (every cell judged on
// its own against the shadows of every opaque cell nearer in its octant) on random maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "grid/FieldOfView.h"
#include "grid/GridMap.h"
#include "grid_support.h"

namespace {

using kx::FovAlgorithm;
using kx::FovOptions;

// An exact slope num/den, den > 0.
struct Slope {
  long long num, den;
};
bool operator<(Slope a, Slope b) {
  return a.num * b.den < b.num * a.den;
}
Slope lower(Slope a, Slope b) {
  return b < a ? b : a;
}
Slope upper(Slope a, Slope b) {
  return a < b ? b : a;
}

// The slopes (column / depth, in halves of a cell) that a set of points covers.
std::pair<Slope, Slope> coverOf(const std::vector<std::pair<long long, long long>> &points) {
  Slope lo{points[0].first, points[0].second}, hi = lo;
  for (const auto &p : points) {
    lo = lower(lo, Slope{p.first, p.second});
    hi = upper(hi, Slope{p.first, p.second});
  }
  const Slope zero{0, 1}, one{1, 1};
  return {upper(lo, zero), lower(hi, one)};
}

// The cell at column c, depth d: its square (corners), or the diamond in it (the middles
// of its sides), in halves of a cell.
std::pair<Slope, Slope> square(long long c, long long d) {
  return coverOf({{2 * c - 1, 2 * d - 1},
                  {2 * c + 1, 2 * d - 1},
                  {2 * c - 1, 2 * d + 1},
                  {2 * c + 1, 2 * d + 1}});
}
std::pair<Slope, Slope> diamond(long long c, long long d) {
  return coverOf({{2 * c - 1, 2 * d}, {2 * c + 1, 2 * d}, {2 * c, 2 * d - 1}, {2 * c, 2 * d + 1}});
}

// Whether a part of non-zero width of `cell` lies outside every shadow.
bool partLit(std::pair<Slope, Slope> cell, std::vector<std::pair<Slope, Slope>> shadows) {
  std::sort(shadows.begin(), shadows.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  Slope reached = cell.first;  // everything below is shadowed or outside the cell
  for (const auto &s : shadows) {
    if (reached < s.first) return reached < cell.second;  // a gap before this shadow
    reached = upper(reached, s.second);
  }
  return reached < cell.second;
}

// The reference: every cell judged by the definition, from scratch.
std::vector<bool> referenceView(const kx::GridMap &map, kx::GridPoint o, int radius,
                                const FovOptions &options) {
  const int w = map.getWidth(), h = map.getHeight();
  std::vector<bool> seen(static_cast<std::size_t>(w * h), false);
  const bool permissive = options.algorithm == FovAlgorithm::PERMISSIVE;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int dx = x - o.x, dy = y - o.y;
      bool lit = dx == 0 && dy == 0;
      const long long r2 = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
      const long long limit = static_cast<long long>(radius) * radius;
      const bool in_range = radius <= 0 || (options.radius_edge ? r2 <= limit : r2 < limit);
      if (!lit && in_range && (map.isTransparent(x, y) || options.light_walls)) {
        // The octants holding the cell: a side of x and of y, and x or y the main axis.
        for (int sx : {-1, 1})
          for (int sy : {-1, 1})
            for (bool x_main : {true, false}) {
              if (dx * sx < 0 || dy * sy < 0) continue;
              const auto depth_of = [&](int ax, int ay) { return x_main ? ax : ay; };
              const int ax = dx * sx, ay = dy * sy;
              if (x_main ? ax < ay : ay < ax) continue;
              std::vector<std::pair<Slope, Slope>> shadows;
              for (int by = 0; by < h; by++)
                for (int bx = 0; bx < w; bx++) {
                  if (map.isTransparent(bx, by)) continue;
                  const int bax = (bx - o.x) * sx, bay = (by - o.y) * sy;
                  if (bax < 0 || bay < 0 || (x_main ? bax < bay : bay < bax)) continue;
                  const int b_depth = depth_of(bax, bay);
                  if (b_depth == 0 || b_depth >= depth_of(ax, ay)) continue;  // not the viewer
                  const int b_col = x_main ? bay : bax;
                  shadows.push_back(permissive ? diamond(b_col, b_depth) : square(b_col, b_depth));
                }
              if (partLit(square(x_main ? ay : ax, depth_of(ax, ay)), shadows)) lit = true;
            }
      }
      seen[static_cast<std::size_t>(y * w + x)] = lit;
    }
  return seen;
}

std::string picture(const kx::GridMap &map, kx::GridPoint o, const std::vector<bool> &seen) {
  std::string text;
  for (int y = 0; y < map.getHeight(); y++) {
    for (int x = 0; x < map.getWidth(); x++)
      text += kx::GridPoint(x, y) == o                                 ? '@'
              : seen[static_cast<std::size_t>(y * map.getWidth() + x)] ? 'o'
              : map.isTransparent(x, y)                                ? '.'
                                                                       : '#';
    text += '\n';
  }
  return text;
}

struct ReferenceCase {
  int width, height;
  std::uint64_t seed;
  double walls;
  int radius;
};

class FovReference
    : public ::testing::TestWithParam<std::tuple<FovAlgorithm, bool, bool, ReferenceCase>> {};

// From every cell of the map (floor or wall), the sweep sees exactly what the reference sees.
TEST_P(FovReference, SweepSeesWhatTheDefinitionSays) {
  FovOptions options;
  options.algorithm = std::get<0>(GetParam());
  options.light_walls = std::get<1>(GetParam());
  options.radius_edge = std::get<2>(GetParam());
  const ReferenceCase c = std::get<3>(GetParam());
  const kx::GridMap map = gridtest::randomMap(c.width, c.height, c.seed, c.walls);
  kx::FieldOfView fov;
  long long seen_cells = 0;
  for (int oy = 0; oy < c.height; oy++)
    for (int ox = 0; ox < c.width; ox++) {
      const kx::GridPoint o(ox, oy);
      fov.compute(map, o, c.radius, options);
      const std::vector<bool> expected = referenceView(map, o, c.radius, options);
      std::vector<bool> got(expected.size());
      for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
          got[static_cast<std::size_t>(y * c.width + x)] = fov.isVisible(x, y);
      ASSERT_EQ(got, expected) << "from (" << ox << "," << oy << ")\nswept:\n"
                               << picture(map, o, got) << "reference:\n"
                               << picture(map, o, expected);
      seen_cells += std::count(got.begin(), got.end(), true);
    }
  EXPECT_GT(seen_cells, 2LL * c.width * c.height);  // more than the viewers themselves
}

const ReferenceCase kReferenceCases[] = {
    {12, 9, 1, 0.25, 0},  {12, 9, 2, 0.40, 0}, {15, 11, 3, 0.15, 5},
    {10, 10, 4, 0.30, 4}, {17, 5, 5, 0.20, 0}, {6, 16, 6, 0.35, 7},
};

INSTANTIATE_TEST_SUITE_P(
    RandomMaps, FovReference,
    ::testing::Combine(::testing::Values(FovAlgorithm::RECURSIVE, FovAlgorithm::PERMISSIVE),
                       ::testing::Bool(), ::testing::Bool(), ::testing::ValuesIn(kReferenceCases)));

// The permissive sweep sees every cell the recursive one sees (its shadows are smaller).
TEST(FovOptions, PermissiveSeesAtLeastWhatRecursiveSees) {
  for (std::uint64_t seed = 1; seed <= 6; seed++) {
    const kx::GridMap map = gridtest::randomMap(30, 20, seed, 0.3);
    kx::FieldOfView recursive, permissive;
    int more = 0;
    for (int oy = 0; oy < 20; oy += 3)
      for (int ox = 0; ox < 30; ox += 3) {
        FovOptions options;
        options.algorithm = FovAlgorithm::RECURSIVE;
        recursive.compute(map, kx::GridPoint(ox, oy), 0, options);
        options.algorithm = FovAlgorithm::PERMISSIVE;
        permissive.compute(map, kx::GridPoint(ox, oy), 0, options);
        for (int y = 0; y < 20; y++)
          for (int x = 0; x < 30; x++) {
            if (recursive.isVisible(x, y)) {
              ASSERT_TRUE(permissive.isVisible(x, y)) << "seed " << seed << " (" << x << "," << y
                                                      << ") from (" << ox << "," << oy << ")";
            }
            more += permissive.isVisible(x, y) && !recursive.isVisible(x, y) ? 1 : 0;
          }
      }
    EXPECT_GT(more, 0) << "seed " << seed;
  }
}

// The default options are compute without options, cell for cell, memory included.
TEST(FovOptions, DefaultsAreTheComputeWithoutOptions) {
  for (std::uint64_t seed = 1; seed <= 4; seed++) {
    const kx::GridMap map = gridtest::randomMap(25, 17, seed, 0.3);
    kx::FieldOfView plain, with_options;
    for (int radius : {0, 1, 4, 9})
      for (int oy = 0; oy < 17; oy += 2)
        for (int ox = 0; ox < 25; ox += 2) {
          plain.compute(map, kx::GridPoint(ox, oy), radius);
          with_options.compute(map, kx::GridPoint(ox, oy), radius, FovOptions());
          ASSERT_EQ(plain.toText(), with_options.toText()) << "seed " << seed;
        }
  }
}

// On an open floor: the circle with its edge (dx² + dy² <= r²) or without (< r²), for every
// algorithm; radius 5 sees 81 cells with the edge and 69 without.
TEST(FovOptions, RadiusEdgeOnAnOpenFloor) {
  kx::GridMap map(41, 41);
  for (int y = 0; y < 41; y++)
    for (int x = 0; x < 41; x++) map.setFloor(x, y);
  const kx::GridPoint o(20, 20);
  for (FovAlgorithm algorithm :
       {FovAlgorithm::SYMMETRIC, FovAlgorithm::RECURSIVE, FovAlgorithm::PERMISSIVE})
    for (bool edge : {true, false})
      for (int radius = 1; radius <= 12; radius++) {
        FovOptions options;
        options.algorithm = algorithm;
        options.radius_edge = edge;
        kx::FieldOfView fov;
        fov.compute(map, o, radius, options);
        int count = 0;
        for (int y = 0; y < 41; y++)
          for (int x = 0; x < 41; x++) {
            const int d2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
            const bool in = edge ? d2 <= radius * radius : d2 < radius * radius;
            ASSERT_EQ(fov.isVisible(x, y), in || d2 == 0)
                << "radius " << radius << " edge " << edge << " (" << x << "," << y << ")";
            count += fov.isVisible(x, y) ? 1 : 0;
          }
        if (radius == 5) {
          EXPECT_EQ(count, edge ? 81 : 69);
        }
        if (radius == 1) {
          EXPECT_EQ(count, edge ? 5 : 1);
        }
      }
}

struct DrawnCase {
  const char *name;
  FovAlgorithm algorithm;
  bool light_walls;
  const char *map;       // '#' wall, '.' floor; the viewer at (4, 4)
  const char *expected;  // FieldOfView::toText of the result
};

const char kPillarRoom[] =
    "#########\n"
    "#.......#\n"
    "#...#...#\n"
    "#.......#\n"
    "#.......#\n"
    "#########\n";

const DrawnCase kDrawn[] = {
    // Unlit walls: the floor as with lit walls, no wall seen.
    {"symmetric unlit", FovAlgorithm::SYMMETRIC, false, kPillarRoom,
     "         \n"
     " ooo ooo \n"
     " ooo ooo \n"
     " ooooooo \n"
     " ooo@ooo \n"
     "         \n"},
    // (3, 1), at depth 3 and column 1 of its octant, covers the slopes [1/7, 3/5]: the
    // pillar at depth 2 shadows [0, 1/3] only. (4, 1) covers [0, 1/5], (4, 0) [0, 1/7]:
    // both in the shadow.
    {"recursive lit", FovAlgorithm::RECURSIVE, true, kPillarRoom,
     "oooo oooo\n"
     "oooo oooo\n"
     "ooooooooo\n"
     "ooooooooo\n"
     "oooo@oooo\n"
     "ooooooooo\n"},
    {"recursive unlit", FovAlgorithm::RECURSIVE, false, kPillarRoom,
     "         \n"
     " ooo ooo \n"
     " ooo ooo \n"
     " ooooooo \n"
     " ooo@ooo \n"
     "         \n"},
};

// The hand-worked cases, seen from (4, 4).
TEST(FovOptions, DrawnMaps) {
  for (const DrawnCase &c : kDrawn) {
    kx::GridMap map;
    ASSERT_EQ(kx::GridMap::fromText(c.map, kx::GridLegend::standard(), &map), 0) << c.name;
    FovOptions options;
    options.algorithm = c.algorithm;
    options.light_walls = c.light_walls;
    kx::FieldOfView fov;
    fov.compute(map, kx::GridPoint(4, 4), 0, options);
    // The remembered layer is what is seen now: the first compute.
    EXPECT_EQ(fov.toText(), c.expected) << c.name << ":\n" << fov.toText();
  }
}

// Two walls that touch at a corner, (5, 2) and (6, 3), on the diagonal from (4, 4). In the
// octant up and to the right, (5, 2) is at depth 2, column 1: its square shadows [1/5, 1],
// its diamond [1/4, 3/4]. (7, 1), at depth 3 and column 3, covers [5/7, 1]: hidden from the
// recursive sweep, seen by the permissive one through the gap [3/4, 1].
TEST(FovOptions, DiagonalGap) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("#########\n"
                                  "#.......#\n"
                                  "#....#..#\n"
                                  "#.....#.#\n"
                                  "#.......#\n"
                                  "#########\n",
                                  kx::GridLegend::standard(), &map),
            0);
  kx::FieldOfView fov;
  FovOptions options;
  options.algorithm = FovAlgorithm::RECURSIVE;
  fov.compute(map, kx::GridPoint(4, 4), 0, options);
  EXPECT_FALSE(fov.isVisible(7, 1)) << fov.toText();
  EXPECT_TRUE(fov.isVisible(5, 2) && fov.isVisible(6, 3)) << fov.toText();
  options.algorithm = FovAlgorithm::PERMISSIVE;
  fov.compute(map, kx::GridPoint(4, 4), 0, options);
  EXPECT_TRUE(fov.isVisible(7, 1)) << fov.toText();
  // The wall of the border behind the gap, (8, 0) at depth 4 and column 4, covers [7/9, 1]:
  // seen through the gap as well.
  EXPECT_TRUE(fov.isVisible(8, 0)) << fov.toText();
}

// For every sweep, on random maps from every cell: unlit walls see the lit view without its
// walls, and a radius without its edge sees the view with the edge without the cells on
// the circle (the walls and the edge change nothing else, not even behind them).
TEST(FovOptions, UnlitWallsAndTheEdgeRemoveOnlyTheirCells) {
  const struct {
    int width, height;
    std::uint64_t seed;
    double walls;
    int radius;
  } cases[] = {{20, 14, 11, 0.25, 5}, {16, 16, 12, 0.35, 7}, {25, 9, 13, 0.15, 4}};
  for (const auto &c : cases) {
    const kx::GridMap map = gridtest::randomMap(c.width, c.height, c.seed, c.walls);
    for (FovAlgorithm algorithm :
         {FovAlgorithm::SYMMETRIC, FovAlgorithm::RECURSIVE, FovAlgorithm::PERMISSIVE}) {
      kx::FieldOfView full, unlit, inner;
      FovOptions options;
      options.algorithm = algorithm;
      FovOptions unlit_options = options, inner_options = options;
      unlit_options.light_walls = false;
      inner_options.radius_edge = false;
      int removed_walls = 0, removed_edge = 0;
      for (int oy = 0; oy < c.height; oy++)
        for (int ox = 0; ox < c.width; ox++) {
          full.compute(map, kx::GridPoint(ox, oy), c.radius, options);
          unlit.compute(map, kx::GridPoint(ox, oy), c.radius, unlit_options);
          inner.compute(map, kx::GridPoint(ox, oy), c.radius, inner_options);
          for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
              const bool viewer = x == ox && y == oy;
              const bool wall = !map.isTransparent(x, y);
              const int d2 = (x - ox) * (x - ox) + (y - oy) * (y - oy);
              const bool on_edge = d2 == c.radius * c.radius;
              ASSERT_EQ(unlit.isVisible(x, y), full.isVisible(x, y) && (viewer || !wall))
                  << "seed " << c.seed << " (" << x << "," << y << ") from (" << ox << "," << oy
                  << ")";
              ASSERT_EQ(inner.isVisible(x, y), full.isVisible(x, y) && !on_edge)
                  << "seed " << c.seed << " (" << x << "," << y << ") from (" << ox << "," << oy
                  << ")";
              removed_walls += full.isVisible(x, y) && !unlit.isVisible(x, y) ? 1 : 0;
              removed_edge += full.isVisible(x, y) && !inner.isVisible(x, y) ? 1 : 0;
            }
        }
      EXPECT_GT(removed_walls, 0) << "seed " << c.seed;
      EXPECT_GT(removed_edge, 0) << "seed " << c.seed;
    }
  }
}

// An origin off the map sees nothing, with every algorithm.
TEST(FovOptions, OriginOffTheMapSeesNothing) {
  const kx::GridMap map = gridtest::randomMap(8, 8, 3, 0.2);
  for (FovAlgorithm algorithm :
       {FovAlgorithm::SYMMETRIC, FovAlgorithm::RECURSIVE, FovAlgorithm::PERMISSIVE}) {
    FovOptions options;
    options.algorithm = algorithm;
    kx::FieldOfView fov;
    for (kx::GridPoint o : {kx::GridPoint(-1, 2), kx::GridPoint(8, 0), kx::GridPoint(3, 99)}) {
      fov.compute(map, o, 0, options);
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) ASSERT_FALSE(fov.isVisible(x, y));
    }
  }
}

}  // namespace
