// Path options against a plain Dijkstra of their own definition on random maps: step cost
// callbacks that may forbid a step, the rule against cutting corners, whole downhill paths
// from distance maps, A* with options, and the path walker on a map that changes under it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/DistanceMap.h"
#include "grid/PathWalker.h"
#include "grid_support.h"

namespace {

const float kFloatInf = std::numeric_limits<float>::infinity();

// The callbacks the cases run with.
enum CostKind {
  MAP_COSTS,    // no callback
  DIRECTIONAL,  // dearer uphill (north) and on diagonals: the cost of (from, to) is not (to, from)
  FORBIDDING,   // a hash of the step: some steps forbidden by 0, -1, infinity or NaN
  WIDE,         // costs from 1 to 5000: too far apart for buckets, a heap search
};

float hashedCost(kx::GridPoint a, kx::GridPoint b) {
  const std::uint32_t h = (static_cast<std::uint32_t>(a.x) * 73856093u) ^
                          (static_cast<std::uint32_t>(a.y) * 19349663u) ^
                          (static_cast<std::uint32_t>(b.x) * 83492791u) ^
                          (static_cast<std::uint32_t>(b.y) * 2971215073u);
  if (h % 7 == 0) return 0.0f;
  if (h % 11 == 0) return -1.0f;
  if (h % 13 == 0) return kFloatInf;
  if (h % 17 == 0) return std::numeric_limits<float>::quiet_NaN();
  return 1.0f + static_cast<float>(h % 4) * 0.25f;
}

kx::StepCost callbackFor(CostKind kind, const kx::GridMap &map) {
  switch (kind) {
    case DIRECTIONAL:
      return [&map](kx::GridPoint a, kx::GridPoint b) {
        float c = map.getCost(b.x, b.y);
        if (b.y < a.y) c += 2.0f;
        if (a.x != b.x && a.y != b.y) c *= 1.5f;
        return c;
      };
    case FORBIDDING:
      return hashedCost;
    case WIDE:
      return [](kx::GridPoint a, kx::GridPoint b) {
        const float c = hashedCost(b, a);
        return c == 1.25f ? 5000.0f : c > 0.0f && c < 2.0f ? c : 1.0f;
      };
    case MAP_COSTS:
      break;
  }
  return nullptr;
}

// The definition, written out: the step from a to b (neighbours of the connectivity) is
// allowed when a and b are walkable, the corner rule lets it pass and the callback's cost
// (times the diagonal factor) is above 0 and finite; its cost is that, or b's move cost
// times the diagonal factor. Returns a negative number for a forbidden step.
double referenceStep(const kx::GridMap &map, const kx::PathOptions &o, kx::GridPoint a,
                     kx::GridPoint b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return -1;
  if (!map.isWalkable(a)) return -1;  // a walk stands on walkable cells only
  const bool diagonal = dx != 0 && dy != 0;
  if (diagonal && o.connectivity == kx::FOUR) return -1;
  if (!map.isWalkable(b)) return -1;
  if (diagonal && !o.cut_corners && (!map.isWalkable(b.x, a.y) || !map.isWalkable(a.x, b.y)))
    return -1;
  const float diag = o.diagonal_cost > 0.0f ? o.diagonal_cost : 1.0f;
  if (o.step_cost) {
    const float c = o.step_cost(a, b) * (diagonal ? diag : 1.0f);
    if (std::isnan(c) || c <= 0.0f || std::isinf(c)) return -1;
    return c;
  }
  return map.getCost(b.x, b.y) * (diagonal ? static_cast<double>(diag) : 1.0);
}

// The plainest Dijkstra, as gridtest::referenceDistances, over the steps above. With
// `toward`, the cost of the walk from each cell to the nearest source (the walk from a
// neighbour n onto a finished cell pays the step (n, cell)); else from the sources out.
std::vector<double> referenceWith(const kx::GridMap &map, const std::vector<kx::GridPoint> &sources,
                                  const kx::PathOptions &o, bool toward) {
  const int w = map.getWidth(), n = w * map.getHeight();
  std::vector<double> dist(static_cast<std::size_t>(n), gridtest::kInf);
  std::vector<bool> done(static_cast<std::size_t>(n), false);
  for (const kx::GridPoint &s : sources) dist[static_cast<std::size_t>(s.y * w + s.x)] = 0;
  for (;;) {
    int best = -1;
    for (int i = 0; i < n; i++)
      if (!done[static_cast<std::size_t>(i)] &&
          dist[static_cast<std::size_t>(i)] < gridtest::kInf &&
          (best < 0 || dist[static_cast<std::size_t>(i)] < dist[static_cast<std::size_t>(best)]))
        best = i;
    if (best < 0) break;
    done[static_cast<std::size_t>(best)] = true;
    const kx::GridPoint at(best % w, best / w);
    for (int d = 0; d < 8; d++) {
      const kx::GridPoint nb(at.x + gridtest::kStepX[d], at.y + gridtest::kStepY[d]);
      if (!map.inside(nb)) continue;
      const double step = toward ? referenceStep(map, o, nb, at) : referenceStep(map, o, at, nb);
      if (step < 0) continue;
      double &v = dist[static_cast<std::size_t>(nb.y * w + nb.x)];
      v = std::min(v, dist[static_cast<std::size_t>(best)] + step);
    }
  }
  return dist;
}

double tolerance(double value) {
  return 1e-4 * std::max(1.0, std::fabs(value));
}

TEST(GridPathReference, AgreesWithTheSharedReferenceOnDefaultSteps) {
  for (const std::uint64_t seed : {3ULL, 4ULL}) {
    const kx::GridMap map = gridtest::randomMap(20, 15, seed, 0.3, true);
    std::vector<kx::GridPoint> sources;
    for (int x = 0; x < 20 && sources.empty(); x++)
      if (map.isWalkable(x, 7)) sources.emplace_back(x, 7);
    ASSERT_FALSE(sources.empty());
    for (const kx::Connectivity c : {kx::FOUR, kx::EIGHT}) {
      kx::PathOptions o;
      o.connectivity = c;
      o.diagonal_cost = 1.5f;
      EXPECT_EQ(referenceWith(map, sources, o, true),
                gridtest::referenceDistances(map, sources, c, 1.5, true));
      EXPECT_EQ(referenceWith(map, sources, o, false),
                gridtest::referenceDistances(map, sources, c, 1.5, false));
    }
  }
}

struct OptionCase {
  std::uint64_t seed;
  int width, height;
  double walls;
  bool costs;
  kx::Connectivity connectivity;
  float diagonal;
  bool cut_corners;
  CostKind kind;
  int sources;
};

void PrintTo(const OptionCase &c, std::ostream *out) {
  *out << "seed " << c.seed << " " << c.width << "x" << c.height << " walls " << c.walls
       << (c.costs ? " costs" : "") << " " << c.connectivity << "-way diagonal " << c.diagonal
       << (c.cut_corners ? " cutting" : " no cutting") << " callback " << c.kind << " sources "
       << c.sources;
}

class GridPathOptions : public ::testing::TestWithParam<OptionCase> {
 protected:
  void SetUp() override {
    const OptionCase c = GetParam();
    map = gridtest::randomMap(c.width, c.height, c.seed, c.walls, c.costs);
    options.connectivity = c.connectivity;
    options.diagonal_cost = c.diagonal;
    options.cut_corners = c.cut_corners;
    options.step_cost = callbackFor(c.kind, map);
    kx::Random random(c.seed * 13 + 5);
    while (static_cast<int>(sources.size()) < c.sources) {
      const int y = random.range(0, c.height - 1);  // one draw at a time, the row first
      const kx::GridPoint p(random.range(0, c.width - 1), y);
      if (map.isWalkable(p)) sources.push_back(p);
    }
    reference = referenceWith(map, sources, options, true);
  }
  double ref(kx::GridPoint p) const {
    return reference[static_cast<std::size_t>(p.y * map.getWidth() + p.x)];
  }
  // The cost of a step the definition allows; fails the test for one it forbids.
  double allowedStep(kx::GridPoint a, kx::GridPoint b) const {
    const double step = referenceStep(map, options, a, b);
    EXPECT_GT(step, 0.0) << "a forbidden step " << a.x << "," << a.y << " to " << b.x << "," << b.y;
    return step;
  }

  kx::GridMap map;
  kx::PathOptions options;
  std::vector<kx::GridPoint> sources;
  std::vector<double> reference;
};

TEST_P(GridPathOptions, DistancesMatchTheReference) {
  kx::DistanceMap distances;
  distances.compute(map, sources, options);
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) {
      const double r = ref({x, y});
      if (r == gridtest::kInf) {
        ASSERT_FALSE(distances.isReached(x, y)) << x << "," << y;
      } else {
        ASSERT_NEAR(distances.get(x, y), r, tolerance(r)) << x << "," << y;
      }
    }
  // A rescan of the computed map changes nothing; a flee map stays consistent with the
  // same steps: no cell lies above a neighbour plus the step onto it.
  kx::DistanceMap again = distances;
  again.rescan(map);
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) ASSERT_EQ(again.get(x, y), distances.get(x, y));
  again.makeFlee(map);
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) {
      if (!again.isReached(x, y)) continue;
      for (int d = 0; d < 8; d++) {
        const kx::GridPoint n(x + gridtest::kStepX[d], y + gridtest::kStepY[d]);
        const double step = referenceStep(map, options, {x, y}, n);
        if (step < 0 || !again.isReached(n.x, n.y)) continue;
        ASSERT_LE(again.get(x, y), again.get(n) + step + tolerance(again.get(n)));
      }
    }
}

// From every cell: a path exactly when the reference reaches it, of allowed steps each to
// a lower value, the cheapest of the lower neighbours (the first in order among equals),
// ending on a source for exactly the cell's distance.
TEST_P(GridPathOptions, WholePathsGoDownhillToASource) {
  kx::DistanceMap distances;
  distances.compute(map, sources, options);
  std::vector<kx::GridPoint> path{{-5, -5}};
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) {
      const kx::GridPoint from(x, y);
      const bool found = distances.pathFrom(map, from, path);
      ASSERT_EQ(found, ref(from) != gridtest::kInf) << x << "," << y;
      if (!found) {
        ASSERT_TRUE(path.empty());
        continue;
      }
      ASSERT_EQ(path, distances.pathFrom(map, from));
      double walked = 0;
      kx::GridPoint at = from;
      for (const kx::GridPoint &p : path) {
        const double step = allowedStep(at, p);
        ASSERT_LT(distances.get(p), distances.get(at));
        // No neighbour of lower value is a cheaper way on, nor an equal one earlier in order.
        const float through = distances.get(p) + static_cast<float>(step);
        bool before = true;
        for (int d = 0; d < 8; d++) {
          const kx::GridPoint n(at.x + gridtest::kStepX[d], at.y + gridtest::kStepY[d]);
          if (n == p) {
            before = false;
            continue;
          }
          const double other = referenceStep(map, options, at, n);
          if (other < 0 || !(distances.get(n) < distances.get(at))) continue;
          const float other_through = distances.get(n) + static_cast<float>(other);
          ASSERT_TRUE(before ? other_through > through : other_through >= through)
              << "from " << at.x << "," << at.y << " to " << p.x << "," << p.y << " over " << n.x
              << "," << n.y;
        }
        walked += step;
        at = p;
      }
      ASSERT_EQ(distances.get(at), 0.0f) << "ends off the sources at " << at.x << "," << at.y;
      ASSERT_NEAR(walked, ref(from), tolerance(ref(from))) << x << "," << y;
    }
}

// A* with the options: a path exactly when the reference reaches the goal, cheapest, of
// allowed steps; with a callback both with no estimate and with a true lower bound.
TEST_P(GridPathOptions, AStarPathsAreCheapestAndValid) {
  const OptionCase c = GetParam();
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  const kx::GridPoint from = sources[0];
  const std::vector<double> single = referenceWith(map, {from}, options, false);
  std::vector<kx::PathOptions> variants{options};
  if (options.step_cost) {
    variants.push_back(options);
    // The least cost each callback gives: the map's lowest move cost, or 1.
    variants.back().least_step_cost = c.kind == DIRECTIONAL ? map.getMinimumCost() : 1.0f;
  }
  kx::Random random(c.seed + 31);
  for (int query = 0; query < 40; query++) {
    const int y = random.range(0, c.height - 1);  // one draw at a time, the row first
    const kx::GridPoint to(random.range(0, c.width - 1), y);
    const double cheapest = single[static_cast<std::size_t>(to.y * c.width + to.x)];
    for (const kx::PathOptions &o : variants) {
      SCOPED_TRACE(testing::Message()
                   << "to " << to.x << "," << to.y << " bound " << o.least_step_cost);
      const bool found = finder.search(map, from, to, path, o);
      ASSERT_EQ(found, cheapest != gridtest::kInf);
      if (!found) {
        EXPECT_TRUE(path.empty());
        continue;
      }
      double walked = 0;
      kx::GridPoint at = from;
      for (const kx::GridPoint &p : path) {
        walked += allowedStep(at, p);
        at = p;
      }
      EXPECT_EQ(at, to);
      EXPECT_NEAR(walked, cheapest, tolerance(cheapest));
      EXPECT_NEAR(finder.getCost(), cheapest, tolerance(cheapest));
      EXPECT_EQ(kx::findGridPath(map, from, to, o), path);
    }
  }
}

// Options left at their defaults (but the connectivity and diagonal cost) give what the
// plain calls give, bit for bit.
TEST_P(GridPathOptions, DefaultOptionsGiveThePlainResults) {
  const OptionCase c = GetParam();
  kx::PathOptions plain;
  plain.connectivity = c.connectivity;
  plain.diagonal_cost = c.diagonal;
  kx::DistanceMap a, b;
  a.compute(map, sources, c.connectivity, c.diagonal);
  b.compute(map, sources, plain);
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) {
      ASSERT_EQ(a.get(x, y), b.get(x, y));
      kx::GridPoint na(-1, -1), nb(-1, -1);
      ASSERT_EQ(a.nextStep(map, {x, y}, &na), b.nextStep(map, {x, y}, &nb));
      ASSERT_EQ(na, nb);
    }
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> pa, pb;
  for (int y = 0; y < c.height; y += 3)
    for (int x = 0; x < c.width; x += 3) {
      ASSERT_EQ(finder.search(map, sources[0], {x, y}, pa, c.connectivity, c.diagonal),
                finder.search(map, sources[0], {x, y}, pb, plain));
      ASSERT_EQ(pa, pb);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RandomMaps, GridPathOptions,
    ::testing::Values(OptionCase{1, 30, 20, 0.25, false, kx::EIGHT, 1.0f, false, MAP_COSTS, 1},
                      OptionCase{2, 30, 20, 0.35, true, kx::EIGHT, 1.41f, false, MAP_COSTS, 3},
                      OptionCase{3, 40, 25, 0.30, false, kx::EIGHT, 1.5f, false, MAP_COSTS, 2},
                      OptionCase{4, 30, 20, 0.25, true, kx::EIGHT, 1.41f, true, DIRECTIONAL, 2},
                      OptionCase{5, 30, 20, 0.25, true, kx::FOUR, 1.0f, true, DIRECTIONAL, 1},
                      OptionCase{6, 30, 20, 0.30, true, kx::EIGHT, 1.0f, false, DIRECTIONAL, 4},
                      OptionCase{7, 25, 25, 0.20, false, kx::EIGHT, 1.0f, true, FORBIDDING, 2},
                      OptionCase{8, 25, 25, 0.20, false, kx::FOUR, 1.0f, true, FORBIDDING, 1},
                      OptionCase{9, 30, 20, 0.30, true, kx::EIGHT, 0.7f, false, FORBIDDING, 3},
                      OptionCase{10, 60, 8, 0.10, false, kx::FOUR, 1.0f, false, MAP_COSTS, 5},
                      OptionCase{12, 30, 20, 0.20, false, kx::EIGHT, 1.41f, false, WIDE, 2},
                      OptionCase{13, 30, 20, 0.20, false, kx::FOUR, 1.0f, true, WIDE, 1},
                      OptionCase{11, 12, 12, 0.45, true, kx::EIGHT, 0.8f, false, MAP_COSTS, 1}));

kx::GridMap textMap(const char *text) {
  kx::GridMap map;
  EXPECT_EQ(kx::GridMap::fromText(text, kx::GridLegend::standard(), &map), 0);
  return map;
}

// The corner rule, cell by cell: a diagonal step passes when both orthogonal cells beside
// it are walkable; with one wall or two it does not (and with cutting allowed it does).
TEST(GridPathCorners, ADiagonalStepNeedsBothOrthogonalCellsOpen) {
  struct Case {
    const char *map;
    kx::GridPoint from, to;
    std::size_t cutting, not_cutting;  // path lengths, 0 for none
  };
  const Case cases[] = {
      {"..\n..\n", {0, 0}, {1, 1}, 1, 1},  // open: one step either way
      {"#.\n..\n", {0, 1}, {1, 0}, 1, 2},  // one wall: around it
      {".#\n..\n", {0, 0}, {1, 1}, 1, 2},  // the other side
      {".#\n#.\n", {0, 0}, {1, 1}, 1, 0},  // between two walls: no way at all
      {"...\n.#.\n...\n", {0, 1}, {1, 0}, 1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.map);
    const kx::GridMap map = textMap(c.map);
    for (const bool cut : {true, false}) {
      kx::PathOptions o;
      o.cut_corners = cut;
      const std::size_t want = cut ? c.cutting : c.not_cutting;
      std::vector<kx::GridPoint> path;
      kx::GridPathFinder finder;
      EXPECT_EQ(finder.search(map, c.from, c.to, path, o), want > 0);
      EXPECT_EQ(path.size(), want);
      kx::DistanceMap distances;
      distances.compute(map, {c.to}, o);
      EXPECT_EQ(distances.pathFrom(map, c.from).size(), want);
      EXPECT_EQ(distances.get(c.from), want > 0 ? static_cast<float>(want) : kFloatInf);
    }
  }
}

// A one-way corridor by a callback: steps west are forbidden, so a walk goes east only;
// the distance map toward the west end reaches nothing, toward the east end all of it.
TEST(GridPathCallbacks, ForbiddenStepsMakeOneWayCorridors) {
  const kx::GridMap map = textMap("#######\n#.....#\n#######\n");
  kx::PathOptions o;
  o.connectivity = kx::FOUR;
  o.step_cost = [](kx::GridPoint a, kx::GridPoint b) { return b.x < a.x ? 0.0f : 2.0f; };
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  EXPECT_TRUE(finder.search(map, {1, 1}, {5, 1}, path, o));
  EXPECT_EQ(path.size(), 4u);
  EXPECT_EQ(finder.getCost(), 8.0f);
  EXPECT_FALSE(finder.search(map, {5, 1}, {1, 1}, path, o));
  EXPECT_TRUE(path.empty());
  kx::DistanceMap east, west;
  east.compute(map, {{5, 1}}, o);
  west.compute(map, {{1, 1}}, o);
  EXPECT_EQ(east.get(1, 1), 8.0f);
  EXPECT_EQ(east.pathFrom(map, {1, 1}).size(), 4u);
  EXPECT_FALSE(west.isReached(2, 1));
  EXPECT_FALSE(west.pathFrom(map, {2, 1}, path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(east.getOptions().connectivity, kx::FOUR);
  EXPECT_TRUE(static_cast<bool>(east.getOptions().step_cost));
}

void expectSameDistances(const kx::GridMap &map, const kx::DistanceMap &a,
                         const kx::DistanceMap &b) {
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) ASSERT_EQ(a.get(x, y), b.get(x, y)) << x << "," << y;
}

// With a lower bound of the callback's costs given, a distance map asks the callback as
// its search goes, for the steps it reaches and each at most once. A true bound, a bound
// that some step undercuts (the search starts again on every step's cost) and costs far
// apart (the buckets grow) all give exactly the distances of a search without the bound.
TEST(GridPathCallbacks, ABoundAsksOnlyForReachedStepsAndKeepsTheDistances) {
  // Two rooms with no way between them; the source is in the left one, at the end of the
  // only dear steps (onto its column), so that every walk takes one.
  const kx::GridMap map = textMap(
      "###########\n"
      "#....#....#\n"
      "#....#....#\n"
      "#....#....#\n"
      "###########\n");
  struct BoundCase {
    const char *name;
    float bound;
    float far_cost;  // the cost of stepping onto the source's column
    bool asks_only_reached;
  };
  const BoundCase cases[] = {
      {"no bound", 0.0f, 3.0f, false},
      {"a true bound", 1.0f, 3.0f, true},
      {"a bound some step undercuts", 2.0f, 3.0f, false},
      {"costs far apart", 1.0f, 5000.0f, true},
  };
  for (const BoundCase &c : cases) {
    SCOPED_TRACE(c.name);
    for (const kx::Connectivity connectivity : {kx::FOUR, kx::EIGHT}) {
      kx::PathOptions o;
      o.connectivity = connectivity;
      o.diagonal_cost = 1.5f;
      std::map<std::pair<int, int>, int> asked;  // per step (from, to), how often
      o.step_cost = [&](kx::GridPoint a, kx::GridPoint b) {
        asked[{a.y * 100 + a.x, b.y * 100 + b.x}]++;
        return b.x == 4 ? c.far_cost : 1.0f + 0.25f * static_cast<float>(b.x % 3);
      };
      kx::PathOptions plain = o;
      o.least_step_cost = c.bound;
      kx::DistanceMap bounded, unbounded;
      bounded.compute(map, {{4, 2}}, o);
      const std::map<std::pair<int, int>, int> bounded_asks = asked;
      unbounded.compute(map, {{4, 2}}, plain);
      expectSameDistances(map, bounded, unbounded);
      EXPECT_EQ(bounded.get(3, 2), c.far_cost);
      EXPECT_GT(bounded.get(1, 1), c.far_cost);
      EXPECT_FALSE(bounded.isReached(7, 2));
      if (c.asks_only_reached) {
        for (const auto &step : bounded_asks) {
          EXPECT_EQ(step.second, 1) << "asked twice about a step";
          EXPECT_LT(step.first.first % 100, 5) << "asked about a step in the other room";
        }
      }
    }
  }
}

// The same on random maps with many sources, where the order in which cells are finished
// matters: costs a little apart, and costs of 1 beside costs of 300.
TEST(GridPathCallbacks, ABoundKeepsTheDistancesOnRandomMaps) {
  for (const unsigned seed : {3u, 17u, 40u})
    for (const float dear : {1.5f, 300.0f})
      for (const float bound : {1.0f, 1.2f}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " dear " + std::to_string(dear) + " bound " +
                     std::to_string(bound));
        const kx::GridMap map = gridtest::randomMap(40, 30, seed, 0.3);
        kx::PathOptions plain;
        plain.diagonal_cost = 1.41421356f;
        plain.step_cost = [dear](kx::GridPoint, kx::GridPoint to) {
          return (to.x * 5 + to.y * 3) % 7 == 0
                     ? dear
                     : 1.0f + 0.25f * static_cast<float>((to.x + to.y) % 3);
        };
        kx::PathOptions o = plain;
        o.least_step_cost = bound;
        std::vector<kx::GridPoint> sources;
        for (int i = 0; i < 6; i++) sources.emplace_back(3 + 6 * i, 2 + 4 * i);
        kx::DistanceMap bounded, unbounded;
        bounded.compute(map, sources, o);
        unbounded.compute(map, sources, plain);
        expectSameDistances(map, bounded, unbounded);
        bounded.makeFlee(map);
        unbounded.makeFlee(map);
        expectSameDistances(map, bounded, unbounded);
      }
}

// The callback hears only of steps the map allows: from a walkable cell onto a walkable
// one (or onto a source), between neighbours, past the corner rule.
TEST(GridPathCallbacks, AreAskedOnlyAboutStepsTheMapAllows) {
  const kx::GridMap map = gridtest::randomMap(25, 18, 21, 0.35);
  for (const bool cut : {true, false}) {
    const kx::GridPoint source(3, 3), goal(20, 14);
    kx::PathOptions o;
    o.cut_corners = cut;
    int asked = 0;
    o.step_cost = [&](kx::GridPoint a, kx::GridPoint b) {
      asked++;
      EXPECT_TRUE(map.isWalkable(a)) << a.x << "," << a.y;
      EXPECT_TRUE(map.isWalkable(b) || b == source) << b.x << "," << b.y;
      EXPECT_TRUE(std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && !(a == b));
      if (!cut && a.x != b.x && a.y != b.y) {
        EXPECT_TRUE(map.isWalkable(b.x, a.y) && map.isWalkable(a.x, b.y));
      }
      return 1.0f;
    };
    kx::DistanceMap distances;
    distances.compute(map, {source}, o);  // a source on a wall or not: the map is random
    distances.makeFlee(map);
    std::vector<kx::GridPoint> path;
    kx::GridPathFinder finder;
    finder.search(map, source, goal, path, o);
    EXPECT_GT(asked, 0);
  }
}

// The order among equally cheap ways down: north, east, south, west, then the diagonals
// from north-east clockwise.
TEST(GridPathWhole, TiesGoToTheFirstNeighbourInOrder) {
  const kx::GridMap map = textMap("...\n...\n...\n");
  kx::DistanceMap d8;
  d8.compute(map, {{0, 0}, {2, 0}});  // from the centre both are one diagonal step away
  EXPECT_EQ(d8.pathFrom(map, {1, 1}), std::vector<kx::GridPoint>{kx::GridPoint(2, 0)});
  kx::DistanceMap d4;
  d4.compute(map, {{0, 0}, {2, 2}}, kx::FOUR);  // four ways of 2 steps: north first
  EXPECT_EQ(d4.pathFrom(map, {1, 1}),
            (std::vector<kx::GridPoint>{kx::GridPoint(1, 0), kx::GridPoint(0, 0)}));
  std::vector<kx::GridPoint> path{{7, 7}};
  EXPECT_TRUE(d4.pathFrom(map, {0, 0}, path));  // on a source: reached, nothing to walk
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(d4.pathFrom(map, {3, 0}, path));                 // outside the map
  EXPECT_FALSE(kx::DistanceMap().pathFrom(map, {0, 0}, path));  // never computed
}

// ---- the path walker ----

// Walks the walker to its end, checking each step against the map at that moment; `change`
// may change the map before each step. Returns the cells stepped onto.
template <typename Change>
std::vector<kx::GridPoint> walk(kx::PathWalker &walker, const kx::GridMap &map, Change change) {
  std::vector<kx::GridPoint> cells;
  kx::GridPoint to;
  for (int guard = 0; guard < 10000; guard++) {
    change(walker.getPosition());
    const kx::GridPoint at = walker.getPosition();
    if (!walker.next(&to)) break;
    EXPECT_GT(referenceStep(map, walker.getOptions(), at, to), 0.0)
        << at.x << "," << at.y << " to " << to.x << "," << to.y;
    EXPECT_EQ(walker.getPosition(), to);
    cells.push_back(to);
  }
  return cells;
}

TEST(GridPathWalker, FollowsItsPathAndStopsOnTheGoal) {
  const kx::GridMap map = textMap("#######\n#.....#\n#.###.#\n#.....#\n#######\n");
  kx::PathWalker walker(map);
  EXPECT_TRUE(walker.setGoal({1, 1}, {5, 3}));
  const std::vector<kx::GridPoint> planned = walker.getRemainingPath();
  EXPECT_EQ(planned, kx::findGridPath(map, {1, 1}, {5, 3}));
  EXPECT_EQ(walk(walker, map, [](kx::GridPoint) {}), planned);
  EXPECT_TRUE(walker.isArrived());
  EXPECT_EQ(walker.getSearches(), 1);
  EXPECT_TRUE(walker.getRemainingPath().empty());
  kx::GridPoint to(9, 9);
  EXPECT_FALSE(walker.next(&to));  // on the goal
  EXPECT_EQ(to, kx::GridPoint(9, 9));
  EXPECT_TRUE(walker.setGoal({2, 3}, {2, 3}));
  EXPECT_TRUE(walker.isArrived());
}

// A door shuts on the way: the walker searches again from where it stands and goes round.
TEST(GridPathWalker, SearchesAgainWhenTheNextCellIsBlocked) {
  kx::GridMap map = textMap("#######\n#.....#\n#.###.#\n#.....#\n#######\n");
  kx::PathOptions o;
  o.connectivity = kx::FOUR;
  kx::PathWalker walker(map, o);
  ASSERT_TRUE(walker.setGoal({1, 2}, {5, 2}));
  const kx::GridPoint first = walker.getRemainingPath().front();  // up or down
  const kx::GridPoint door(2, first.y);                           // the cell after the first step
  const std::vector<kx::GridPoint> cells = walk(walker, map, [&](kx::GridPoint at) {
    if (at == first) map.setWall(door.x, door.y);
  });
  EXPECT_TRUE(walker.isArrived());
  EXPECT_EQ(walker.getSearches(), 2);
  EXPECT_EQ(cells.size(), 8u);  // one step, back and round the other side: 1 + 7 steps
  for (const kx::GridPoint &p : cells) EXPECT_NE(p, door);
}

// Cells held by others, through the callback: the walker waits out nothing, it goes round.
TEST(GridPathWalker, AStepTheCallbackForbidsCountsAsBlocked) {
  const kx::GridMap map = textMap("#####\n#...#\n#...#\n#...#\n#####\n");
  std::set<std::pair<int, int>> held;
  kx::PathOptions o;
  o.step_cost = [&held](kx::GridPoint, kx::GridPoint b) {
    return held.count({b.x, b.y}) ? 0.0f : 1.0f;
  };
  kx::PathWalker walker(map, o);
  ASSERT_TRUE(walker.setGoal({1, 1}, {3, 3}));
  EXPECT_EQ(walker.getRemainingPath().size(), 2u);  // through the centre
  held.insert({2, 2});
  const std::vector<kx::GridPoint> cells = walk(walker, map, [](kx::GridPoint) {});
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_EQ(walker.getSearches(), 2);
  EXPECT_TRUE(walker.isArrived());
}

// A goal walled off for good: every next() fails, after a bounded number of searches, and
// the walker stays where it is; a new goal starts a new count.
TEST(GridPathWalker, ResearchesAreBounded) {
  for (const int budget : {0, 1, 5, kx::PathWalker::DEFAULT_MAX_RESEARCHES}) {
    SCOPED_TRACE(budget);
    kx::GridMap map = textMap("#######\n#.....#\n#######\n");
    kx::PathWalker walker(map);
    if (budget != kx::PathWalker::DEFAULT_MAX_RESEARCHES) walker.setMaxResearches(budget);
    EXPECT_EQ(walker.getMaxResearches(), budget);
    ASSERT_TRUE(walker.setGoal({1, 1}, {5, 1}));
    map.setWall(3, 1);
    kx::GridPoint to;
    ASSERT_TRUE(walker.next(&to));  // (2, 1) is still open
    for (int i = 0; i < 40; i++) EXPECT_FALSE(walker.next(&to));
    EXPECT_EQ(walker.getSearches(), 1 + budget);
    EXPECT_EQ(walker.getPosition(), kx::GridPoint(2, 1));
    map.setFloor(3, 1);  // opened again, but the budget is spent
    EXPECT_FALSE(walker.next(&to));
    EXPECT_TRUE(walker.setGoal(walker.getPosition(), {5, 1}));
    EXPECT_EQ(walk(walker, map, [](kx::GridPoint) {}).size(), 3u);
  }
  kx::GridMap map = textMap("#####\n#.#.#\n#####\n");
  kx::PathWalker walker(map);
  walker.setMaxResearches(-3);
  EXPECT_EQ(walker.getMaxResearches(), 0);
  EXPECT_FALSE(walker.setGoal({1, 1}, {3, 1}));
  kx::GridPoint to;
  EXPECT_FALSE(walker.next(&to));
  EXPECT_EQ(walker.getSearches(), 1);
}

// On random maps whose cells open and close as the walker goes: every step is allowed when
// taken, and the walker stops short of its goal only when the reference says the goal cannot
// be reached from where it stands; with no change it walks a cheapest path.
TEST(GridPathWalker, RandomChangingMapsAgreeWithTheReference) {
  struct Case {
    std::uint64_t seed;
    kx::Connectivity connectivity;
    bool cut_corners;
    bool callback;
  };
  const Case cases[] = {{1, kx::EIGHT, true, false},
                        {2, kx::EIGHT, false, false},
                        {3, kx::FOUR, true, false},
                        {4, kx::EIGHT, false, true},
                        {5, kx::EIGHT, true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seed);
    kx::GridMap map = gridtest::randomMap(24, 16, c.seed, 0.22, true);
    kx::PathOptions o;
    o.connectivity = c.connectivity;
    o.cut_corners = c.cut_corners;
    if (c.callback) o.step_cost = callbackFor(DIRECTIONAL, map);
    kx::Random random(c.seed * 3 + 1);
    for (int trip = 0; trip < 12; trip++) {
      std::vector<kx::GridPoint> ends;
      while (ends.size() < 2) {
        const int y = random.range(0, 15);  // one draw at a time, the row first
        const kx::GridPoint p(random.range(0, 23), y);
        if (map.isWalkable(p)) ends.push_back(p);
      }
      kx::PathWalker walker(map, o);
      walker.setMaxResearches(1000);
      walker.setGoal(ends[0], ends[1]);
      if (trip % 2 == 0) {  // a still map: a cheapest walk
        const double cheapest = referenceWith(
            map, {ends[0]}, o, false)[static_cast<std::size_t>(ends[1].y * 24 + ends[1].x)];
        const kx::GridPoint start = walker.getPosition();
        const std::vector<kx::GridPoint> cells = walk(walker, map, [](kx::GridPoint) {});
        ASSERT_EQ(walker.isArrived(), cheapest != gridtest::kInf);
        double walked = 0;
        kx::GridPoint at = start;
        for (const kx::GridPoint &p : cells) {
          walked += referenceStep(map, o, at, p);
          at = p;
        }
        if (walker.isArrived()) {
          EXPECT_NEAR(walked, cheapest, tolerance(cheapest));
        }
        continue;
      }
      walk(walker, map, [&](kx::GridPoint at) {  // toggle a cell near the walker
        const int dy = random.range(-2, 2);
        const kx::GridPoint p(at.x + random.range(-2, 2), at.y + dy);
        if (!map.inside(p) || p == at || p == walker.getGoal()) return;
        if (map.isWalkable(p)) {
          map.setWall(p.x, p.y);
        } else {
          map.setFloor(p.x, p.y);
        }
      });
      if (!walker.isArrived()) {
        const std::vector<double> from_here = referenceWith(map, {walker.getPosition()}, o, false);
        EXPECT_EQ(from_here[static_cast<std::size_t>(walker.getGoal().y * 24 + walker.getGoal().x)],
                  gridtest::kInf)
            << "stopped at " << walker.getPosition().x << "," << walker.getPosition().y;
      }
    }
  }
}

}  // namespace
