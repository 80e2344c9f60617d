// libFuzzer target for the turn schedulers' saved states: the input is offered to a
// SpeedScheduler and to an ActionScheduler as a state text. A state read must write back
// as the same text and give turns whose times never go back; a refused one leaves the
// scheduler as it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grid/Scheduler.h"

namespace {

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "scheduler_fuzz: %s\n", what);
  std::abort();
}

void speeds(const std::string &input) {
  kx::SpeedScheduler s;
  s.add(1, 3);
  const std::string before = s.getState();
  if (s.setState(input) != 0) {
    check(s.getState() == before, "a refused state changed the speed scheduler");
    return;
  }
  check(s.getState() == input, "a speed state read back differs");
  kx::SpeedScheduler copy;
  check(copy.setState(s.getState()) == 0 && copy == s, "a speed state does not restore");
  for (int i = 0; i < 64; i++) {
    const kx::SpeedScheduler::Time was = s.getTime();
    const int id = s.next();
    if (id < 0) break;
    check(s.contains(id), "the speed scheduler gave a turn to an actor it does not hold");
    check(!(s.getTime() < was), "the speed scheduler's clock went back");
    check(was < s.getNextTime(id), "an actor's next turn is not after its last");
    if (i == 10) s.add(1000 + i, 1 + i % 5);
    if (i == 20) s.remove(id);
  }
}

void actions(const std::string &input) {
  kx::ActionScheduler s;
  s.add(1, 3);
  const std::string before = s.getState();
  if (s.setState(input) != 0) {
    check(s.getState() == before, "a refused state changed the action scheduler");
    return;
  }
  check(s.getState() == input, "an action state read back differs");
  kx::ActionScheduler copy;
  check(copy.setState(s.getState()) == 0 && copy == s, "an action state does not restore");
  for (int i = 0; i < 64; i++) {
    const long long was = s.getTime();
    const int id = s.next();
    if (id < 0) break;
    check(s.getTime() >= was, "the action scheduler's clock went back");
    s.add(id, i % 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  speeds(input);
  actions(input);
  return 0;
}
