#pragma once
/// \file
/// INTERNAL: not installed. Reads what a terminal sends (key bytes, escape sequences,
/// SGR mouse reports, the kitty keyboard protocol's reports) and turns key bytes, which
/// carry no releases, into presses, holds and releases.

#include <cstddef>
#include <string>
#include <vector>

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"

namespace kx {

/// One thing the terminal said.
struct TerminalToken {
  enum Kind {
    KEY,          ///< a key's bytes (a first press or a repeat: terminals do not tell)
    KEY_PRESS,    ///< keyboard protocol: the key went down
    KEY_REPEAT,   ///< keyboard protocol: the key repeats
    KEY_RELEASE,  ///< keyboard protocol: the key went up
    MOUSE,        ///< an SGR mouse report
    PROTOCOL,     ///< the terminal answered that it speaks the keyboard protocol
    INTERRUPT,    ///< Ctrl+C reported by the keyboard protocol (no signal comes then)
  };
  Kind kind = KEY;
  Keyboard::Key key = Keyboard::UNDEFINED_KEY;
  /// The key's name for messages ("a", "Up", "F5", ...).
  const char *name = "Unknown";
  /// Keys: the character typed (0 for none) and the modifiers the terminal told. A
  /// character without a key of the engine's comes as a KEY with UNDEFINED_KEY.
  char32_t character = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
  /// Mouse: the button code of the report (0 left, 1 middle, 2 right, 3 none, +32
  /// motion, +64 wheel; modifiers +4, +8, +16), the cell (0-based) and whether the
  /// report was a release ('m').
  int mouse_code = 0;
  int column = 0;
  int row = 0;
  bool mouse_release = false;
};

/// A byte-stream reader. Feed it what the terminal sent, in pieces of any size: a
/// sequence split across two reads is completed by the next. Unknown or malformed
/// sequences are skipped; a sequence longer than 64 bytes is dropped whole.
class TerminalInputParser {
 public:
  /// Reads `length` bytes, appending every complete token to `out`.
  void feed(const char *data, std::size_t length, std::vector<TerminalToken> &out);
  /// Called when the terminal has nothing more for now: a lone Escape byte still waiting
  /// for the rest of a sequence becomes the Escape key.
  void flush(std::vector<TerminalToken> &out);
  /// Bytes of an unfinished sequence kept for the next feed.
  std::size_t pending() const { return partial.size(); }

 private:
  // Parses one sequence at the start of `s`; returns the bytes used, 0 when `s` is the
  // beginning of a sequence that needs more bytes.
  std::size_t parseOne(const std::string &s, std::vector<TerminalToken> &out) const;
  std::string partial;
};

/// Derives presses, holds and releases from key tokens.
///
/// A key's first byte is its press; it is held from then on while bytes for it keep
/// coming. Without the keyboard protocol it is released when no byte came for
/// `first_ms` after the first one (the terminal's delay before repeating) or for
/// `repeat_ms` after a repeat. With the keyboard protocol, presses and releases are the
/// terminal's own.
class KeyTracker {
 public:
  struct Change {
    Keyboard::Key key;
    const char *name;
    bool pressed;  ///< true: press, false: release
    /// Presses: the character typed and the modifiers, as the press's token told them.
    char32_t character = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
  };
  KeyTracker(int delay_ms = 500, int repeat_after_ms = 100)
      : first_ms(delay_ms), repeat_ms(repeat_after_ms) {}
  /// A key token at time `now_ms`; appends a press when the key was up. A character
  /// without a key (UNDEFINED_KEY) is a press of its own each time, never held.
  void token(const TerminalToken &token, long long now_ms, std::vector<Change> &out);
  /// Releases the keys whose bytes stopped coming, as of `now_ms`.
  void expire(long long now_ms, std::vector<Change> &out);
  bool isHeld(Keyboard::Key key) const;
  /// Releases every held key (the terminal lost focus or the front end closes).
  void releaseAll(std::vector<Change> &out);

 private:
  struct State {
    bool held = false;
    bool repeated = false;
    bool exact = false;  // pressed through the keyboard protocol: wait for its release
    long long last = 0;
    const char *name = "Unknown";
  };
  int first_ms;
  int repeat_ms;
  State keys[Keyboard::KEY_VALUES];
};

}  // namespace kx
