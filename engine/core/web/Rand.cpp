// The C library's rand() and srand() for the browser build, giving the same numbers as
// the desktop's (GNU) C library. The browser's C library draws a different sequence, and
// a game replayed in the browser must take the same random path as on the desktop. The
// generator is the engine's own (core/EngineRandom), which is written to match the
// desktop's: these two give the C library's calls a state of their own, apart from the
// engine's. Being defined here, they take the place of the library's own.

#include "core/EngineRandom.h"

namespace {

kx::EngineRandom &generator() {
  static kx::EngineRandom g;  // seeded with 1, as if srand(1) had been called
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
