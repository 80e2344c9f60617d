// The grid subsystem side by side with libtcod (its C API, when the library is present)
// on the same maps: "open" is a floor with a wall border, "cave" a generated cave.
//   BM_Fov{Kx,Tcod}/<map>/<size>         symmetric shadowcasting from the middle, no radius;
//                                        "differ" counts the cells where the two disagree
//   BM_Dijkstra{Kx,Tcod}/<map>/<size>    a distance map from one source, diagonal cost 1
//   BM_DijkstraDiag{Kx,Tcod}/cave/200    the same with diagonal cost 1.41 (the general search)
//   BM_DijkstraMany/cave/200             from 20 sources (libtcod's C API has one source)
//   BM_AStar{Kx,Tcod}/<map>/200          a path between opposite corners, diagonal cost 1.41
//   BM_Generate{Rooms,Caves,Drunkard}    each generator on 200 x 200
// Sizes: 80 means 80 x 50, 200 means 200 x 200.

#include <benchmark/benchmark.h>

#include <vector>

#include "grid/DistanceMap.h"
#include "grid/FieldOfView.h"
#include "grid/MapGenerator.h"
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
using gridbench::countFovAgainstTcod;
using gridbench::tcodMap;
#endif

// The two arguments are the map kind and its size, as in Args({CAVE, 200}), and they arrive as
// range(0) and range(1). The map, the origin and the FieldOfView are made before the loop, so only
// compute is timed, and one object takes the result of each pass.
void BM_FovKx(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const kx::GridPoint origin = middle(map);
  kx::FieldOfView fov;
  for (auto _ : state) {
    fov.compute(map, origin);
    // Reading a cell gives the result a use, which keeps the compiler from dropping the
    // computation as dead code.
    benchmark::DoNotOptimize(fov.isVisible(0, 0));
  }
  // Counted after the loop, outside the timing. Each pass has the same map and origin, so the last
  // result stands for them all.
  int lit = 0;
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) lit += fov.isVisible(x, y) ? 1 : 0;
  state.counters["lit"] = lit;
  setLabel(state);
}

// With a diagonal cost of 1 a diagonal step costs as much as a straight one: on open floor, a cell
// 3 across and 2 down from the source is at distance 3.
void BM_DijkstraKx(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<kx::GridPoint> sources{middle(map)};
  kx::DistanceMap distances;
  for (auto _ : state) {
    distances.compute(map, sources, kx::EIGHT, 1.0f);
    benchmark::DoNotOptimize(distances.get(1, 1));
  }
  setLabel(state);
}

// Differs from BM_DijkstraKx only in the diagonal cost, so on the same map the gap between the two
// times is the price of unequal steps. A cell 3 across and 2 down over open floor is now at 2 *
// 1.41 + 1 = 3.82.
void BM_DijkstraDiagKx(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<kx::GridPoint> sources{middle(map)};
  kx::DistanceMap distances;
  for (auto _ : state) {
    distances.compute(map, sources, kx::EIGHT, 1.41f);
    benchmark::DoNotOptimize(distances.get(1, 1));
  }
  setLabel(state);
}

void BM_DijkstraMany(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<kx::GridPoint> sources;
  // The fixed seed gives the same draws on each run, so timings from different runs are for the
  // same sources.
  kx::Random random(5);
  for (int i = 0; i < 20; i++) {
    // One draw at a time, the row first (the order g++ took when both were arguments).
    const int y = random.range(0, map.getHeight() - 1);
    const int x = random.range(0, map.getWidth() - 1);
    // Two draws may end on the same cell; nothing here filters duplicates, so there can be fewer
    // than 20 distinct sources.
    sources.push_back(floorNear(map, x, y));
  }
  kx::DistanceMap distances;
  for (auto _ : state) {
    distances.compute(map, sources, kx::EIGHT, 1.0f);
    benchmark::DoNotOptimize(distances.get(1, 1));
  }
  setLabel(state);
}

// The end points are asked for one cell in from the corners, because the outermost cells of the
// open map are wall: at size 200 that means (1, 1) and (198, 198).
void BM_AStarKx(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const kx::GridPoint from = floorNear(map, 1, 1);
  const kx::GridPoint to = floorNear(map, map.getWidth() - 2, map.getHeight() - 2);
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  for (auto _ : state) {
    finder.search(map, from, to, path, kx::EIGHT, 1.41f);
    benchmark::DoNotOptimize(path.data());
  }
  // Taken from the last search, for comparison with the counter of the same name in BM_AStarTcod.
  state.counters["steps"] = static_cast<double>(path.size());
  setLabel(state);
}

// The seed goes up by one each pass, so the time is an average over the different maps of seeds 1,
// 2, 3 and so on, not the cost of one layout. Seeding the generator and destroying the map fall
// inside the timing too.
template <kx::GridMap (*Make)(int, int, kx::Random &, const void *)>
void generate(benchmark::State &state) {
  std::uint64_t seed = 1;
  for (auto _ : state) {
    kx::Random random(seed++);
    const kx::GridMap map = Make(200, 200, random, nullptr);
    benchmark::DoNotOptimize(map.isWalkable(1, 1));
  }
}
// Adapts the generator to the exact signature that Make requires; the last parameter is ignored,
// and generate passes null for it.
kx::GridMap rooms(int w, int h, kx::Random &r, const void *) {
  return kx::generateRooms(w, h, r);
}
kx::GridMap caves(int w, int h, kx::Random &r, const void *) {
  return kx::generateCaves(w, h, r);
}
kx::GridMap drunk(int w, int h, kx::Random &r, const void *) {
  return kx::generateDrunkard(w, h, r);
}
void BM_GenerateRooms(benchmark::State &state) {
  generate<rooms>(state);
}
void BM_GenerateCaves(benchmark::State &state) {
  generate<caves>(state);
}
void BM_GenerateDrunkard(benchmark::State &state) {
  generate<drunk>(state);
}

#ifdef KX_HAVE_LIBTCOD
void BM_FovTcod(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const kx::GridPoint origin = middle(map);
  TCOD_Map *p_map = tcodMap(map);
  for (auto _ : state) {
    // Radius 0 means no limit, and the true asks for walls to be lit as well as floor.
    TCOD_map_compute_fov(p_map, origin.x, origin.y, 0, true, FOV_SYMMETRIC_SHADOWCAST);
    benchmark::DoNotOptimize(TCOD_map_is_in_fov(p_map, 0, 0));
  }
  // The cells lit, and those where the two disagree.
  kx::FieldOfView fov;
  fov.compute(map, origin);
  // Must run before the map is deleted, since libtcod keeps the field of view of the last pass
  // inside the map itself.
  countFovAgainstTcod(state, p_map, fov, map);
  TCOD_map_delete(p_map);
  setLabel(state);
}

// The map and the dijkstra object are built once, outside the timing. The object keeps a pointer
// to the map, so it has to be deleted first.
void dijkstraTcod(benchmark::State &state, float diagonal) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const kx::GridPoint source = middle(map);
  TCOD_Map *p_map = tcodMap(map);
  TCOD_dijkstra_t dijkstra = TCOD_dijkstra_new(p_map, diagonal);
  for (auto _ : state) {
    TCOD_dijkstra_compute(dijkstra, source.x, source.y);
    benchmark::DoNotOptimize(TCOD_dijkstra_get_distance(dijkstra, 1, 1));
  }
  TCOD_dijkstra_delete(dijkstra);
  TCOD_map_delete(p_map);
  setLabel(state);
}
void BM_DijkstraTcod(benchmark::State &state) {
  dijkstraTcod(state, 1.0f);
}
void BM_DijkstraDiagTcod(benchmark::State &state) {
  dijkstraTcod(state, 1.41f);
}

void BM_AStarTcod(benchmark::State &state) {
  const kx::GridMap map =
      makeMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const kx::GridPoint from = floorNear(map, 1, 1);
  const kx::GridPoint to = floorNear(map, map.getWidth() - 2, map.getHeight() - 2);
  TCOD_Map *p_map = tcodMap(map);
  TCOD_path_t path = TCOD_path_new_using_map(p_map, 1.41f);
  for (auto _ : state) {
    TCOD_path_compute(path, from.x, from.y, to.x, to.y);
    benchmark::DoNotOptimize(TCOD_path_size(path));
  }
  // Read before the path is deleted; it is 0 if the last search found no way through.
  state.counters["steps"] = static_cast<double>(TCOD_path_size(path));
  TCOD_path_delete(path);
  TCOD_map_delete(p_map);
  setLabel(state);
}
#endif

BENCHMARK(BM_FovKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraKx)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraDiagKx)->Args({CAVE, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraMany)->Args({CAVE, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStarKx)->Args({OPEN, 200})->Args({CAVE, 200})->Unit(benchmark::kMicrosecond);
#ifdef KX_HAVE_LIBTCOD
BENCHMARK(BM_FovTcod)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraTcod)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DijkstraDiagTcod)->Args({CAVE, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStarTcod)->Args({OPEN, 200})->Args({CAVE, 200})->Unit(benchmark::kMicrosecond);
#endif
// No arguments here: generate fixes the size itself and never reads state.range.
BENCHMARK(BM_GenerateRooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateCaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateDrunkard)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to the program's main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
