#include "core/EngineRandom.h"

namespace kx {

namespace {

// The state words are filled by a multiplicative generator modulo 2^31 - 1 (computed
// without overflow by Schrage's method), then the first ten rounds are thrown away.
constexpr std::int32_t MODULUS = 2147483647;
constexpr std::int32_t MULTIPLIER = 16807;
constexpr std::int32_t QUOTIENT = 127773;  // MODULUS / MULTIPLIER
constexpr std::int32_t REMAINDER = 2836;   // MODULUS % MULTIPLIER
constexpr int SEPARATION = 3;              // between the two words summed
constexpr int DISCARDED = 310;

EngineRandom &engineGenerator() {
  static EngineRandom generator;
  return generator;
}

}  // namespace

void EngineRandom::seed(unsigned int seed_value) {
  std::int32_t word = static_cast<std::int32_t>(seed_value == 0 ? 1 : seed_value);
  state[0] = static_cast<std::uint32_t>(word);
  for (int i = 1; i < WORDS; i++) {
    const std::int32_t high = word / QUOTIENT;
    const std::int32_t low = word % QUOTIENT;
    word = MULTIPLIER * low - REMAINDER * high;
    if (word < 0) word += MODULUS;
    state[i] = static_cast<std::uint32_t>(word);
  }
  front = SEPARATION;
  rear = 0;
  for (int i = 0; i < DISCARDED; i++) next();
}

int EngineRandom::next() {
  state[front] += state[rear];
  const std::uint32_t value = state[front] >> 1;
  front = front + 1 == WORDS ? 0 : front + 1;
  rear = rear + 1 == WORDS ? 0 : rear + 1;
  return static_cast<int>(value);
}

void engineSeed(unsigned int seed_value) {
  engineGenerator().seed(seed_value);
}

int engineRand() {
  return engineGenerator().next();
}

}  // namespace kx
