#pragma once
/// \file
/// INTERNAL: not installed. The one table of the keyboard's keys, which every front end
/// (window, terminal, browser), the input manager and the replay files read: for each key
/// its engine key, its names, its browser codes, what a terminal sends for it, and
/// whether it is polled. Beside the engine's keys it holds the keys the front ends name
/// without the engine using them, so that their messages can name them too.

#include <string>

#include "core/EventKeyboard.h"

namespace kx {

/// One key of the table.
struct KeyInfo {
  /// The engine key; UNDEFINED_KEY for a key the front ends only name.
  Keyboard::Key key;
  /// The name in replay files ("UP_ARROW"); nullptr for a key the engine does not use.
  const char *replay_name;
  /// The name in the input manager's messages from the window and the browser ("Up",
  /// "Subtract", "Hyphen"): the window library's name of the key.
  const char *name;
  /// The browser's KeyboardEvent.code values for the key ("ArrowUp"); nullptr past the
  /// last.
  const char *browser[2];
  /// The name in the messages from a terminal ("a", "-", "Up"); nullptr when a terminal
  /// never reports the key.
  const char *terminal_name;
  /// What a terminal sends for the key without modifiers: single bytes ("a", "\r"), and
  /// the escape sequences ESC [ letter, ESC O letter, ESC [ number ~ (a terminal may
  /// put modifier fields before the letter or the ~, or end it with ^, $ or @ for Ctrl,
  /// Shift or both) and the Linux console's ESC [ [ letter. nullptr past the last.
  const char *terminal[4];
  /// The terminal keyboard protocol's code for the key where it is not an ASCII byte
  /// (57362 for Pause, the keypad's codes); 0 for none.
  long protocol_code;
  /// True for the keys that KEY_HELD events and polling cover, in the table's order.
  bool polled;
  /// The character a printable key stands for in messages ("A", "1", "-", " "); "" for
  /// the others.
  const char *text;
};

/// How many keys the table holds.
constexpr int KEY_TABLE_SIZE = 103;

/// The table, KEY_TABLE_SIZE keys: the engine's keys in the order their KEY_HELD events
/// go out, then the keys the front ends only name.
const KeyInfo *keyTable();
/// The entry of an engine key; nullptr for UNDEFINED_KEY and values without a key.
const KeyInfo *keyInfo(Keyboard::Key key);
/// True for the keys polled for KEY_HELD and answered by isKeyDown: every engine key
/// but F11 and F12 (translated for presses and releases only), BACKTICK and the keys
/// after it (Home to the keypad's '.': presses and releases only).
bool isPolledKey(Keyboard::Key key);

/// The key of a replay file's key name; nullptr for a name not in the table.
const KeyInfo *keyOfReplayName(const std::string &name);
/// The key of a KeyboardEvent.code value; nullptr for codes outside the table.
const KeyInfo *keyOfBrowserCode(const char *code);
/// The key a terminal sends as `sequence` (one byte or an unmodified escape sequence, as
/// in KeyInfo::terminal); nullptr for none.
const KeyInfo *keyOfTerminalSequence(const std::string &sequence);
/// The key of a keyboard-protocol code beyond ASCII; nullptr for none.
const KeyInfo *keyOfProtocolCode(long code);

}  // namespace kx
