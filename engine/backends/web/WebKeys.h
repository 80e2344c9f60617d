#pragma once
/// \file
/// INTERNAL: not installed. The browser front end's keys: KeyboardEvent.code values to
/// engine keys, with the names the window front end gives the same keys.

#include "core/EventKeyboard.h"

namespace kx {

/// One key of the browser's keyboard.
struct WebKey {
  /// The KeyboardEvent.code value ("KeyA", "ArrowUp", ...).
  const char *code;
  /// The engine key; UNDEFINED_KEY for keys the engine does not use.
  Keyboard::Key key;
  /// The name in messages, as the window front end calls the key ("A", "Up", ...).
  const char *name;
};

/// The key of a KeyboardEvent.code value; an UNDEFINED_KEY named "Unknown" for codes
/// outside the table.
const WebKey &webKey(const char *code);

/// True for the keys whose holding is reported every step (all engine keys but F11 and
/// F12, which are translated for presses and releases only).
bool isPolledKey(Keyboard::Key key);

}  // namespace kx
