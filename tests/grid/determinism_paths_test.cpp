// Path options the same on every platform: distance maps, whole downhill paths and A*
// with step cost callbacks and without corner cutting, and the path walker on maps that
// change under it, each hashed and compared with tests/data/grid-determinism-paths.txt
// (natively and as WebAssembly under node).
//
// KX_DETERMINISM_PRINT=1 prints the computed table to remake the kept one:
//   KX_DETERMINISM_PRINT=1 ./grid_determinism_paths_test | sed -n 's/^table //p'

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/DistanceMap.h"
#include "grid/PathWalker.h"
#include "grid/determinism_support.h"

namespace {

using determinism::expectKept;
using determinism::floorCells;
using determinism::Fnv;
using determinism::NamedMap;
using determinism::searchMaps;
using determinism::Table;

// A cost from a hash of the step, forbidding about one step in six.
float hashedCost(kx::GridPoint a, kx::GridPoint b) {
  // The casts to unsigned make the products wrap modulo 2^32, where signed overflow would be
  // undefined. Each coordinate has its own multiplier, so a step and its reverse can differ: (0,0)
  // to (1,0) costs 1.3, the way back 1.9.
  const std::uint32_t h = (static_cast<std::uint32_t>(a.x) * 73856093u) ^
                          (static_cast<std::uint32_t>(a.y) * 19349663u) ^
                          (static_cast<std::uint32_t>(b.x) * 83492791u) ^
                          (static_cast<std::uint32_t>(b.y) * 2971215073u);
  if (h % 6 == 0) return 0.0f;
  return 1.0f + static_cast<float>(h % 5) * 0.3f;
}

// The name becomes the end of the case's key, so renaming a row orphans its entry in the kept
// table.
struct Way {
  const char *name;
  kx::Connectivity connectivity;
  float diagonal;
  bool cut_corners;
  int callback;  // 0 none, 1 dearer uphill and on diagonals, 2 hashed and forbidding
};

const Way kWays[] = {{"eight no corners", kx::EIGHT, 1.0f, false, 0},
                     {"eight 1.41 no corners", kx::EIGHT, 1.41421356f, false, 0},
                     {"four uphill", kx::FOUR, 1.0f, true, 1},
                     {"eight uphill no corners", kx::EIGHT, 1.0f, false, 1},
                     {"eight hashed", kx::EIGHT, 1.0f, true, 2},
                     {"eight 1.41 hashed no corners", kx::EIGHT, 1.41421356f, false, 2}};

// With callback 1 the returned options hold a reference to the map, so the map must outlive them,
// and later changes to it show in the step costs.
kx::PathOptions optionsFor(const Way &way, const kx::GridMap &map) {
  kx::PathOptions o;
  o.connectivity = way.connectivity;
  o.diagonal_cost = way.diagonal;
  o.cut_corners = way.cut_corners;
  if (way.callback == 1) {
    o.step_cost = [&map](kx::GridPoint a, kx::GridPoint b) {
      // The climb is added before the diagonal factor: a diagonal step to a smaller y, onto a cell
      // of cost 2, costs (2 + 0.75) * 1.41421356, about 3.89.
      float c = map.getCost(b.x, b.y);
      if (b.y < a.y) c += 0.75f;
      if (a.x != b.x && a.y != b.y) c *= 1.41421356f;
      return c;
    };
    o.least_step_cost = map.getMinimumCost();
  } else if (way.callback == 2) {
    o.step_cost = hashedCost;
  }
  return o;
}

TEST(DeterminismPaths, DistanceMapsAndWholePaths) {
  Table table;
  for (const NamedMap &m : searchMaps())
    for (const Way &way : kWays) {
      const std::vector<kx::GridPoint> cells = floorCells(m.map, 8);
      if (cells.size() < 4) continue;
      const kx::PathOptions o = optionsFor(way, m.map);
      kx::DistanceMap distances;
      Fnv h;
      // Adds the present state of the distances to the running hash: each cell's exact float bits,
      // then the downhill paths from up to 40 cells. The path length goes in before its points, so
      // that neighbouring paths cannot run together.
      auto add = [&] {
        for (int y = 0; y < m.map.getHeight(); y++)
          for (int x = 0; x < m.map.getWidth(); x++) h.f32(distances.get(x, y));
        for (const kx::GridPoint &from : floorCells(m.map, 40)) {
          std::vector<kx::GridPoint> path;
          h.byte(distances.pathFrom(m.map, from, path) ? 1 : 0);
          h.i64(static_cast<long long>(path.size()));
          for (const kx::GridPoint &p : path) h.point(p);
        }
      };
      distances.compute(m.map, {cells[0]}, o);
      add();
      distances.compute(m.map, {cells[1], cells[2], cells[3]}, o);
      add();
      // Works on the three-goal distances just computed, so it has to follow that compute.
      distances.makeFlee(m.map);
      add();
      table.emplace_back("pathdistance/" + m.name + " " + way.name, h.value);
    }
  expectKept("pathdistance/", table, "grid-determinism-paths.txt");
}

TEST(DeterminismPaths, SearchesWithOptions) {
  Table table;
  for (const NamedMap &m : searchMaps())
    for (const Way &way : kWays) {
      const std::vector<kx::GridPoint> cells = floorCells(m.map, 10);
      kx::PathOptions o = optionsFor(way, m.map);
      kx::GridPathFinder finder;
      Fnv h;
      // The list copies the original bound before the body overwrites it with 0, so the second
      // pass still gets the value from optionsFor.
      for (const float bound : {0.0f, o.least_step_cost}) {
        o.least_step_cost = bound;
        for (std::size_t i = 0; i < cells.size(); i++)
          for (std::size_t j = 0; j < cells.size(); j += 3) {
            std::vector<kx::GridPoint> path;
            h.byte(finder.search(m.map, cells[i], cells[j], path, o) ? 1 : 0);
            h.f32(finder.getCost());
            h.i64(static_cast<long long>(path.size()));
            for (const kx::GridPoint &p : path) h.point(p);
          }
      }
      table.emplace_back("pathsearch/" + m.name + " " + way.name, h.value);
    }
  expectKept("pathsearch/", table, "grid-determinism-paths.txt");
}

// Walkers between spread cells while walls come and go near them (one step in four),
// drawn from one stream.
TEST(DeterminismPaths, WalkersOnChangingMaps) {
  Table table;
  for (const NamedMap &named : searchMaps())
    for (const Way &way : kWays) {
      // A copy, because the walls change below and the next way has to start from the unchanged
      // map.
      kx::GridMap map = named.map;
      const std::vector<kx::GridPoint> cells = floorCells(map, 6);
      if (cells.size() < 2) continue;
      // Built from the copy, so that the uphill callback reads the costs of the map being changed.
      const kx::PathOptions o = optionsFor(way, map);
      kx::Random random(static_cast<std::uint64_t>(map.getWidth() * 1000 + map.getHeight()));
      Fnv h;
      // The map is not restored between walkers: each one starts among the walls its forerunners
      // left.
      for (std::size_t i = 0; i + 1 < cells.size(); i++) {
        kx::PathWalker walker(map, o);
        walker.setMaxResearches(8);
        h.byte(walker.setGoal(cells[i], cells[i + 1]) ? 1 : 0);
        kx::GridPoint to;
        for (int step = 0; step < 400; step++) {
          const bool toggle = random.chance(0.25);  // one draw at a time
          const int dx = random.range(-3, 3);
          const int dy = random.range(-3, 3);
          const kx::GridPoint p(walker.getPosition().x + dx, walker.getPosition().y + dy);
          // The walker's own cell and its goal are left alone, and the inside test comes before
          // the map is read or written at p.
          if (toggle && map.inside(p) && p != walker.getPosition() && p != walker.getGoal()) {
            if (map.isWalkable(p)) {
              map.setWall(p.x, p.y);
            } else {
              map.setFloor(p.x, p.y);
            }
          }
          if (!walker.next(&to)) break;
          h.point(to);
        }
        // The loop ends on arrival, on a failed step or after 400 steps; this byte tells arrival
        // from the rest.
        h.byte(walker.isArrived() ? 1 : 0);
        h.i64(walker.getSearches());
        h.point(walker.getPosition());
      }
      h.map(map);
      table.emplace_back("pathwalk/" + named.name + " " + way.name, h.value);
    }
  expectKept("pathwalk/", table, "grid-determinism-paths.txt");
}

}  // namespace
