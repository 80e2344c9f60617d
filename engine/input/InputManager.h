#pragma once
/// \file
/// InputManager: turns window events and held keys and buttons into engine events.

#include "core/Manager.h"

namespace kx {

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
  /// Reads and dispatches this frame's input. A window close request sets game over
  /// and drops the rest of the frame's input.
  void getInput();

 private:
  InputManager();
};

}  // namespace kx
