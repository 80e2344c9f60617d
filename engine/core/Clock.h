#pragma once
/// \file
/// Clock: a microsecond stopwatch for the game loop.

namespace kx {

/// Measures intervals in microseconds. Readings are 32-bit and wrap; differences are
/// taken in the same wrapping arithmetic, so any interval under about 35 minutes is exact.
/// The time source is monotonic: changes of day, month or wall-clock time do not disturb it.
class Clock {
 public:
  Clock();
  /// Microseconds since the previous mark; then marks now.
  int delta();
  /// Microseconds since the previous mark; the mark stays.
  int split() const;

 private:
  int previous_time;
};

}  // namespace kx
