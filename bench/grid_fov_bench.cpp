// Field of view options beside libtcod's field-of-view algorithms (its C API, when the
// library is present), on the same maps from the same cell:
//   BM_FovKx/<algorithm>/<map>/<size>/radius <r>     kx::FieldOfView with FovOptions
//   BM_FovTcod/<algorithm>/<map>/<size>/radius <r>   the libtcod algorithm it is set beside:
//     symmetric  - FOV_SYMMETRIC_SHADOWCAST
//     recursive  - FOV_SHADOW (recursive shadowcasting), and FOV_BASIC as "basic"
//     permissive - FOV_PERMISSIVE_8
// Walls are lit. With a radius, Kestrix takes libtcod's edge for that algorithm (without
// the edge beside FOV_SYMMETRIC_SHADOWCAST, with it beside the others), so that both see
// the same circle; "differ" counts the cells where the two disagree (the algorithms are
// not the same, only their kind). Maps: "open" is a floor with a wall border, "cave" a
// generated cave, "rooms" generated rooms; 80 means 80 x 50, 200 means 200 x 200.

#include <benchmark/benchmark.h>

#include <string>

#include "grid/FieldOfView.h"
#include "grid/MapGenerator.h"
#include "grid_maps.h"

#ifdef KX_HAVE_LIBTCOD
#include <libtcod/fov.h>
#endif

namespace {

using gridbench::CAVE;
using gridbench::makeMap;
using gridbench::middle;
using gridbench::OPEN;
using gridbench::ROOMS;
#ifdef KX_HAVE_LIBTCOD
using gridbench::countFovAgainstTcod;
#endif

// Benchmark algorithm numbers: the three of Kestrix, and libtcod's basic beside recursive.
enum Algorithm { SYMMETRIC = 0, RECURSIVE = 1, PERMISSIVE = 2, BASIC = 3 };
const char *const kAlgorithmNames[] = {"symmetric", "recursive", "permissive", "basic"};
const char *const kMapNames[] = {"open", "cave", "rooms"};

struct Case {
  int algorithm, kind, side, radius;
  explicit Case(const benchmark::State &state)
      : algorithm(static_cast<int>(state.range(0))),
        kind(static_cast<int>(state.range(1))),
        side(static_cast<int>(state.range(2))),
        radius(static_cast<int>(state.range(3))) {}
  std::string label() const {
    return std::string(kAlgorithmNames[algorithm]) + "/" + kMapNames[kind] + "/" +
           std::to_string(side) + "/radius " + std::to_string(radius);
  }
  kx::FovOptions options() const {
    kx::FovOptions options;
    options.algorithm = algorithm == SYMMETRIC    ? kx::FovAlgorithm::SYMMETRIC
                        : algorithm == PERMISSIVE ? kx::FovAlgorithm::PERMISSIVE
                                                  : kx::FovAlgorithm::RECURSIVE;
    options.radius_edge = algorithm != SYMMETRIC;
    return options;
  }
};

void BM_FovKx(benchmark::State &state) {
  const Case c(state);
  const kx::GridMap map = makeMap(c.kind, c.side);
  const kx::GridPoint origin = middle(map);
  const kx::FovOptions options = c.options();
  kx::FieldOfView fov;
  for (auto _ : state) {
    fov.compute(map, origin, c.radius, options);
    benchmark::DoNotOptimize(fov.isVisible(0, 0));
  }
  int lit = 0;
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) lit += fov.isVisible(x, y) ? 1 : 0;
  state.counters["lit"] = lit;
  state.SetLabel(c.label());
}

#ifdef KX_HAVE_LIBTCOD
void BM_FovTcod(benchmark::State &state) {
  const Case c(state);
  const kx::GridMap map = makeMap(c.kind, c.side);
  const kx::GridPoint origin = middle(map);
  TCOD_Map *p_map = TCOD_map_new(map.getWidth(), map.getHeight());
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++)
      TCOD_map_set_properties(p_map, x, y, map.isTransparent(x, y), map.isWalkable(x, y));
  const TCOD_fov_algorithm_t algorithm = c.algorithm == SYMMETRIC   ? FOV_SYMMETRIC_SHADOWCAST
                                         : c.algorithm == RECURSIVE ? FOV_SHADOW
                                         : c.algorithm == BASIC     ? FOV_BASIC
                                                                    : FOV_PERMISSIVE_8;
  for (auto _ : state) {
    TCOD_map_compute_fov(p_map, origin.x, origin.y, c.radius, true, algorithm);
    benchmark::DoNotOptimize(TCOD_map_is_in_fov(p_map, 0, 0));
  }
  kx::FieldOfView fov;
  fov.compute(map, origin, c.radius, c.options());
  countFovAgainstTcod(state, p_map, fov, map);
  TCOD_map_delete(p_map);
  state.SetLabel(c.label());
}
#endif

void cases(benchmark::internal::Benchmark *b, bool with_basic) {
  for (int algorithm : {SYMMETRIC, RECURSIVE, PERMISSIVE, BASIC}) {
    if (algorithm == BASIC && !with_basic) continue;
    for (int kind : {OPEN, CAVE, ROOMS})
      for (int side : {80, 200})
        for (int radius : {0, 10}) b->Args({algorithm, kind, side, radius});
  }
}

}  // namespace

BENCHMARK(BM_FovKx)
    ->Apply([](benchmark::internal::Benchmark *b) { cases(b, false); })
    ->Unit(benchmark::kMicrosecond);
#ifdef KX_HAVE_LIBTCOD
BENCHMARK(BM_FovTcod)
    ->Apply([](benchmark::internal::Benchmark *b) { cases(b, true); })
    ->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
