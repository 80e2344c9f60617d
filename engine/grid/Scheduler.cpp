/*
 * Decides who acts next in two ways, both with an ordered set whose first entry is the next actor.
 * SpeedScheduler keeps an actor after its turn and moves it one period on, while ActionScheduler
 * drops it until it is added again. In both, a map from id must change together with the queue,
 * and a rising counter settles ties. States are written with append and read through Reader into a
 * separate scheduler, so a text that fails midway leaves the present one as it was.
 */
#include "grid/Scheduler.h"

#include <climits>

namespace kx {

namespace {

const char SPEEDS_NAME[] = "speeds";
const char ACTIONS_NAME[] = "actions";

// Reads the texts of the schedulers: words separated by single blanks, every number in
// decimal digits with no sign and no leading zero.
class Reader {
 public:
  // Holds the text by reference, so the string must outlive the reader.
  explicit Reader(const std::string &text) : input(text) {}
  // The word `name` at the start.
  bool name(const char *expected) {
    const std::string word = expected;
    // What follows the word is not looked at here; a longer word such as speedsx fails at the
    // blank that number asks for.
    if (input.compare(0, word.size(), word) != 0) return false;
    at = word.size();
    return true;
  }
  // A blank, then a number from `low` to `high`.
  bool number(long long low, long long high, long long &out) {
    if (at >= input.size() || input[at] != ' ') return false;
    at++;
    const std::size_t start = at;
    unsigned long long value = 0;
    // Nineteen digits come to at most 10^19 - 1, which fits in 64 unsigned bits, so value cannot
    // wrap before the test against LLONG_MAX.
    while (at < input.size() && input[at] >= '0' && input[at] <= '9') {
      if (at - start >= 19) return false;  // past any number taken here
      value = value * 10 + static_cast<unsigned long long>(input[at] - '0');
      at++;
    }
    if (at == start || (input[start] == '0' && at - start > 1)) return false;
    if (value > static_cast<unsigned long long>(LLONG_MAX)) return false;
    out = static_cast<long long>(value);
    return out >= low && out <= high;
  }
  bool atEnd() const { return at == input.size(); }

 private:
  const std::string &input;
  std::size_t at = 0;
};

void append(std::string &text, long long value) {
  text += ' ';
  text += std::to_string(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// SpeedScheduler

bool SpeedScheduler::Time::operator==(const Time &other) const {
  return !(*this < other) && !(other < *this);
}

// Whole parts first, then the remainders cross-multiplied: exact for every turns value,
// since each remainder is smaller than its speed.
bool SpeedScheduler::Time::operator<(const Time &other) const {
  const long long whole = turns / speed;
  const long long other_whole = other.turns / other.speed;
  if (whole != other_whole) return whole < other_whole;
  const long long part = turns % speed;
  const long long other_part = other.turns % other.speed;
  // Both products stay below 10^12, as speeds end at 10^6. For 1/2 against 2/3 the whole parts are
  // equal and 1 * 3 < 2 * 2, so 1/2 is earlier.
  return part * other.speed < other_part * speed;
}

double SpeedScheduler::Time::toReal() const {
  return static_cast<double>(turns) / static_cast<double>(speed);
}

bool SpeedScheduler::Key::operator<(const Key &other) const {
  if (time < other.time) return true;
  if (other.time < time) return false;
  return order < other.order;
}

// Enters the actor in the three containers under one fresh number. The queue key must hold the
// same turns and speed as the stored actor, because remove rebuilds it from them to find the
// entry.
void SpeedScheduler::insert(const Actor &actor) {
  const std::uint64_t at = added++;
  order[at] = actor;
  ids[actor.id] = at;
  queue.insert(Key{Time{actor.turns, actor.speed}, at});
}

int SpeedScheduler::add(int id, int speed) {
  if (id < 0 || speed < 1 || speed > MAX_SPEED || ids.count(id) != 0) return -1;
  // The first k with k / speed later than now: floor(now * speed) + 1.
  const long long whole = now.turns / now.speed;
  const long long part = now.turns % now.speed;
  // With the clock at 5/2 and a speed of 3 this is 2 * 3 + 1 * 3 / 2 + 1 = 8: 8/3 is later than
  // 5/2, while 7/3 is not. Splitting off the whole part keeps the products within 64 bits.
  const long long turns = whole * speed + part * speed / now.speed + 1;
  if (turns >= MAX_TURNS) return -1;
  insert(Actor{id, speed, turns});
  return 0;
}

int SpeedScheduler::remove(int id) {
  const auto at = ids.find(id);
  if (at == ids.end()) return -1;
  const Actor &actor = order[at->second];
  // The queue entry goes first, since actor refers into order and the key is built from it.
  queue.erase(Key{Time{actor.turns, actor.speed}, at->second});
  order.erase(at->second);
  ids.erase(at);
  return 0;
}

bool SpeedScheduler::contains(int id) const {
  return ids.count(id) != 0;
}

int SpeedScheduler::getSpeed(int id) const {
  const auto at = ids.find(id);
  return at == ids.end() ? 0 : order.at(at->second).speed;
}

SpeedScheduler::Time SpeedScheduler::getNextTime(int id) const {
  const auto at = ids.find(id);
  // Time 0 cannot be mistaken for a real turn, as a stored actor has turns of at least 1.
  if (at == ids.end()) return Time{};
  const Actor &actor = order.at(at->second);
  return Time{actor.turns, actor.speed};
}

void SpeedScheduler::clear() {
  now = Time{};
  added = 0;
  order.clear();
  ids.clear();
  queue.clear();
}

int SpeedScheduler::next() {
  if (queue.empty()) return -1;
  const Key first = *queue.begin();
  Actor &actor = order[first.order];
  // Tested before anything changes. The earliest actor at its limit stops the whole scheduler,
  // even if others have turns left.
  if (actor.turns >= MAX_TURNS) return -1;
  queue.erase(queue.begin());
  now = first.time;
  actor.turns++;
  // Keys in a set cannot be altered in place, hence the erase and the new insert. The actor keeps
  // its old order number, so ties still go by when it was added and not by when it last acted.
  queue.insert(Key{Time{actor.turns, actor.speed}, first.order});
  return actor.id;
}

std::string SpeedScheduler::getState() const {
  std::string text = SPEEDS_NAME;
  append(text, now.turns);
  append(text, now.speed);
  append(text, static_cast<long long>(order.size()));
  // The order numbers themselves are not written. Reading numbers the actors again from 0 in the
  // same sequence, so gaps left by removed actors disappear without changing any tie.
  for (const auto &entry : order) {
    append(text, entry.second.id);
    append(text, entry.second.speed);
    append(text, entry.second.turns);
  }
  return text;
}

int SpeedScheduler::setState(const std::string &text) {
  Reader in(text);
  long long now_turns = 0, now_speed = 0, count = 0;
  if (!in.name(SPEEDS_NAME) || !in.number(0, MAX_TURNS, now_turns) ||
      !in.number(1, MAX_SPEED, now_speed) || !in.number(0, INT_MAX, count))
    return -1;
  SpeedScheduler read;
  read.now = Time{now_turns, static_cast<int>(now_speed)};
  // Each actor takes at least six characters, so a count the text cannot hold stops at
  // the text's end, before anything is kept for it.
  for (long long i = 0; i < count; i++) {
    long long id = 0, speed = 0, turns = 0;
    if (!in.number(0, INT_MAX, id) || !in.number(1, MAX_SPEED, speed) ||
        !in.number(1, MAX_TURNS, turns))
      return -1;
    const Time next_time{turns, static_cast<int>(speed)};
    // A time equal to the clock is accepted: it belongs to an actor tied with the last one to act
    // and still waiting.
    if (next_time < read.now || read.ids.count(static_cast<int>(id)) != 0) return -1;
    read.insert(Actor{static_cast<int>(id), static_cast<int>(speed), turns});
  }
  if (!in.atEnd()) return -1;
  *this = std::move(read);
  return 0;
}

bool SpeedScheduler::operator==(const SpeedScheduler &other) const {
  // Comparing texts ignores the order numbers, so two schedulers with different histories can be
  // equal.
  return getState() == other.getState();
}

// ---------------------------------------------------------------------------------------
// ActionScheduler

int ActionScheduler::add(int id, long long delay) {
  // Comparing with MAX_TIME - now avoids adding first, which could overflow for a huge delay. A
  // delay of 0 is allowed and puts the actor behind those already due at this time.
  if (id < 0 || delay < 0 || delay > MAX_TIME - now || ids.count(id) != 0) return -1;
  const std::pair<long long, std::uint64_t> key(now + delay, added++);
  // Sorted by time, then by order number; as that number is unique, the id does not decide a tie.
  queue.insert(std::make_pair(key, id));
  ids[id] = key;
  return 0;
}

int ActionScheduler::remove(int id) {
  const auto at = ids.find(id);
  if (at == ids.end()) return -1;
  // The set is searched by the whole entry, so it is put together again from the key kept in ids.
  queue.erase(std::make_pair(at->second, id));
  ids.erase(at);
  return 0;
}

bool ActionScheduler::contains(int id) const {
  return ids.count(id) != 0;
}

long long ActionScheduler::getDueTime(int id) const {
  const auto at = ids.find(id);
  return at == ids.end() ? -1 : at->second.first;
}

void ActionScheduler::clear() {
  now = 0;
  added = 0;
  queue.clear();
  ids.clear();
}

int ActionScheduler::next() {
  if (queue.empty()) return -1;
  const auto first = *queue.begin();
  queue.erase(queue.begin());
  // Forgetting the id here is what lets the caller add the same actor again with its next delay.
  ids.erase(first.second);
  // The clock cannot run backwards, since add takes no negative delay and setState no due time
  // before the clock.
  now = first.first.first;
  return first.second;
}

std::string ActionScheduler::getState() const {
  std::string text = ACTIONS_NAME;
  append(text, now);
  append(text, static_cast<long long>(queue.size()));
  for (const auto &entry : queue) {
    append(text, entry.second);
    append(text, entry.first.first);
  }
  return text;
}

int ActionScheduler::setState(const std::string &text) {
  Reader in(text);
  long long clock = 0, count = 0;
  if (!in.name(ACTIONS_NAME) || !in.number(0, MAX_TIME, clock) || !in.number(0, INT_MAX, count))
    return -1;
  ActionScheduler read;
  read.now = clock;
  long long last = clock;
  // Each actor takes at least four characters: a count the text cannot hold stops at its
  // end.
  for (long long i = 0; i < count; i++) {
    long long id = 0, due = 0;
    // Using last as the lower bound demands the order in which getState lists them: due times 5, 5
    // pass, but 5, 4 fail. Equal times get rising order numbers, so their tie is kept.
    if (!in.number(0, INT_MAX, id) || !in.number(last, MAX_TIME, due) ||
        read.ids.count(static_cast<int>(id)) != 0)
      return -1;
    last = due;
    const std::pair<long long, std::uint64_t> key(due, read.added++);
    read.queue.insert(std::make_pair(key, static_cast<int>(id)));
    read.ids[static_cast<int>(id)] = key;
  }
  if (!in.atEnd()) return -1;
  *this = std::move(read);
  return 0;
}

bool ActionScheduler::operator==(const ActionScheduler &other) const {
  return getState() == other.getState();
}

}  // namespace kx
