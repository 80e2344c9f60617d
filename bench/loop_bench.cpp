// The game loop's own timing: 300 frames of 33 ms in a headless engine.
// Reports the mean frame period, its spread, and the number of overrun warnings.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/internal/Platform.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

const int FRAMES = 300;

// Time stamps every step event and ends the loop after the last frame.
class FrameTimer : public kx::Object {
 public:
  // The vector is borrowed, not copied, so it must outlive the object: the benchmark declares it
  // before the run and reads it after shut-down.
  explicit FrameTimer(std::vector<std::int64_t> *stamps_in) : p_stamps(stamps_in) {
    setType("FrameTimer");
    registerInterest(kx::STEP_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::STEP_EVENT) return 0;
    p_stamps->push_back(kx::platform::monotonicMicroseconds());
    // The test is >= rather than ==, so a step count that jumps past FRAMES still ends the loop.
    if (static_cast<const kx::EventStep *>(p_e)->getStepCount() >= FRAMES) {
      kx::GameManager::getInstance().setGameOver(true);
      kx::WorldManager::getInstance().markForDelete(this);
    }
    return 1;
  }

 private:
  std::vector<std::int64_t> *p_stamps;
};

void BM_GameLoopFramePeriod(benchmark::State &state) {
  // A writable array, because mkdtemp replaces the X's in place.
  char dir_template[] = "/tmp/kestrix-loop-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  if (chdir(dir.c_str()) != 0) state.SkipWithError("chdir");
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // startUp runs.
  std::ofstream(dir + "/kx-config.txt") << "headless:true,frame_time:33,networking:false,";
  setenv("KESTRIX_LOG", (dir + "/loop.log").c_str(), 1);

  for (auto _ : state) {
    kx::Config::getInstance().reset();
    if (kx::GameManager::getInstance().startUp() != 0) {
      state.SkipWithError("engine did not start");
      break;
    }
    std::vector<std::int64_t> stamps;
    // No pointer is kept here: the timer marks itself for deletion at its last frame.
    new FrameTimer(&stamps);
    kx::GameManager::getInstance().run();
    kx::GameManager::getInstance().shutDown();

    double sum = 0, sum_sq = 0;
    // Periods lie between stamps, so 300 stamps give 299.
    const int periods = static_cast<int>(stamps.size()) - 1;
    for (int i = 1; i <= periods; i++) {
      const double ms = static_cast<double>(stamps[i] - stamps[i - 1]) / 1000.0;
      sum += ms;
      sum_sq += ms * ms;
    }
    const double mean = sum / periods;
    // Mean of the squares minus square of the mean: periods of 32 and 34 ms give 1090 - 1089 = 1,
    // a spread of 1 ms. Rounding can push a tiny variance below zero, hence the clamp before the
    // root.
    const double spread = std::sqrt(std::max(0.0, sum_sq / periods - mean * mean));

    std::ifstream log(dir + "/loop.log");
    std::string line;
    int overruns = 0;
    while (std::getline(log, line)) overruns += line.find("Can't keep up!") != std::string::npos;

    // SetIterationTime takes seconds and sum is in milliseconds; start-up and shut-down stay out
    // of the reported time.
    state.SetIterationTime(sum / 1000.0);
    state.counters["frames"] = periods;
    state.counters["mean_ms"] = mean;
    state.counters["stddev_ms"] = spread;
    state.counters["overruns"] = overruns;
    std::printf(
        "frame-period mean=%.3f ms stddev=%.3f ms overruns=%d (target: mean within 0.5 ms of 33)\n",
        mean, spread, overruns);
  }
  // With an error_code, remove_all reports failure there instead of throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_GameLoopFramePeriod)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
