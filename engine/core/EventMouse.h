#pragma once
/// \file
/// EventMouse, with the engine's mouse actions and buttons.

#include "core/Event.h"
#include "core/Vector.h"

namespace kx {

const std::string MOUSE_EVENT = "kx-mouse";

enum MouseAction {
  UNDEFINED_MOUSE_ACTION = -1,
  MOUSE_CLICKED,  ///< a button went down
  MOUSE_HELD,     ///< a button is down at this frame's poll; sent every frame while held
  MOUSE_MOVED,    ///< the pointer moved
};

namespace Mouse {

enum Button {
  UNDEFINED_MOUSE_BUTTON = -1,
  LEFT,
  RIGHT,
  MIDDLE,
};

}  // namespace Mouse

/// A mouse action, with the pointer position in character cells of the window
/// (not world coordinates).
class EventMouse : public Event {
 public:
  EventMouse() : mouse_action(UNDEFINED_MOUSE_ACTION), mouse_button(Mouse::UNDEFINED_MOUSE_BUTTON) {
    setType(MOUSE_EVENT);
  }
  void setMouseAction(MouseAction new_action) { mouse_action = new_action; }
  MouseAction getMouseAction() const { return mouse_action; }
  void setMouseButton(Mouse::Button new_button) { mouse_button = new_button; }
  Mouse::Button getMouseButton() const { return mouse_button; }
  void setMousePosition(Vector new_position) { mouse_xy = new_position; }
  Vector getMousePosition() const { return mouse_xy; }

 private:
  MouseAction mouse_action;
  Mouse::Button mouse_button;
  Vector mouse_xy;
};

}  // namespace kx
