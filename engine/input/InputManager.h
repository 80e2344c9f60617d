#pragma once
/// \file
/// InputManager: turns window events and held keys and buttons into engine events.

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/Manager.h"
#include "core/Vector.h"

namespace kx {

/// One input event in the engine's terms, as the input manager delivers it (from the
/// window, or from a replay file); mouse positions are in view cells.
struct StepEvent {
  enum Kind { CLOSED, KEY_PRESSED, KEY_RELEASED, MOUSE_MOVED, MOUSE_CLICKED };
  Kind kind = CLOSED;
  Keyboard::Key key = Keyboard::UNDEFINED_KEY;
  /// The platform's name of the key, for the input manager's messages.
  const char *key_name = "Unknown";
  Mouse::Button button = Mouse::UNDEFINED_MOUSE_BUTTON;
  Vector position;
};

/// Once per frame drains the display window's event queue (key presses and releases,
/// mouse clicks and moves, window close), then polls the mouse buttons and a fixed set
/// of keys and sends MOUSE_HELD and KEY_HELD events for those that are down. Objects
/// receive them through their interest in "kx-keyboard" and "kx-mouse".
class InputManager : public Manager {
 public:
  static InputManager &getInstance();
  InputManager(const InputManager &) = delete;
  void operator=(const InputManager &) = delete;

  /// Needs the display manager started first; turns the window's key repeat off.
  /// Returns 0, or -1.
  int startUp() override;
  /// Turns the window's key repeat back on.
  void shutDown() override;
  /// "kx-keyboard" and "kx-mouse".
  bool isValid(std::string event_type) const override;
  /// Reads and dispatches this frame's input (from the replay file when one plays). A
  /// window close request sets game over and drops the rest of the frame's input.
  void getInput();

 private:
  InputManager();
  /// Delivers one event; false for a window close, after setting game over.
  bool deliver(const StepEvent &event);
  /// Delivers the held buttons, then the held keys (indexed by engine key).
  void deliverHeld(const bool *keys, const bool *buttons, Vector pointer);
};

}  // namespace kx
