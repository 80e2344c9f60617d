#pragma once
/// \file
/// InputEvent (also called StepEvent): one input event in the engine's terms.

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/Vector.h"

namespace kx {

/// The key name of a key event that only brings a character (key UNDEFINED_KEY).
constexpr const char *TEXT_KEY_NAME = "Text";

/// One input event in the engine's terms: the window closed, a key went down or up, the
/// mouse moved or clicked. A front end queues it with the mouse position in window
/// pixels; the input manager delivers it (from the window, or from a replay file) with
/// the position in view cells.
struct InputEvent {
  /// Scoped, so that its names do not hide the actions of the same names in kx.
  enum class Kind { CLOSED, KEY_PRESSED, KEY_RELEASED, MOUSE_MOVED, MOUSE_CLICKED };
  Kind kind = Kind::CLOSED;
  Keyboard::Key key = Keyboard::UNDEFINED_KEY;
  /// The platform's name of the key, for the input manager's messages ("A", "Hyphen", ...).
  const char *key_name = "Unknown";
  /// Key presses: the character typed (0 for none) and the modifiers down.
  char32_t character = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
  Mouse::Button button = Mouse::UNDEFINED_MOUSE_BUTTON;
  /// Where the mouse is, for MOUSE_MOVED and MOUSE_CLICKED: window pixels as a front end
  /// queues it, view cells as the input manager delivers it and a replay file keeps it.
  Vector position;
};

/// The name the input manager and the replay file give an input event of one step.
using StepEvent = InputEvent;

}  // namespace kx
