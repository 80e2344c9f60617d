// Distance maps and A* against a plain breadth-first search and a plain Dijkstra on random
// maps: the same distances, cheapest paths of valid steps, downhill walks to the sources,
// flee maps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "grid/DistanceMap.h"
#include "grid_support.h"

namespace {

struct PathCase {
  std::uint64_t seed;
  int width, height;
  double walls;
  bool costs;
  kx::Connectivity connectivity;
  float diagonal;
  int sources;
};

class GridPaths : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    const PathCase c = GetParam();
    map = gridtest::randomMap(c.width, c.height, c.seed, c.walls, c.costs);
    kx::Random random(c.seed * 7 + 1);
    while (static_cast<int>(sources.size()) < c.sources) {
      const int y = random.range(0, c.height - 1);  // one draw at a time, the row first
      const kx::GridPoint p(random.range(0, c.width - 1), y);
      if (map.isWalkable(p)) sources.push_back(p);
    }
    reference = gridtest::referenceDistances(map, sources, c.connectivity, c.diagonal, true);
  }
  double ref(int x, int y) const {
    return reference[static_cast<std::size_t>(y * map.getWidth() + x)];
  }
  // One step from a to b is to a neighbour of the connectivity, walkable; its cost.
  double stepCost(kx::GridPoint a, kx::GridPoint b) const {
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    EXPECT_TRUE(dx <= 1 && dy <= 1 && dx + dy >= 1)
        << a.x << "," << a.y << " to " << b.x << "," << b.y;
    if (GetParam().connectivity == kx::FOUR) {
      EXPECT_EQ(dx + dy, 1);
    }
    EXPECT_TRUE(map.isWalkable(b));
    return map.getCost(b.x, b.y) * (dx + dy == 2 ? GetParam().diagonal : 1.0);
  }

  kx::GridMap map;
  std::vector<kx::GridPoint> sources;
  std::vector<double> reference;
};

TEST_P(GridPaths, DistancesMatchTheReference) {
  const PathCase c = GetParam();
  kx::DistanceMap distances;
  distances.compute(map, sources, c.connectivity, c.diagonal);
  if (!c.costs && (c.connectivity == kx::FOUR || c.diagonal == 1.0f)) {
    const std::vector<int> steps = gridtest::referenceSteps(map, sources, c.connectivity);
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        const int s = steps[static_cast<std::size_t>(y * c.width + x)];
        ASSERT_EQ(distances.get(x, y), s < 0 ? kx::DistanceMap::UNREACHED : static_cast<float>(s));
      }
  }
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) {
      if (ref(x, y) == gridtest::kInf) {
        ASSERT_FALSE(distances.isReached(x, y)) << x << "," << y;
      } else {
        ASSERT_NEAR(distances.get(x, y), ref(x, y), 1e-3) << x << "," << y;
      }
    }
}

// Walking downhill from every reached cell ends on a source, for exactly its distance.
TEST_P(GridPaths, DownhillLeadsToTheNearestSource) {
  const PathCase c = GetParam();
  kx::DistanceMap distances;
  distances.compute(map, sources, c.connectivity, c.diagonal);
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) {
      if (!distances.isReached(x, y)) continue;
      kx::GridPoint p(x, y), next;
      double walked = 0;
      int guard = c.width * c.height;
      while (distances.nextStep(map, p, &next) && guard-- > 0) {
        walked += stepCost(p, next);
        p = next;
      }
      ASSERT_EQ(distances.get(p), 0.0f) << "stuck at " << p.x << "," << p.y;
      ASSERT_NEAR(walked, ref(x, y), 1e-3) << x << "," << y;
    }
}

// A* finds a path exactly when the reference reaches the goal, of the cheapest cost, by
// valid steps that add up to the cost it reports.
TEST_P(GridPaths, AStarPathsAreCheapestAndValid) {
  const PathCase c = GetParam();
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  kx::Random random(c.seed + 99);
  for (int query = 0; query < 40; query++) {
    const int y = random.range(0, c.height - 1);  // one draw at a time, the row first
    const kx::GridPoint to(random.range(0, c.width - 1), y);
    const kx::GridPoint from = sources[0];
    const bool found = finder.search(map, from, to, path, c.connectivity, c.diagonal);
    SCOPED_TRACE(testing::Message() << "to " << to.x << "," << to.y);
    // The reference ran from every source; A* from the first: compare with a fresh one.
    const std::vector<double> single =
        gridtest::referenceDistances(map, {from}, c.connectivity, c.diagonal);
    const double cheapest = single[static_cast<std::size_t>(to.y * c.width + to.x)];
    ASSERT_EQ(found, cheapest != gridtest::kInf);
    if (!found) {
      EXPECT_TRUE(path.empty());
      continue;
    }
    double walked = 0;
    kx::GridPoint at = from;
    for (const kx::GridPoint &p : path) {
      walked += stepCost(at, p);
      at = p;
    }
    EXPECT_EQ(at, to);
    EXPECT_NEAR(walked, cheapest, 1e-3);
    EXPECT_NEAR(finder.getCost(), cheapest, 1e-3);
    EXPECT_EQ(kx::findGridPath(map, from, to, c.connectivity, c.diagonal).size(), path.size());
  }
}

// A flee map is a consistent distance map of values at most factor times the old ones,
// and its first step from a source leads away from it.
TEST_P(GridPaths, FleeMapsLeadAway) {
  const PathCase c = GetParam();
  kx::DistanceMap distances;
  distances.compute(map, sources, c.connectivity, c.diagonal);
  kx::DistanceMap flee = distances;
  flee.makeFlee(map, -1.2f);
  const int directions = c.connectivity;
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) {
      if (!distances.isReached(x, y)) {
        ASSERT_FALSE(flee.isReached(x, y));
        continue;
      }
      ASSERT_LE(flee.get(x, y), -1.2f * distances.get(x, y) + 1e-3f);
      for (int d = 0; d < directions; d++) {  // no neighbour offers a cheaper way down
        const int nx = x + gridtest::kStepX[d], ny = y + gridtest::kStepY[d];
        if (!map.isWalkable(nx, ny) || !flee.isReached(nx, ny)) continue;
        const float step = map.getCost(nx, ny) * (d < 4 ? 1.0f : c.diagonal);
        ASSERT_LE(flee.get(x, y), flee.get(nx, ny) + step + 1e-3f);
      }
    }
  kx::GridPoint next;
  const kx::GridPoint source = sources[0];
  if (flee.nextStep(map, source, &next)) {
    EXPECT_GT(distances.get(next), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(RandomMaps, GridPaths,
                         ::testing::Values(PathCase{1, 30, 20, 0.25, false, kx::FOUR, 1.0f, 1},
                                           PathCase{2, 30, 20, 0.30, false, kx::EIGHT, 1.0f, 1},
                                           PathCase{3, 40, 25, 0.35, false, kx::EIGHT, 1.0f, 5},
                                           PathCase{4, 30, 20, 0.20, false, kx::EIGHT, 1.5f, 3},
                                           PathCase{5, 30, 20, 0.25, true, kx::FOUR, 1.0f, 1},
                                           PathCase{6, 30, 20, 0.25, true, kx::EIGHT, 1.41f, 4},
                                           PathCase{7, 25, 25, 0.45, true, kx::EIGHT, 0.8f, 2},
                                           PathCase{8, 60, 8, 0.10, false, kx::FOUR, 1.0f, 20}));

// The edges: a path to itself, to a wall, from outside the map; a rescan after goals set
// by hand; a next step from an unreached cell.
TEST(GridPathEdges, TrivialAndImpossibleQueries) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("#####\n#...#\n#.#.#\n#####\n", kx::GridLegend::standard(), &map),
            0);
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path{{9, 9}};
  EXPECT_TRUE(finder.search(map, {1, 1}, {1, 1}, path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(finder.search(map, {1, 1}, {2, 2}, path));  // a wall
  EXPECT_FALSE(finder.search(map, {-1, 1}, {3, 2}, path));
  EXPECT_FALSE(finder.search(map, {1, 1}, {5, 1}, path));
  EXPECT_TRUE(finder.search(map, {1, 2}, {3, 2}, path, kx::FOUR));
  EXPECT_EQ(path.size(), 4u);  // around the wall: up, right, right, down
  EXPECT_EQ(path.back(), kx::GridPoint(3, 2));

  kx::DistanceMap goals;
  goals.reset(map, kx::FOUR);
  goals.setValue(1, 2, 0.0f);
  goals.setValue(3, 2, -3.0f);  // a better goal
  goals.rescan(map);
  EXPECT_EQ(goals.get(2, 1), -1.0f);  // two steps from the better goal, -3 + 2
  EXPECT_EQ(goals.get(1, 1), 0.0f);
  EXPECT_EQ(goals.get(1, 2), 0.0f);  // its own value: the walk would cost more
  kx::GridPoint next(7, 7);
  EXPECT_TRUE(goals.nextStep(map, {1, 1}, &next));  // toward the better goal
  EXPECT_EQ(next, kx::GridPoint(2, 1));
  next = kx::GridPoint(7, 7);
  EXPECT_FALSE(goals.nextStep(map, {0, 0}, &next));
  EXPECT_EQ(next, kx::GridPoint(7, 7));
  EXPECT_FALSE(goals.nextStep(map, {3, 2}, &next));
  EXPECT_EQ(goals.get(-1, 0), kx::DistanceMap::UNREACHED);
}

}  // namespace

namespace {

// Costs far apart (one cell 5000 times dearer) take the heap search instead of buckets:
// the same distances as the reference, before and after a flee rescan.
TEST(GridPathEdges, WideCostRangesMatchTheReference) {
  for (const float dear : {4.0f, 5000.0f}) {
    SCOPED_TRACE(dear);
    kx::GridMap map = gridtest::randomMap(30, 20, 77, 0.2, true);
    map.setFloor(10, 10);
    map.setCost(10, 10, dear);
    const std::vector<kx::GridPoint> sources{{3, 3}, {20, 15}};
    map.setFloor(3, 3);
    map.setFloor(20, 15);
    kx::DistanceMap distances;
    distances.compute(map, sources, kx::EIGHT, 1.5f);
    const std::vector<double> ref = gridtest::referenceDistances(map, sources, 8, 1.5, true);
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 30; x++) {
        const double r = ref[static_cast<std::size_t>(y * 30 + x)];
        ASSERT_EQ(distances.isReached(x, y), r != gridtest::kInf);
        if (r != gridtest::kInf) {
          ASSERT_NEAR(distances.get(x, y), r, 1e-2) << x << "," << y;
        }
      }
  }
}

}  // namespace
