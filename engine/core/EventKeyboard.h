#pragma once
/// \file
/// EventKeyboard, with the engine's keys and keyboard actions.

#include "core/Event.h"

namespace kx {

const std::string KEYBOARD_EVENT = "kx-keyboard";

/// What happened to a key.
enum KeyboardAction {
  UNDEFINED_KEYBOARD_ACTION = -1,
  KEY_PRESSED,   ///< the key went down
  KEY_RELEASED,  ///< the key went up
  KEY_HELD,      ///< the key is down at this frame's poll; sent every frame while held
};

namespace Keyboard {

/// The engine's keys.
enum Key : int {
  UNDEFINED_KEY = -1,
  SPACE,
  ENTER,
  ESCAPE,
  TAB,
  LEFT_ARROW,
  RIGHT_ARROW,
  UP_ARROW,
  DOWN_ARROW,
  PAUSE,
  MINUS,
  PLUS,
  TILDE,
  PERIOD,
  COMMA,
  SLASH,
  EQUAL,
  BACKSLASH,
  MULTIPLY,
  QUOTE,
  SEMICOLON,
  LEFT_CONTROL,
  RIGHT_CONTROL,
  LEFT_SHIFT,
  RIGHT_SHIFT,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  NUM1,
  NUM2,
  NUM3,
  NUM4,
  NUM5,
  NUM6,
  NUM7,
  NUM8,
  NUM9,
  NUM0,
  BACKSPACE,
  LEFT_BRACKET = 74,
  RIGHT_BRACKET,
  BACKTICK,
};

}  // namespace Keyboard

/// A key went down, up, or is held. Sent by the input manager to objects
/// interested in "kx-keyboard".
class EventKeyboard : public Event {
 public:
  EventKeyboard() : key_val(Keyboard::UNDEFINED_KEY), keyboard_action(UNDEFINED_KEYBOARD_ACTION) {
    setType(KEYBOARD_EVENT);
  }
  virtual void setKey(Keyboard::Key new_key) { key_val = new_key; }
  virtual Keyboard::Key getKey() const { return key_val; }
  virtual void setKeyboardAction(KeyboardAction new_action) { keyboard_action = new_action; }
  virtual KeyboardAction getKeyboardAction() const { return keyboard_action; }

 private:
  Keyboard::Key key_val;
  KeyboardAction keyboard_action;
};

}  // namespace kx
