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
  // Added later, after the first keys so that their values stay.
  HOME,
  END,
  PAGE_UP,
  PAGE_DOWN,
  INSERT,
  DELETE,
  NUMPAD0,
  NUMPAD1,
  NUMPAD2,
  NUMPAD3,
  NUMPAD4,
  NUMPAD5,
  NUMPAD6,
  NUMPAD7,
  NUMPAD8,
  NUMPAD9,
  NUMPAD_DIVIDE,
  NUMPAD_DECIMAL,
};

/// One more than the highest key value: arrays indexed by key have this many entries.
constexpr int KEY_VALUES = NUMPAD_DECIMAL + 1;

}  // namespace Keyboard

/// A key went down, up, or is held. Sent by the input manager to objects
/// interested in "kx-keyboard".
///
/// A press also says what the player typed: the character the key gave with the
/// modifiers and the keyboard layout of the moment ('>' for Shift+., 'A' for Shift+a, a
/// composed 'é'), 0 when it gave none (arrows, function keys, Ctrl with a letter), and
/// which of Shift, Ctrl and Alt were down. A character typed without a key of the
/// engine's (a key the engine has no value for, a composed or pasted character) comes
/// as a KEY_PRESSED with key UNDEFINED_KEY and the character, without KEY_HELD. (In the
/// window and the browser such a key's release still comes, as UNDEFINED_KEY without a
/// character; a character alone, composed, pasted or from a terminal, has none.)
///
/// With key repeat configured, a held key's press comes again at that rate, flagged
/// `isRepeat()`, with the character and modifiers of its last real press.
class EventKeyboard : public Event {
 public:
  EventKeyboard() : key_val(Keyboard::UNDEFINED_KEY), keyboard_action(UNDEFINED_KEYBOARD_ACTION) {
    setType(KEYBOARD_EVENT);
  }
  virtual void setKey(Keyboard::Key new_key) { key_val = new_key; }
  virtual Keyboard::Key getKey() const { return key_val; }
  virtual void setKeyboardAction(KeyboardAction new_action) { keyboard_action = new_action; }
  virtual KeyboardAction getKeyboardAction() const { return keyboard_action; }
  /// The character typed (a Unicode code point); 0 for none.
  char32_t getCharacter() const { return character; }
  void setCharacter(char32_t new_character) { character = new_character; }
  bool isShift() const { return shift; }
  void setShift(bool down) { shift = down; }
  bool isControl() const { return control; }
  void setControl(bool down) { control = down; }
  bool isAlt() const { return alt; }
  void setAlt(bool down) { alt = down; }
  /// True for a KEY_PRESSED the input manager repeats while the key is held
  /// ("key_repeat_delay", "key_repeat_interval"); false for a real press.
  bool isRepeat() const { return repeat; }
  void setRepeat(bool repeated) { repeat = repeated; }

 private:
  Keyboard::Key key_val;
  KeyboardAction keyboard_action;
  char32_t character = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool repeat = false;
};

}  // namespace kx
