// The turn schedulers: one turn (next, and for the action queue putting the actor back)
// with 10 to 10,000 actors of mixed speeds and durations. libtcod has no scheduler, so
// nothing is measured beside these.

#include <benchmark/benchmark.h>

#include "grid/Random.h"
#include "grid/Scheduler.h"

namespace {

void speedTurn(benchmark::State &state) {
  const int actors = static_cast<int>(state.range(0));
  kx::Random random(7);
  kx::SpeedScheduler s;
  for (int id = 0; id < actors; id++) {
    const int speed = random.range(1, 12);
    s.add(id, speed);
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.next());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(speedTurn)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void actionTurn(benchmark::State &state) {
  const int actors = static_cast<int>(state.range(0));
  kx::Random random(7);
  kx::ActionScheduler s;
  for (int id = 0; id < actors; id++) {
    const long long delay = random.range(0, 100);
    s.add(id, delay);
  }
  long long duration = 1;
  for (auto _ : state) {
    const int id = s.next();
    duration = duration * 37 % 101;  // durations from 0 to 100, no random draw measured
    s.add(id, duration);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(actionTurn)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void speedSaveRestore(benchmark::State &state) {
  kx::SpeedScheduler s;
  for (int id = 0; id < 100; id++) s.add(id, 1 + id % 7);
  kx::SpeedScheduler copy;
  for (auto _ : state) benchmark::DoNotOptimize(copy.setState(s.getState()));
}
BENCHMARK(speedSaveRestore);

}  // namespace

BENCHMARK_MAIN();
