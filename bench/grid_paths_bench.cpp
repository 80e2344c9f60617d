// Paths with step cost callbacks and whole paths from distance maps, side by side with
// libtcod (its C API, when the library is present) on the same maps: "open" is a floor with
// a wall border, "cave" a generated cave; 80 means 80 x 50, 200 means 200 x 200.
//   BM_AStarCallback{Kx,Tcod}/<map>/<size>     a path between opposite corners, every step
//                                              costed by a callback of (from, to); "cost"
//                                              is the path's cost by that callback
//   BM_DijkstraCallback{Kx,Tcod}/<map>/<size>  a distance map from the middle, costed by
//                                              the same callback
//   BM_DijkstraPath{Kx,Tcod}/<map>/<size>      whole paths to the middle from 64 cells over
//                                              one distance map (diagonal cost 1.41);
//                                              "steps" counts their cells
//   BM_AStarNoCornersKx/<map>/<size>           the plain search without corner cutting
//                                              (libtcod has no such option)
//   BM_WalkKx/<map>/<size>                     a path walker across the map while a door
//                                              shuts in front of it every 20 steps

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "grid/DistanceMap.h"
#include "grid/MapGenerator.h"
#include "grid/PathWalker.h"
#include "grid_maps.h"

#ifdef KX_HAVE_LIBTCOD
#include <libtcod/fov.h>
#include <libtcod/path.h>
#endif

namespace {

using gridbench::CAVE;
using gridbench::floorNear;
using gridbench::makeMap;
using gridbench::mapArgs;
using gridbench::middle;
using gridbench::OPEN;
using gridbench::setLabel;
#ifdef KX_HAVE_LIBTCOD
using gridbench::tcodMap;
#endif

kx::GridMap makeMap(const benchmark::State &state) {
  return makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// Cells spread over the map, the same for both libraries.
std::vector<kx::GridPoint> spreadCells(const kx::GridMap &map, int count) {
  std::vector<kx::GridPoint> cells;
  kx::Random random(77);
  for (int i = 0; i < count; i++) {
    const int y = random.range(0, map.getHeight() - 1);  // one draw at a time
    cells.push_back(floorNear(map, random.range(0, map.getWidth() - 1), y));
  }
  return cells;
}

const float kDiagonal = 1.41f;

// The cost of a step onto a walkable cell, from a pattern of the cell, dearer westward: 0
// (forbidden) onto walls. Both libraries multiply it by the diagonal cost on diagonals.
float patternCost(const kx::GridMap &map, int from_x, int to_x, int to_y) {
  if (!map.isWalkable(to_x, to_y)) return 0.0f;
  float cost = 1.0f + static_cast<float>((to_x * 7 + to_y * 13) % 4) * 0.25f;
  if (to_x < from_x) cost += 0.5f;
  return cost;
}

kx::PathOptions callbackOptions(const kx::GridMap &map) {
  kx::PathOptions o;
  o.diagonal_cost = kDiagonal;
  o.step_cost = [&map](kx::GridPoint from, kx::GridPoint to) {
    return patternCost(map, from.x, to.x, to.y);
  };
  o.least_step_cost = 1.0f;
  return o;
}

// The cost of a path by the callback of `options`.
double pathCost(const kx::PathOptions &options, kx::GridPoint from,
                const std::vector<kx::GridPoint> &path) {
  double cost = 0;
  for (const kx::GridPoint &p : path) {
    const float step = options.step_cost(from, p);
    cost += from.x != p.x && from.y != p.y ? step * options.diagonal_cost : step;
    from = p;
  }
  return cost;
}

void BM_AStarCallbackKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(state);
  const kx::GridPoint from = floorNear(map, 1, 1);
  const kx::GridPoint to = floorNear(map, map.getWidth() - 2, map.getHeight() - 2);
  const kx::PathOptions options = callbackOptions(map);
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  for (auto _ : state) {
    finder.search(map, from, to, path, options);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["steps"] = static_cast<double>(path.size());
  state.counters["cost"] = pathCost(options, from, path);
  setLabel(state);
}

void BM_DijkstraCallbackKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(state);
  const std::vector<kx::GridPoint> sources{middle(map)};
  const kx::PathOptions options = callbackOptions(map);
  kx::DistanceMap distances;
  for (auto _ : state) {
    distances.compute(map, sources, options);
    benchmark::DoNotOptimize(distances.get(1, 1));
  }
  setLabel(state);
}

void BM_DijkstraPathKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(state);
  kx::DistanceMap distances;
  distances.compute(map, {middle(map)}, kx::EIGHT, kDiagonal);
  const std::vector<kx::GridPoint> starts = spreadCells(map, 64);
  std::vector<kx::GridPoint> path;
  std::size_t steps = 0;
  for (auto _ : state) {
    steps = 0;
    for (const kx::GridPoint &start : starts) {
      distances.pathFrom(map, start, path);
      steps += path.size();
    }
    benchmark::DoNotOptimize(steps);
  }
  state.counters["steps"] = static_cast<double>(steps);
  setLabel(state);
}

void BM_AStarNoCornersKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(state);
  const kx::GridPoint from = floorNear(map, 1, 1);
  const kx::GridPoint to = floorNear(map, map.getWidth() - 2, map.getHeight() - 2);
  kx::PathOptions options;
  options.diagonal_cost = kDiagonal;
  options.cut_corners = false;
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  for (auto _ : state) {
    finder.search(map, from, to, path, options);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["steps"] = static_cast<double>(path.size());
  setLabel(state);
}

void BM_WalkKx(benchmark::State &state) {
  const kx::GridMap start_map = makeMap(state);
  const kx::GridPoint from = floorNear(start_map, 1, 1);
  const kx::GridPoint to =
      floorNear(start_map, start_map.getWidth() - 2, start_map.getHeight() - 2);
  int searches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kx::GridMap map = start_map;
    state.ResumeTiming();
    kx::PathWalker walker(map);
    walker.setMaxResearches(1000);
    walker.setGoal(from, to);
    kx::GridPoint next;
    for (int step = 1; step < 100000; step++) {
      if (step % 20 == 0) {  // shut the cell ahead
        const std::vector<kx::GridPoint> ahead = walker.getRemainingPath();
        if (ahead.size() > 1) map.setWall(ahead.front().x, ahead.front().y);
      }
      if (!walker.next(&next)) break;
    }
    searches = walker.getSearches();
    benchmark::DoNotOptimize(next);
  }
  state.counters["searches"] = searches;
  setLabel(state);
}

#ifdef KX_HAVE_LIBTCOD
float tcodCost(int from_x, int, int to_x, int to_y, void *user_data) {
  return patternCost(*static_cast<const kx::GridMap *>(user_data), from_x, to_x, to_y);
}

// The cells of libtcod's last path, from the start on.
std::vector<kx::GridPoint> tcodPath(TCOD_path_t path) {
  std::vector<kx::GridPoint> cells;
  for (int i = 0; i < TCOD_path_size(path); i++) {
    int x = 0, y = 0;
    TCOD_path_get(path, i, &x, &y);
    cells.emplace_back(x, y);
  }
  return cells;
}

void BM_AStarCallbackTcod(benchmark::State &state) {
  kx::GridMap map = makeMap(state);
  const kx::GridPoint from = floorNear(map, 1, 1);
  const kx::GridPoint to = floorNear(map, map.getWidth() - 2, map.getHeight() - 2);
  TCOD_path_t path =
      TCOD_path_new_using_function(map.getWidth(), map.getHeight(), tcodCost, &map, kDiagonal);
  for (auto _ : state) {
    TCOD_path_compute(path, from.x, from.y, to.x, to.y);
    benchmark::DoNotOptimize(TCOD_path_size(path));
  }
  state.counters["steps"] = static_cast<double>(TCOD_path_size(path));
  state.counters["cost"] = pathCost(callbackOptions(map), from, tcodPath(path));
  TCOD_path_delete(path);
  setLabel(state);
}

void BM_DijkstraCallbackTcod(benchmark::State &state) {
  kx::GridMap map = makeMap(state);
  const kx::GridPoint source = middle(map);
  TCOD_dijkstra_t dijkstra =
      TCOD_dijkstra_new_using_function(map.getWidth(), map.getHeight(), tcodCost, &map, kDiagonal);
  for (auto _ : state) {
    TCOD_dijkstra_compute(dijkstra, source.x, source.y);
    benchmark::DoNotOptimize(TCOD_dijkstra_get_distance(dijkstra, 1, 1));
  }
  TCOD_dijkstra_delete(dijkstra);
  setLabel(state);
}

void BM_DijkstraPathTcod(benchmark::State &state) {
  const kx::GridMap map = makeMap(state);
  TCOD_Map *p_map = tcodMap(map);
  TCOD_dijkstra_t dijkstra = TCOD_dijkstra_new(p_map, kDiagonal);
  const kx::GridPoint source = middle(map);
  TCOD_dijkstra_compute(dijkstra, source.x, source.y);
  const std::vector<kx::GridPoint> starts = spreadCells(map, 64);
  std::size_t steps = 0;
  for (auto _ : state) {
    steps = 0;
    for (const kx::GridPoint &start : starts) {
      TCOD_dijkstra_path_set(dijkstra, start.x, start.y);
      steps += static_cast<std::size_t>(TCOD_dijkstra_size(dijkstra));
    }
    benchmark::DoNotOptimize(steps);
  }
  state.counters["steps"] = static_cast<double>(steps);
  TCOD_dijkstra_delete(dijkstra);
  TCOD_map_delete(p_map);
  setLabel(state);
}
#endif

BENCHMARK(BM_AStarCallbackKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraCallbackKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraPathKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
#ifdef KX_HAVE_LIBTCOD
BENCHMARK(BM_AStarCallbackTcod)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraCallbackTcod)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraPathTcod)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_AStarNoCornersKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
