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
/// Without the keyboard protocol a key's bytes are read by their spacing:
/// - a byte of a key that is up is a press, and the key is held from then on;
/// - a byte less than `stream_ms` after the key's previous byte is the terminal's
///   auto-repeat: the key stays held, no press. Once a key repeats, bytes up to
///   `repeat_ms` apart keep it so (the stream's jitter);
/// - any other byte of a held key is a new tap: a release and a press at once, so the
///   key counts once more as pressed and is still down for whoever polls it. The first
///   byte of an auto-repeat, after the terminal's delay, is such a byte too;
/// - the key is released when no byte came for `first_ms` after a press (the
///   terminal's delay before repeating) or for `repeat_ms` after a repeat.
/// With the keyboard protocol, presses and releases are the terminal's own.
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
  /// Auto-repeat comes about 30 bytes a second (33 ms apart, 40 at 25 a second); people
  /// rarely tap one key faster than every 80 ms.
  static constexpr int STREAM_MS = 60;
  KeyTracker(int delay_ms = 500, int repeat_after_ms = 100, int stream_gap_ms = STREAM_MS)
      : first_ms(delay_ms), repeat_ms(repeat_after_ms), stream_ms(stream_gap_ms) {}
  /// A key token at time `now_ms`; appends a press (after a release, for a new tap of a
  /// held key) when it is one. A character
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
  int stream_ms;
  State keys[Keyboard::KEY_VALUES];
};

}  // namespace kx
