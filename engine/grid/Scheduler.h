#pragma once
/// \file
/// SpeedScheduler and ActionScheduler: whose turn it is in a turn-based game.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace kx {

/// Turns for actors with speeds: an actor of speed `s` acts at the times 1/s, 2/s, 3/s,
/// ... of the scheduler's clock, so over a long run an actor of speed 4 gets twice the
/// turns of one of speed 2 and four times those of one of speed 1.
///
/// The game owns its actors and names each by an id of its own (0 or more); the scheduler
/// holds only ids, speeds and exact times, so its whole state is a short text
/// (`getState`, `setState`) that a save game or a replay can carry. Time is exact: a
/// turn's time is a whole number of turns over a speed, compared by cross-multiplying, so
/// the same actors added in the same order take the same turns on every machine.
///
/// Ties: actors whose turns fall at the same time act in the order they were added (the
/// one added first acts first). An actor added when the clock reads `t` joins at the
/// first of its times k/s that is later than `t`.
class SpeedScheduler {
 public:
  /// The fastest speed: speeds go from 1 to this.
  static constexpr int MAX_SPEED = 1000000;
  /// The most turns an actor takes: past this, `next` returns -1 (the clock has run out).
  static constexpr long long MAX_TURNS = 1LL << 40;

  /// A time on the clock, exact: `turns` / `speed`.
  struct Time {
    long long turns = 0;  ///< the numerator
    int speed = 1;        ///< the denominator, from 1 to MAX_SPEED
    /// Whether the two are the same time (1/2 equals 2/4).
    bool operator==(const Time &other) const;
    /// Whether this time comes before `other`.
    bool operator<(const Time &other) const;
    /// The time as a real number, for a display.
    double toReal() const;
  };

  /// Adds actor `id` (0 or more) of `speed` (1 to MAX_SPEED). Returns 0, or -1 (nothing
  /// changed) for a bad id or speed, an id already added, or a first turn that would come
  /// at or past the end of the clock (MAX_TURNS turns of that speed).
  int add(int id, int speed);
  /// Removes actor `id`. Returns 0, or -1 when it is not there.
  int remove(int id);
  /// Whether actor `id` is there.
  bool contains(int id) const;
  /// Actor `id`'s speed; 0 when it is not there.
  int getSpeed(int id) const;
  /// The time of actor `id`'s next turn; 0 when it is not there.
  Time getNextTime(int id) const;
  /// How many actors there are.
  std::size_t size() const { return order.size(); }
  /// Removes every actor and sets the clock back to 0.
  void clear();

  /// Whose turn it is: the clock moves on to that actor's turn, whose next turn is then
  /// set one period (1/speed) later. -1 when there are no actors, or when the actor's turns
  /// would pass MAX_TURNS (nothing changed then).
  int next();
  /// The clock: the time of the last turn that `next` gave (0 before any).
  Time getTime() const { return now; }

  /// The state as text: "speeds", the clock's turns and speed, the number of actors, then
  /// each actor's id, speed and the turns of its next time, in the order they were added,
  /// all as decimal numbers separated by single blanks.
  std::string getState() const;
  /// Reads a text from `getState`. Returns 0, or -1 (the scheduler unchanged) when the
  /// text is not one: a number out of range or written otherwise (leading zeros, signs),
  /// two actors with one id, an actor whose next time is before the clock.
  int setState(const std::string &text);

  /// Whether the two give the same turns from now on (the same state text).
  bool operator==(const SpeedScheduler &other) const;
  /// Whether the two differ.
  bool operator!=(const SpeedScheduler &other) const { return !(*this == other); }

 private:
  struct Actor {
    int id;
    int speed;
    long long turns;  // its next turn is at turns / speed
  };
  // The queue's key: the next time, then the order of addition.
  struct Key {
    Time time;
    std::uint64_t order;
    bool operator<(const Key &other) const;
  };
  void insert(const Actor &actor);

  Time now;
  std::uint64_t added = 0;               // the order the next actor added gets
  std::map<std::uint64_t, Actor> order;  // by order of addition
  std::map<int, std::uint64_t> ids;      // id to order of addition
  std::set<Key> queue;                   // who acts next first
};

/// Turns for actions with durations (an event queue): an actor that acts says how long
/// its action takes, and comes back when that much time has passed.
///
/// `next` takes the actor whose time comes first off the queue and moves the clock to
/// its time; the game lets it act and puts it back with `add(id, duration)`. Time is a
/// whole number (ticks of the game's choosing). Ties are first in, first out: of the
/// actors due at one time, the one added (or put back) first acts first. Like
/// `SpeedScheduler`, it holds only the ids the game gives and its state is a text.
class ActionScheduler {
 public:
  /// The longest delay `add` takes, and the latest time on the clock.
  static constexpr long long MAX_TIME = 1LL << 60;

  /// Puts actor `id` (0 or more) on the queue, due `delay` ticks (0 or more) from now.
  /// Returns 0, or -1 (nothing changed) for a bad id or delay, an id already on the queue,
  /// or a time past MAX_TIME.
  int add(int id, long long delay);
  /// Takes actor `id` off the queue. Returns 0, or -1 when it is not on it.
  int remove(int id);
  /// Whether actor `id` is on the queue.
  bool contains(int id) const;
  /// The time actor `id` is due; -1 when it is not on the queue.
  long long getDueTime(int id) const;
  /// How many actors are on the queue.
  std::size_t size() const { return queue.size(); }
  /// Empties the queue and sets the clock back to 0.
  void clear();

  /// Whose turn it is: the actor due first (first in at a tie) leaves the queue and the
  /// clock moves to its time. -1 when the queue is empty.
  int next();
  /// The clock: the time of the last turn that `next` gave (0 before any).
  long long getTime() const { return now; }

  /// The state as text: "actions", the clock, the number of actors, then each actor's id
  /// and due time in the order they will act, all as decimal numbers separated by single
  /// blanks.
  std::string getState() const;
  /// Reads a text from `getState`. Returns 0, or -1 (the scheduler unchanged) when the
  /// text is not one: a number out of range or written otherwise, two actors with one id,
  /// a due time before the clock or before the one listed ahead of it.
  int setState(const std::string &text);

  /// Whether the two give the same turns from now on (the same state text).
  bool operator==(const ActionScheduler &other) const;
  /// Whether the two differ.
  bool operator!=(const ActionScheduler &other) const { return !(*this == other); }

 private:
  long long now = 0;
  std::uint64_t added = 0;                                              // the order of the next add
  std::set<std::pair<std::pair<long long, std::uint64_t>, int>> queue;  // (time, order), id
  std::map<int, std::pair<long long, std::uint64_t>> ids;               // id to (time, order)
};

}  // namespace kx
