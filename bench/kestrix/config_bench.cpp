// Loading a configuration text of N key:value entries (about 20 bytes each) before the
// engine's own keys, as Config::loadConfig does at start-up.
//   BM_LoadConfig/N   the whole load: N = 500000 is a text of about 10 MB

#include <benchmark/benchmark.h>

#include <string>

#include "core/Config.h"

namespace {

void BM_LoadConfig(benchmark::State &state) {
  std::string text;
  for (int i = 0; i < state.range(0); i++) text += "unused_key_" + std::to_string(i) + ":value,";
  text += "frame_time:16,window_title:Far,";
  for (auto _ : state) {
    kx::Config::getInstance().reset();
    kx::Config::getInstance().loadConfig(text);
    benchmark::DoNotOptimize(kx::Config::getInstance().getFrameTime());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadConfig)->Arg(1000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

}  // namespace
