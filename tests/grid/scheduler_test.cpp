// The turn schedulers: hand-worked orders, a brute-force reference of each definition
// (exact time on a grid of ticks fine enough for every speed, every actor checked at
// every tick), saved and restored states, and the texts and arguments they refuse.

#include "grid/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/Random.h"

namespace {

using Time = kx::SpeedScheduler::Time;

std::vector<int> turns(kx::SpeedScheduler &s, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; i++) ids.push_back(s.next());
  return ids;
}

TEST(SpeedScheduler, HandWorkedOrders) {
  // Hero (0) at 2, bat (1) at 4, slug (2) at 1: the bat at 1/4, 2/4, 3/4, ...; the hero at
  // 1/2, 2/2, ...; the slug at 1, 2. At a tie the one added first goes first.
  kx::SpeedScheduler s;
  ASSERT_EQ(s.add(0, 2), 0);
  ASSERT_EQ(s.add(1, 4), 0);
  ASSERT_EQ(s.add(2, 1), 0);
  EXPECT_EQ(turns(s, 14), (std::vector<int>{1, 0, 1, 1, 0, 1, 2, 1, 0, 1, 1, 0, 1, 2}));
  EXPECT_EQ(s.getTime(), (Time{2, 1}));

  // Equal speeds: the order of addition, over and over.
  kx::SpeedScheduler equal;
  for (int id : {5, 3, 9}) ASSERT_EQ(equal.add(id, 3), 0);
  EXPECT_EQ(turns(equal, 7), (std::vector<int>{5, 3, 9, 5, 3, 9, 5}));
  EXPECT_EQ(equal.getTime(), (Time{3, 3}));

  // Added at 1, a speed-3 actor joins at 4/3 (its first third after 1), and ties with the
  // hero at 2, after it.
  kx::SpeedScheduler late;
  ASSERT_EQ(late.add(0, 2), 0);
  EXPECT_EQ(turns(late, 2), (std::vector<int>{0, 0}));
  ASSERT_EQ(late.add(7, 3), 0);
  EXPECT_EQ(late.getNextTime(7), (Time{4, 3}));
  EXPECT_EQ(turns(late, 6), (std::vector<int>{7, 0, 7, 0, 7, 7}));
  EXPECT_EQ(late.getTime(), (Time{7, 3}));

  // Removed, an actor gets no turns; added again, it goes after those already there.
  kx::SpeedScheduler again;
  for (int id : {1, 2, 3}) ASSERT_EQ(again.add(id, 1), 0);
  EXPECT_EQ(again.next(), 1);
  EXPECT_EQ(again.remove(1), 0);
  EXPECT_EQ(again.add(1, 1), 0);  // at 1 its next is 2, after 2 and 3 at 1
  EXPECT_EQ(turns(again, 5), (std::vector<int>{2, 3, 2, 3, 1}));
  EXPECT_EQ(again.getTime(), (Time{2, 1}));
}

TEST(SpeedScheduler, TurnsComeInProportionToSpeed) {
  kx::SpeedScheduler s;
  const int speeds[] = {1, 2, 3, 7, 10};
  for (int i = 0; i < 5; i++) ASSERT_EQ(s.add(i, speeds[i]), 0);
  int counts[5] = {};
  for (int i = 0; i < 23 * 100; i++) counts[s.next()]++;  // 100 of time: 2300 turns
  for (int i = 0; i < 5; i++) EXPECT_EQ(counts[i], speeds[i] * 100) << "speed " << speeds[i];
  EXPECT_EQ(s.getTime().toReal(), 100.0);
}

TEST(SpeedScheduler, TimesCompareExactly) {
  struct Case {
    Time a, b;
    bool less, equal;
  };
  const Case cases[] = {
      {{1, 2}, {2, 4}, false, true},
      {{1, 3}, {1, 2}, true, false},
      {{2, 3}, {3, 5}, false, false},
      {{0, 1}, {0, 999}, false, true},
      {{LLONG_MAX - 1, 1000000}, {LLONG_MAX, 1000000}, true, false},
      {{LLONG_MAX, 999999}, {LLONG_MAX, 1000000}, false, false},
      {{999999, 1000000}, {999998, 999999}, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a.turns) + "/" + std::to_string(c.a.speed) + " vs " +
                 std::to_string(c.b.turns) + "/" + std::to_string(c.b.speed));
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b < c.a, !c.less && !c.equal);
  }
}

// The definition, by brute force: time in ticks of 1/60 (every speed from 1 to 6 divides
// 60); at each tick, every actor in order of addition whose turns fall on that tick (a
// multiple of 60 / speed later than the tick it joined at) and that has not acted there.
struct SpeedReference {
  struct Actor {
    int id, speed;
    long long joined, acted;  // ticks
  };
  std::vector<Actor> actors;  // in order of addition
  long long now = 0;

  void add(int id, int speed) { actors.push_back({id, speed, now, -1}); }
  void remove(int id) {
    for (std::size_t i = 0; i < actors.size(); i++)
      if (actors[i].id == id) {
        actors.erase(actors.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  int next() {
    if (actors.empty()) return -1;
    for (long long t = now;; t++)
      for (Actor &a : actors)
        if (t > a.joined && t % (60 / a.speed) == 0 && a.acted < t) {
          a.acted = t;
          now = t;
          return a.id;
        }
  }
};

TEST(SpeedScheduler, AgreesWithTheBruteForceReference) {
  const std::uint64_t seeds[] = {1, 2, 3, 42, 99, 2024};
  const int actor_counts[] = {1, 2, 3, 5, 8};
  int compared = 0;
  for (std::uint64_t seed : seeds)
    for (int count : actor_counts) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(count) + " actors");
      kx::Random random(seed);
      kx::SpeedScheduler s;
      SpeedReference ref;
      int next_id = 0;
      for (int i = 0; i < count; i++) {
        const int speed = random.range(1, 6);
        ASSERT_EQ(s.add(next_id, speed), 0);
        ref.add(next_id, speed);
        next_id++;
      }
      for (int step = 0; step < 400; step++) {
        const int what = random.range(0, 19);
        if (what == 0) {  // a newcomer
          const int speed = random.range(1, 6);
          ASSERT_EQ(s.add(next_id, speed), 0);
          ref.add(next_id, speed);
          next_id++;
        } else if (what == 1 && !ref.actors.empty()) {  // one leaves
          const int id = ref.actors[random.below(ref.actors.size())].id;
          ASSERT_EQ(s.remove(id), 0);
          ref.remove(id);
        } else if (what == 2 && !ref.actors.empty()) {  // one leaves and comes back
          const int id = ref.actors[random.below(ref.actors.size())].id;
          const int speed = random.range(1, 6);
          ASSERT_EQ(s.remove(id), 0);
          ASSERT_EQ(s.add(id, speed), 0);
          ref.remove(id);
          ref.add(id, speed);
        } else if (what == 3) {  // saved and restored mid-run
          kx::SpeedScheduler copy;
          ASSERT_EQ(copy.setState(s.getState()), 0);
          ASSERT_EQ(copy.getState(), s.getState());
          s = copy;
        } else {
          const int id = s.next();
          ASSERT_EQ(id, ref.next()) << "step " << step;
          if (id >= 0) {
            ASSERT_EQ(s.getTime(), (Time{ref.now, 60})) << "step " << step;
            compared++;
          }
        }
        ASSERT_EQ(s.size(), ref.actors.size());
      }
    }
  EXPECT_GT(compared, 8000);
}

TEST(SpeedScheduler, RefusesBadArguments) {
  kx::SpeedScheduler s;
  EXPECT_EQ(s.add(-1, 1), -1);
  EXPECT_EQ(s.add(0, 0), -1);
  EXPECT_EQ(s.add(0, -3), -1);
  EXPECT_EQ(s.add(0, kx::SpeedScheduler::MAX_SPEED + 1), -1);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.next(), -1);
  EXPECT_EQ(s.add(0, kx::SpeedScheduler::MAX_SPEED), 0);
  EXPECT_EQ(s.add(0, 1), -1);  // the id is taken
  EXPECT_EQ(s.getSpeed(0), kx::SpeedScheduler::MAX_SPEED);
  EXPECT_EQ(s.remove(1), -1);
  EXPECT_EQ(s.getSpeed(1), 0);
  EXPECT_FALSE(s.contains(1));
  EXPECT_EQ(s.add(INT_MAX, 1), 0);
  s.clear();
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.getTime(), (Time{0, 1}));

  // At the end of the clock: the last turn is given, then none, and nothing changes.
  const long long last = kx::SpeedScheduler::MAX_TURNS;
  ASSERT_EQ(s.setState("speeds 0 1 1 4 1 " + std::to_string(last - 1)), 0);
  EXPECT_EQ(s.next(), 4);
  const std::string end = s.getState();
  EXPECT_EQ(end, "speeds " + std::to_string(last - 1) + " 1 1 4 1 " + std::to_string(last));
  EXPECT_EQ(s.next(), -1);
  EXPECT_EQ(s.getState(), end);
  EXPECT_EQ(s.add(5, 1), -1);  // it would join past the end
  EXPECT_EQ(s.getState(), end);
}

TEST(SpeedScheduler, StateRoundTripsAndBadTextsAreRefused) {
  kx::SpeedScheduler s;
  EXPECT_EQ(s.getState(), "speeds 0 1 0");
  ASSERT_EQ(s.add(10, 2), 0);
  ASSERT_EQ(s.add(3, 5), 0);
  EXPECT_EQ(turns(s, 3), (std::vector<int>{3, 3, 10}));
  const std::string state = s.getState();
  EXPECT_EQ(state, "speeds 1 2 2 10 2 2 3 5 3");

  // A restored scheduler gives the same turns as the one it was saved from.
  kx::SpeedScheduler restored;
  ASSERT_EQ(restored.setState(state), 0);
  EXPECT_TRUE(restored == s);
  EXPECT_EQ(turns(restored, 20), turns(s, 20));
  EXPECT_EQ(restored, s);

  const char *const bad[] = {
      "",
      "speeds",
      "speed 1 2 2 10 2 2 3 5 3",
      "speeds 1 2 2 10 2 2 3 5",          // an actor cut short
      "speeds 1 2 1 10 2 2 3 5 3",        // more than the count
      "speeds 1 2 3 10 2 2 3 5 3",        // fewer than the count
      "speeds 1 2 2 10 2 2 3 5 3 ",       // a blank at the end
      "speeds 1 2 2 10 2 2 3 5 3\n",      // a line end
      "speeds  1 2 2 10 2 2 3 5 3",       // two blanks
      "speeds 1 2 2 10 2 2 3 5 03",       // a leading zero
      "speeds 1 2 2 10 2 2 3 5 +3",       // a sign
      "speeds 1 2 2 10 2 2 -3 5 3",       // a negative id
      "speeds 1 2 2 10 2 2 10 5 3",       // one id twice
      "speeds 1 0 0",                     // a clock of speed 0
      "speeds 1 2 1 10 0 2",              // an actor of speed 0
      "speeds 1 2 1 10 1000001 2",        // an actor too fast
      "speeds 1 2 1 10 2 0",              // an actor at time 0
      "speeds 3 2 1 10 2 2",              // an actor due before the clock
      "speeds 1 2 1 2147483648 2 2",      // an id past the largest int
      "speeds 1 2 99999999999999999999",  // a count past any number
      "speeds 1 2 2147483647 1 1 1",      // a count the text cannot hold
      "speeds 1099511627777 1 0",         // a clock past its end
      "speeds 1 2 1 10 2 1099511627777",  // a turn past the end
      "speeds\t1 2 0",
  };
  for (const char *text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(restored.setState(text), -1);
    EXPECT_EQ(restored, s);
  }
  // Good texts read back to themselves.
  const char *const good[] = {
      "speeds 0 1 0",
      "speeds 5 3 1 0 3 5",  // an actor due at the clock's time
      "speeds 2 4 2 7 1 1 2147483647 1000000 500001",
  };
  for (const char *text : good) {
    SCOPED_TRACE(text);
    EXPECT_EQ(restored.setState(text), 0);
    EXPECT_EQ(restored.getState(), text);
  }
}

std::vector<int> turns(kx::ActionScheduler &s, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; i++) ids.push_back(s.next());
  return ids;
}

TEST(ActionScheduler, HandWorkedOrders) {
  // A (1) and C (3) take 3 ticks, B (2) 1: B at 1 acts again with 2, due at 3 after A and
  // C, first in first out.
  kx::ActionScheduler s;
  ASSERT_EQ(s.add(1, 3), 0);
  ASSERT_EQ(s.add(2, 1), 0);
  ASSERT_EQ(s.add(3, 3), 0);
  EXPECT_EQ(s.next(), 2);
  EXPECT_EQ(s.getTime(), 1);
  EXPECT_FALSE(s.contains(2));
  ASSERT_EQ(s.add(2, 2), 0);
  EXPECT_EQ(s.getDueTime(2), 3);
  EXPECT_EQ(turns(s, 3), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(s.getTime(), 3);
  EXPECT_EQ(s.next(), -1);
  EXPECT_EQ(s.getTime(), 3);

  // A zero-length action comes back at once, after those already due now.
  kx::ActionScheduler zero;
  ASSERT_EQ(zero.add(8, 0), 0);
  ASSERT_EQ(zero.add(9, 0), 0);
  EXPECT_EQ(zero.next(), 8);
  ASSERT_EQ(zero.add(8, 0), 0);
  EXPECT_EQ(turns(zero, 2), (std::vector<int>{9, 8}));
  EXPECT_EQ(zero.getTime(), 0);

  // A hero whose moves take 10 and a bat whose moves take 5: two bat turns a hero turn.
  kx::ActionScheduler game;
  ASSERT_EQ(game.add(0, 0), 0);
  ASSERT_EQ(game.add(1, 0), 0);
  std::vector<int> order;
  for (int i = 0; i < 9; i++) {
    const int id = game.next();
    order.push_back(id);
    ASSERT_EQ(game.add(id, id == 0 ? 10 : 5), 0);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 1, 0, 1, 1, 0, 1, 1}));
  EXPECT_EQ(game.getTime(), 25);
}

// The definition, by brute force: every waiting actor with its due time and the number of
// its add; the next is the one due first, the earliest add at a tie, found by a scan.
struct ActionReference {
  struct Entry {
    int id;
    long long due;
    long long added;
  };
  std::vector<Entry> waiting;
  long long now = 0, adds = 0;
  void add(int id, long long delay) { waiting.push_back({id, now + delay, adds++}); }
  void remove(int id) {
    for (std::size_t i = 0; i < waiting.size(); i++)
      if (waiting[i].id == id) waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
  }
  int next() {
    if (waiting.empty()) return -1;
    std::size_t best = 0;
    for (std::size_t i = 1; i < waiting.size(); i++)
      if (waiting[i].due < waiting[best].due ||
          (waiting[i].due == waiting[best].due && waiting[i].added < waiting[best].added))
        best = i;
    const Entry e = waiting[best];
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(best));
    now = e.due;
    return e.id;
  }
};

TEST(ActionScheduler, AgreesWithTheBruteForceReference) {
  const std::uint64_t seeds[] = {1, 2, 3, 42, 99, 2024};
  const int actor_counts[] = {1, 2, 4, 7, 12};
  int compared = 0;
  for (std::uint64_t seed : seeds)
    for (int count : actor_counts) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(count) + " actors");
      kx::Random random(seed);
      kx::ActionScheduler s;
      ActionReference ref;
      int next_id = 0;
      for (int i = 0; i < count; i++) {
        const long long delay = random.range(0, 6);
        ASSERT_EQ(s.add(next_id, delay), 0);
        ref.add(next_id, delay);
        next_id++;
      }
      for (int step = 0; step < 400; step++) {
        const int what = random.range(0, 19);
        if (what == 0) {
          const long long delay = random.range(0, 6);
          ASSERT_EQ(s.add(next_id, delay), 0);
          ref.add(next_id, delay);
          next_id++;
        } else if (what == 1 && !ref.waiting.empty()) {
          const int id = ref.waiting[random.below(ref.waiting.size())].id;
          ASSERT_EQ(s.remove(id), 0);
          ref.remove(id);
        } else if (what == 2) {
          kx::ActionScheduler copy;
          ASSERT_EQ(copy.setState(s.getState()), 0);
          ASSERT_EQ(copy.getState(), s.getState());
          s = copy;
        } else {
          const int id = s.next();
          ASSERT_EQ(id, ref.next()) << "step " << step;
          if (id < 0) continue;
          ASSERT_EQ(s.getTime(), ref.now);
          compared++;
          const long long duration = random.range(0, 6);  // its action's length
          ASSERT_EQ(s.add(id, duration), 0);
          ref.add(id, duration);
        }
        ASSERT_EQ(s.size(), ref.waiting.size());
      }
    }
  EXPECT_GT(compared, 8000);
}

TEST(ActionScheduler, RefusesBadArgumentsAndBadTexts) {
  kx::ActionScheduler s;
  EXPECT_EQ(s.add(-1, 0), -1);
  EXPECT_EQ(s.add(0, -1), -1);
  EXPECT_EQ(s.add(0, kx::ActionScheduler::MAX_TIME + 1), -1);
  EXPECT_EQ(s.add(0, kx::ActionScheduler::MAX_TIME), 0);
  EXPECT_EQ(s.add(0, 1), -1);  // already waiting
  EXPECT_EQ(s.remove(5), -1);
  EXPECT_EQ(s.getDueTime(5), -1);
  EXPECT_EQ(s.next(), 0);
  EXPECT_EQ(s.add(0, 1), -1);  // past the end of the clock
  EXPECT_EQ(s.add(0, 0), 0);
  s.clear();
  EXPECT_EQ(s.getState(), "actions 0 0");

  ASSERT_EQ(s.add(4, 7), 0);
  ASSERT_EQ(s.add(2, 3), 0);
  ASSERT_EQ(s.add(6, 3), 0);
  EXPECT_EQ(s.next(), 2);
  const std::string state = s.getState();
  EXPECT_EQ(state, "actions 3 2 6 3 4 7");
  kx::ActionScheduler restored;
  ASSERT_EQ(restored.setState(state), 0);
  EXPECT_EQ(restored, s);
  EXPECT_EQ(turns(restored, 3), turns(s, 3));

  const char *const bad[] = {
      "",
      "actions",
      "action 3 2 6 3 4 7",
      "actions 3 2 6 3 4",    // cut short
      "actions 3 3 6 3 4 7",  // fewer than the count
      "actions 3 1 6 3 4 7",  // more than the count
      "actions 3 2 6 3 4 7 ",
      "actions 3 2 6 3 4 07",
      "actions 3 2 6 3 4 -7",
      "actions 3 2 6 3 6 7",            // one id twice
      "actions 3 2 6 2 4 7",            // due before the clock
      "actions 3 2 6 7 4 3",            // not in the order they act
      "actions 1152921504606846977 0",  // a clock past its end
      "actions 3 1 2147483648 4",
      "actions 3 2147483647 1 4",
      "actions 3 99999999999999999999",
  };
  for (const char *text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(restored.setState(text), -1);
    EXPECT_EQ(restored, s);
  }
  for (const char *text : {"actions 0 0", "actions 9 3 1 9 0 9 5 1152921504606846976"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(restored.setState(text), 0);
    EXPECT_EQ(restored.getState(), text);
  }
}

}  // namespace
