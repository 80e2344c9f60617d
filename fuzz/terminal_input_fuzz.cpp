// libFuzzer target for the terminal input reader: the bytes a terminal (or anything
// pretending to be one) sends, cut into pieces at sizes taken from the input itself, go
// through the byte parser and the key tracker. Every token must name a key in the
// engine's table (or none, then with a character for a press), mouse cells must not be
// negative, the unfinished sequence
// kept between reads stays bounded, and the tracker's presses and releases alternate.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "backends/terminal/TerminalInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kx::TerminalInputParser parser;
  kx::KeyTracker tracker(50, 10);
  std::vector<kx::TerminalToken> tokens;
  std::vector<kx::KeyTracker::Change> changes;
  bool down[kx::Keyboard::KEY_VALUES] = {};
  long long now = 0;
  size_t at = 0;
  while (at < size) {
    // The first byte of each piece says how long the piece is and how much time passed.
    const size_t piece = 1 + data[at] % 37;
    now += data[at] % 64;
    at++;
    const size_t length = piece < size - at ? piece : size - at;
    tokens.clear();
    parser.feed(reinterpret_cast<const char *>(data + at), length, tokens);
    at += length;
    if (at % 3 == 0) parser.flush(tokens);
    if (parser.pending() > 64) std::abort();
    changes.clear();
    for (const kx::TerminalToken &token : tokens) {
      if (token.key < kx::Keyboard::UNDEFINED_KEY || token.key >= kx::Keyboard::KEY_VALUES)
        std::abort();
      if (token.kind == kx::TerminalToken::MOUSE && (token.column < 0 || token.row < 0))
        std::abort();
      if (token.name == nullptr) std::abort();
      tracker.token(token, now, changes);
    }
    tracker.expire(now, changes);
    for (const kx::KeyTracker::Change &change : changes) {
      if (change.key < kx::Keyboard::UNDEFINED_KEY || change.key >= kx::Keyboard::KEY_VALUES)
        std::abort();
      if (change.key == kx::Keyboard::UNDEFINED_KEY) {
        // A character without a key: a press with its character, never held.
        if (!change.pressed || change.character == 0 || change.character > 0x10ffff) std::abort();
        continue;
      }
      if (down[change.key] == change.pressed)
        std::abort();  // press after press, release after release
      down[change.key] = change.pressed;
    }
  }
  return 0;
}
