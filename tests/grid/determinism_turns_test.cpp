// The turn schedulers give the same turns natively and as WebAssembly: for each seed, a
// run of turns with actors joining and leaving, hashed turn by turn (who acts, at what
// time) with the state texts along the way, against the kept table.

#include <gtest/gtest.h>

#include <string>

#include "grid/Scheduler.h"
#include "grid/determinism_support.h"

namespace {

using determinism::Fnv;

// The length goes in before the characters, so where one text ends counts too: "ab" then "c"
// hashes the sizes 2 and 1, "a" then "bc" 1 and 2.
void text(Fnv &h, const std::string &s) {
  h.i64(static_cast<long long>(s.size()));
  for (const char c : s) h.byte(static_cast<std::uint8_t>(c));
}

// One generator supplies the starting speeds, the choice of each step and its arguments, so
// adding, dropping or reordering a draw changes every later step and the hash.
std::uint64_t speedRun(std::uint64_t seed, int actors, int max_speed) {
  kx::Random random(seed);
  kx::SpeedScheduler s;
  int next_id = 0;
  for (; next_id < actors; next_id++) {
    const int speed = random.range(1, max_speed);
    s.add(next_id, speed);
  }
  Fnv h;
  for (int step = 0; step < 2000; step++) {
    // Of the 50 values, 0 adds an actor, 1 removes one and the other 48 take a turn.
    const int what = random.range(0, 49);
    if (what == 0) {
      const int speed = random.range(1, max_speed);
      s.add(next_id++, speed);
    } else if (what == 1) {
      // Ids are not reused, so this may pick an actor already removed; what remove returns is
      // hashed in either case.
      const int id = random.range(0, next_id - 1);
      h.i64(s.remove(id));
    } else {
      h.i64(s.next());
      h.i64(s.getTime().turns);
      h.i64(s.getTime().speed);
    }
    // Steps 0, 250 and so on to 1750 give eight texts; the state after the last step is hashed
    // below.
    if (step % 250 == 0) text(h, s.getState());
  }
  text(h, s.getState());
  return h.value;
}

std::uint64_t actionRun(std::uint64_t seed, int actors, int longest) {
  kx::Random random(seed);
  kx::ActionScheduler s;
  int next_id = 0;
  for (; next_id < actors; next_id++) {
    // Delays start at 0 and may be equal, so the order among actors due together is hashed as
    // well.
    const long long delay = random.range(0, longest);
    s.add(next_id, delay);
  }
  Fnv h;
  for (int step = 0; step < 2000; step++) {
    const int what = random.range(0, 49);
    if (what == 0) {
      const long long delay = random.range(0, longest);
      s.add(next_id++, delay);
    } else if (what == 1) {
      const int id = random.range(0, next_id - 1);
      h.i64(s.remove(id));
    } else {
      const int id = s.next();
      h.i64(id);
      h.i64(s.getTime());
      // A negative id draws no duration, so the numbers drawn later depend on what next returned.
      if (id >= 0) {
        const long long duration = random.range(0, longest);
        s.add(id, duration);
      }
    }
    if (step % 250 == 0) text(h, s.getState());
  }
  text(h, s.getState());
  return h.value;
}

TEST(DeterminismTurns, SchedulersGiveTheKeptTurns) {
  determinism::Table table;
  struct Size {
    int actors, range;
  };
  // The range is the top speed in one run and the longest delay in the other.
  const Size sizes[] = {{1, 3}, {5, 6}, {20, 1000}, {60, 1000000}};
  for (std::uint64_t seed : determinism::kSeeds)
    for (const Size &size : sizes) {
      const std::string name = " seed " + std::to_string(seed) + " actors " +
                               std::to_string(size.actors) + " range " + std::to_string(size.range);
      table.emplace_back("turns/speeds" + name, speedRun(seed, size.actors, size.range));
      table.emplace_back("turns/actions" + name, actionRun(seed, size.actors, size.range));
    }
  determinism::expectKept("turns/", table, "grid-determinism-turns.txt");
}

}  // namespace
