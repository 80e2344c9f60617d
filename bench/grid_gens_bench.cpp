// The generators' speed on maps of 80 x 24 and 200 x 200: the rooms generator alone and
// with its rooms and doors (the layout's extra cost is finding the doors), the digger and
// the maze. No peer is measured: libtcod's generators are not the same things.
//   BM_Rooms / BM_RoomsLayout / BM_Digger / BM_Maze   (width, height)

#include <benchmark/benchmark.h>

#include <cstdint>

#include "grid/MapGenerator.h"

namespace {

template <typename Make>
void run(benchmark::State &state, Make make) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::uint64_t seed = 1;
  for (auto _ : state) {
    kx::Random random(seed++);
    benchmark::DoNotOptimize(make(w, h, random));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w) * h);
}

void BM_Rooms(benchmark::State &state) {
  run(state, [](int w, int h, kx::Random &r) { return kx::generateRooms(w, h, r); });
}
void BM_RoomsLayout(benchmark::State &state) {
  run(state, [](int w, int h, kx::Random &r) { return kx::generateRoomsLayout(w, h, r); });
}
void BM_Digger(benchmark::State &state) {
  run(state, [](int w, int h, kx::Random &r) { return kx::generateDiggerLayout(w, h, r); });
}
void BM_Maze(benchmark::State &state) {
  run(state, [](int w, int h, kx::Random &r) { return kx::generateMaze(w, h, r); });
}

}  // namespace

BENCHMARK(BM_Rooms)->Args({80, 24})->Args({200, 200});
BENCHMARK(BM_RoomsLayout)->Args({80, 24})->Args({200, 200});
BENCHMARK(BM_Digger)->Args({80, 24})->Args({200, 200});
BENCHMARK(BM_Maze)->Args({80, 24})->Args({200, 200});

BENCHMARK_MAIN();
