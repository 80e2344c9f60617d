// Random test maps and plain reference searches for the grid tests.
#pragma once

#include <algorithm>
#include <limits>
#include <queue>
#include <vector>

#include "grid/GridMap.h"
#include "grid/Random.h"

namespace gridtest {

// A map of the given size whose cells are walls with the given chance, floor otherwise;
// with `costs`, floor costs 1 to 4.
inline kx::GridMap randomMap(int w, int h, std::uint64_t seed, double walls, bool costs = false) {
  kx::Random random(seed);
  kx::GridMap map(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (random.chance(walls)) continue;
      map.setFloor(x, y);
      if (costs) map.setCost(x, y, static_cast<float>(random.range(1, 4)));
    }
  return map;
}

const int kStepX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
const int kStepY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
const double kInf = std::numeric_limits<double>::infinity();

// The plainest Dijkstra there is: pick the cheapest open cell by scanning them all. The
// cost of a walk from the sources outward, or with `toward`, of the walk from each cell to
// the nearest source (steps onto cells nearer the sources pay).
inline std::vector<double> referenceDistances(const kx::GridMap &map,
                                              const std::vector<kx::GridPoint> &sources,
                                              int directions, double diagonal,
                                              bool toward = false) {
  const int w = map.getWidth(), n = w * map.getHeight();
  std::vector<double> dist(static_cast<std::size_t>(n), kInf);
  std::vector<bool> done(static_cast<std::size_t>(n), false);
  for (const kx::GridPoint &s : sources) dist[static_cast<std::size_t>(s.y * w + s.x)] = 0;
  for (;;) {
    int best = -1;
    for (int i = 0; i < n; i++)
      if (!done[static_cast<std::size_t>(i)] && dist[static_cast<std::size_t>(i)] < kInf &&
          (best < 0 || dist[static_cast<std::size_t>(i)] < dist[static_cast<std::size_t>(best)]))
        best = i;
    if (best < 0) break;
    done[static_cast<std::size_t>(best)] = true;
    for (int d = 0; d < directions; d++) {
      const int x = best % w + kStepX[d], y = best / w + kStepY[d];
      if (!map.isWalkable(x, y)) continue;
      const int paid_x = toward ? best % w : x, paid_y = toward ? best / w : y;
      const double step = map.getCost(paid_x, paid_y) * (d < 4 ? 1.0 : diagonal);
      double &v = dist[static_cast<std::size_t>(y * w + x)];
      v = std::min(v, dist[static_cast<std::size_t>(best)] + step);
    }
  }
  return dist;
}

// Breadth-first steps from the sources.
inline std::vector<int> referenceSteps(const kx::GridMap &map,
                                       const std::vector<kx::GridPoint> &sources, int directions) {
  const int w = map.getWidth();
  std::vector<int> steps(static_cast<std::size_t>(w * map.getHeight()), -1);
  std::queue<kx::GridPoint> queue;
  for (const kx::GridPoint &s : sources) {
    steps[static_cast<std::size_t>(s.y * w + s.x)] = 0;
    queue.push(s);
  }
  while (!queue.empty()) {
    const kx::GridPoint p = queue.front();
    queue.pop();
    for (int d = 0; d < directions; d++) {
      const kx::GridPoint n(p.x + kStepX[d], p.y + kStepY[d]);
      if (!map.isWalkable(n) || steps[static_cast<std::size_t>(n.y * w + n.x)] >= 0) continue;
      steps[static_cast<std::size_t>(n.y * w + n.x)] =
          steps[static_cast<std::size_t>(p.y * w + p.x)] + 1;
      queue.push(n);
    }
  }
  return steps;
}

}  // namespace gridtest
