#pragma once
/// \file
/// The course of a sound or music that plays without an audio device: nothing is heard,
/// but it plays for as long as it would have.

#include <chrono>

namespace kx {

/// Answers "is it playing?" for a silent sound: from `start` until its length has passed
/// (or, looping, until `stop`).
class SilentPlayback {
 public:
  /// Sets how long one pass lasts.
  void setLength(std::chrono::microseconds new_length) { length = new_length; }
  /// Starts a pass now; with `loop`, passes follow each other until `stop`.
  void start(bool loop) {
    looping = loop;
    started = true;
    since = std::chrono::steady_clock::now();
  }
  /// Ends the playing.
  void stop() { started = false; }
  /// True while it would be heard.
  bool playing() const {
    if (!started) return false;
    return looping || std::chrono::steady_clock::now() - since < length;
  }

 private:
  std::chrono::microseconds length{0};
  std::chrono::steady_clock::time_point since;
  bool started = false;
  bool looping = false;
};

}  // namespace kx
