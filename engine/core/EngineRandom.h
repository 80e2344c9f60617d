#pragma once
/// \file
/// The engine's own pseudo-random generator: the numbers that decide a game's course.

#include <cstdint>

namespace kx {

/// The largest value `engineRand` returns.
constexpr int ENGINE_RAND_MAX = 2147483647;

/// A generator that gives, for a seed, the same sequence as this C library's
/// `srand`/`rand` (an additive feedback generator with 31 words of state), but owns its
/// state: libraries that call `rand` cannot move it. Values run from 0 to
/// `ENGINE_RAND_MAX`; the low 15 bits of a value are a value from 0 to 32767. The
/// browser build's `rand` and `srand` (core/web/Rand.cpp) run on one of these too.
class EngineRandom {
 public:
  /// A generator seeded with 1, as an unseeded C library generator is.
  EngineRandom() { seed(1); }
  /// A generator seeded with `seed_value`.
  explicit EngineRandom(unsigned int seed_value) { seed(seed_value); }
  /// Starts the sequence of `seed_value` (0 counts as 1).
  void seed(unsigned int seed_value);
  /// The next value, 0 to `ENGINE_RAND_MAX`.
  int next();

 private:
  static constexpr int WORDS = 31;
  std::uint32_t state[WORDS] = {};
  int front = 0;  // the word that takes the sum
  int rear = 0;   // the word added to it
};

/// Seeds the engine's generator (the game manager does at start-up, with the seed it
/// gives the C library).
void engineSeed(unsigned int seed_value);
/// The engine's next random value, 0 to `ENGINE_RAND_MAX`. The engine and its games draw
/// from here, so a run depends on its seed alone, whatever libraries do with `rand`.
int engineRand();

}  // namespace kx
