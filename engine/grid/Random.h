#pragma once
/// \file
/// Random: a seeded stream of pseudo-random numbers that a game owns.

#include <cstdint>
#include <string>

namespace kx {

/// A stream of pseudo-random numbers (xoshiro256**, seeded through splitmix64).
///
/// Every `Random` is independent of every other and of the C library's `rand`: two
/// streams with the same seed give the same numbers, whatever else the program draws.
/// Its whole state is four 64-bit words; `getState` writes it as a short line of text
/// and `setState` reads it back, so a save game or a replay can carry a stream.
class Random {
 public:
  /// A stream seeded with `seed`.
  explicit Random(std::uint64_t seed = 0);

  /// Starts the stream again from `seed`.
  void seed(std::uint64_t seed);
  /// The next 64 random bits.
  std::uint64_t next();
  /// A number from 0 to `bound` - 1, every one equally likely; 0 when `bound` is 0.
  std::uint64_t below(std::uint64_t bound);
  /// A number from `low` to `high`, both included, every one equally likely (the two
  /// may come in either order).
  int range(int low, int high);
  /// A real number in [0, 1).
  double real();
  /// A real number in [low, high).
  double real(double low, double high);
  /// True with the probability `p` (none below 0, always above 1).
  bool chance(double p);
  /// The sum of `count` dice of `sides` sides each, one `range(1, sides)` drawn per die:
  /// from `count` to `count` * `sides` (roll(3, 6) is 3 to 18), or 0 when either is below
  /// 1. A sum that would pass the largest int (2147483647) is that largest int: the dice
  /// stop as soon as the sum reaches it, so no arguments overflow.
  int roll(int count, int sides);

  /// The state as text: "xoshiro256ss" and the four words in 16 hexadecimal digits each,
  /// separated by blanks.
  std::string getState() const;
  /// Reads a text from `getState`. Returns 0, or -1 (the stream unchanged) when the text
  /// is not one.
  int setState(const std::string &text);
  /// The state as four words (all zero is not a state and is refused by `setWords`).
  void getWords(std::uint64_t (&words)[4]) const;
  /// Returns 0, or -1 (the stream unchanged) for four zero words.
  int setWords(const std::uint64_t (&words)[4]);

  bool operator==(const Random &other) const;
  bool operator!=(const Random &other) const { return !(*this == other); }

 private:
  std::uint64_t s[4];
};

}  // namespace kx
