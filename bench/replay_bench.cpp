// A headless, fast replay of a minute of Skyraid (tests/data/replay/skyraid-game.replay,
// 1902 steps of 33 ms: 62.8 s of game time) by the real program, against real time.
// "speedup" is game time over wall time; the target is 50 or more.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

const double GAME_SECONDS = 1902 * 0.033;

void BM_FastHeadlessReplayOfAMinute(benchmark::State &state) {
  const std::string command = "cd '" + std::string(KX_GAME_DIR) +
                              "' && KESTRIX_LOG=/dev/null ALSOFT_DRIVERS=null ./skyraid "
                              "--headless --fast --replay '" +
                              std::string(KX_SOURCE_DIR) +
                              "/tests/data/replay/skyraid-game.replay' >/dev/null";
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
      state.SkipWithError("the replay failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    wall += seconds;
  }
  state.counters["speedup"] = GAME_SECONDS * static_cast<double>(state.iterations()) / wall;
}

BENCHMARK(BM_FastHeadlessReplayOfAMinute)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
