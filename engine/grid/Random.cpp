/*
 * Produces a repeatable stream of numbers from four 64-bit words. A seed is spread over the words
 * by splitMix, next stirs them and gives 64 bits, and the other draws are built on next, so each
 * of them moves the same stream on. The state can leave and return as words or as text, and both
 * ways back in end in setWords, which refuses the all-zero state.
 */
#include "grid/Random.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace kx {

namespace {

// Moves x on through the reference, so repeated calls from one seed give a run of different words.
std::uint64_t splitMix(std::uint64_t &x) {
  x += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = x;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint64_t rotateLeft(std::uint64_t x, int k) {
  // Needs k from 1 to 63, since shifting a 64-bit value by 64 is undefined.
  return (x << k) | (x >> (64 - k));
}

const char STATE_NAME[] = "xoshiro256ss";

// One 16-digit hexadecimal word at `text[at]`; false when the digits are not there.
bool readWord(const std::string &text, std::size_t at, std::uint64_t &word) {
  if (at + 16 > text.size()) return false;
  word = 0;
  for (std::size_t i = at; i < at + 16; i++) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    word = (word << 4) | static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

Random::Random(std::uint64_t seed_value) : s{0, 0, 0, 0} {
  seed(seed_value);
}

void Random::seed(std::uint64_t seed_value) {
  std::uint64_t x = seed_value;
  for (std::uint64_t &word : s) word = splitMix(x);
  // splitmix64 never gives four zero words in a row, but stay safe.
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotateLeft(s[1] * 5, 7) * 9;
  // Taken before s[1] changes below. The updates after it read words already changed, so another
  // order would give a different stream and saved states would no longer replay.
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotateLeft(s[3], 45);
  return result;
}

std::uint64_t Random::below(std::uint64_t bound) {
  if (bound == 0) return 0;
  // Rejection of the few values above the last whole multiple of `bound`.
  const std::uint64_t limit = (0 - bound) % bound;  // 2^64 mod bound
  // For a bound of 10 the limit is 6: draws of 0 to 5 are repeated, and the 2^64 - 6 values left
  // share out evenly among ten results. One call may therefore use several draws.
  for (;;) {
    const std::uint64_t r = next();
    if (r >= limit) return r % bound;
  }
}

int Random::range(int low, int high) {
  if (low > high) std::swap(low, high);
  // Widened before subtracting, because the full int range has a span of 2^32, which an int cannot
  // hold.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(below(span)));
}

double Random::real() {
  // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53
  // and not 1.
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::real(double low, double high) {
  return low + (high - low) * real();
}

bool Random::chance(double p) {
  // Takes one draw whatever p is, even 0 or 1, so the stream moves on equally.
  return real() < p;
}

int Random::roll(int count, int sides) {
  if (count < 1 || sides < 1) return 0;
  // Summed in 64 bits: no sum of dice that stops at INT_MAX can overflow it. Once the sum
  // reaches INT_MAX, the dice left could only add to it, so they are not drawn.
  const std::int64_t cap = std::numeric_limits<int>::max();
  std::int64_t total = 0;
  for (int i = 0; i < count && total < cap; i++) total += range(1, sides);
  return static_cast<int>(std::min(total, cap));
}

std::string Random::getState() const {
  // The name's size counts its terminating zero; four groups of a blank and 16 digits bring it to
  // 13 + 68 = 81.
  char text[sizeof STATE_NAME + static_cast<std::size_t>(4 * 17)];
  std::snprintf(text, sizeof text, "%s %016llx %016llx %016llx %016llx", STATE_NAME,
                static_cast<unsigned long long>(s[0]), static_cast<unsigned long long>(s[1]),
                static_cast<unsigned long long>(s[2]), static_cast<unsigned long long>(s[3]));
  return text;
}

int Random::setState(const std::string &text) {
  const std::string name = STATE_NAME;
  // The exact length, 80 characters, keeps the indexing below inside the text and rules out
  // anything trailing.
  if (text.size() != name.size() + static_cast<std::size_t>(4 * 17) ||
      text.compare(0, name.size(), name) != 0)
    return -1;
  std::uint64_t words[4];
  for (int i = 0; i < 4; i++) {
    const std::size_t at = name.size() + static_cast<std::size_t>(i) * 17;
    if (text[at] != ' ' || !readWord(text, at + 1, words[i])) return -1;
  }
  return setWords(words);
}

void Random::getWords(std::uint64_t (&words)[4]) const {
  for (int i = 0; i < 4; i++) words[i] = s[i];
}

int Random::setWords(const std::uint64_t (&words)[4]) {
  // From four zero words next would return 0 forever.
  if ((words[0] | words[1] | words[2] | words[3]) == 0) return -1;
  for (int i = 0; i < 4; i++) s[i] = words[i];
  return 0;
}

bool Random::operator==(const Random &other) const {
  return s[0] == other.s[0] && s[1] == other.s[1] && s[2] == other.s[2] && s[3] == other.s[3];
}

}  // namespace kx
