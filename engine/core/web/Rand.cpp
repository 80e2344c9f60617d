// The C library's rand() and srand() for the browser build, giving the same numbers as
// the desktop's (GNU) C library: an additive feedback generator of 31 words,
// r[i] = r[i-31] + r[i-3] (mod 2^32), seeded by a Lehmer sequence and run 310 steps in,
// each number being a word shifted right by one. The browser's C library draws a
// different sequence, and a game replayed in the browser must take the same random path
// as on the desktop. Being defined here, these take the place of the library's own.

#include <cstdint>

namespace {

const int DEGREE = 31;
const int SEPARATION = 3;

struct Generator {
  std::uint32_t words[DEGREE] = {};
  int front = SEPARATION;  // r[i-3] ... the newer of the two words added
  int rear = 0;            // r[i-31]

  void seed(unsigned int seed_value) {
    std::int32_t word = static_cast<std::int32_t>(seed_value == 0 ? 1 : seed_value);
    words[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < DEGREE; i++) {
      // 16807 * word mod (2^31 - 1), without overflow (Schrage's method).
      const std::int32_t high = word / 127773;
      const std::int32_t low = word % 127773;
      word = 16807 * low - 2836 * high;
      if (word < 0) word += 2147483647;
      words[i] = static_cast<std::uint32_t>(word);
    }
    front = SEPARATION;
    rear = 0;
    for (int i = 0; i < 10 * DEGREE; i++) next();
  }

  int next() {
    words[front] += words[rear];
    const int result = static_cast<int>(words[front] >> 1);
    front = (front + 1) % DEGREE;
    rear = (rear + 1) % DEGREE;
    return result;
  }
};

Generator &generator() {
  static Generator g = [] {
    Generator fresh;
    fresh.seed(1);  // as if srand(1) had been called
    return fresh;
  }();
  return g;
}

}  // namespace

extern "C" {

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-msc51-cpp)
void srand(unsigned int seed) {
  generator().seed(seed);
}

// NOLINTNEXTLINE(cert-msc50-cpp)
int rand(void) {
  return generator().next();
}

}  // extern "C"
