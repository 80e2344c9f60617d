/*
 * Keeps one 32-bit reading of the platform's monotonic microsecond counter as the mark, first set
 * on construction, and returns the wrapped distance from it.
 */
#include "core/Clock.h"

#include <cstdint>

#include "core/internal/Platform.h"

namespace kx {

namespace {

// The current reading, reduced to 32 bits.
std::uint32_t now() {
  return static_cast<std::uint32_t>(platform::monotonicMicroseconds());
}

// Wrapping difference of two readings.
int difference(std::uint32_t later, std::uint32_t earlier) {
  // A reading of 10 after 4294967290 gives 16.
  return static_cast<int>(static_cast<std::int32_t>(later - earlier));
}

}  // namespace

Clock::Clock() : previous_time(static_cast<int>(now())) {}

int Clock::delta() {
  const std::uint32_t t = now();
  const int d = difference(t, static_cast<std::uint32_t>(previous_time));
  // The same reading ends this interval and starts the next, so no time is lost between calls.
  previous_time = static_cast<int>(t);
  return d;
}

int Clock::split() const {
  return difference(now(), static_cast<std::uint32_t>(previous_time));
}

}  // namespace kx
