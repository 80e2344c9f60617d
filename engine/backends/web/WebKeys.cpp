/*
 * Turns the key codes a browser reports into engine keys and display names, and tells which of
 * those keys have their held state tracked. The web front end's pollEvent looks each key event up
 * with webKey, then asks isPolledKey about the resulting key before recording it as up or down.
 * Several codes may lead to one key, and keys without an engine counterpart still come back with a
 * name, so their events can be reported. The tables are constant and no state is kept between
 * calls, so the two functions can be called in any order.
 */
#include "backends/web/WebKeys.h"

#include <cstring>

namespace kx {

namespace {

// The keys of a browser's keyboard. Keys the engine knows are translated as the window
// front end does (the numeric keypad's -, + and * are MINUS, PLUS and MULTIPLY; the key
// left of 1 is TILDE); the others come with their names and no engine key.
const WebKey KEYS[] = {
    {"ArrowUp", Keyboard::UP_ARROW, "Up"},
    {"ArrowDown", Keyboard::DOWN_ARROW, "Down"},
    {"ArrowLeft", Keyboard::LEFT_ARROW, "Left"},
    {"ArrowRight", Keyboard::RIGHT_ARROW, "Right"},
    {"Space", Keyboard::SPACE, "Space"},
    {"Enter", Keyboard::ENTER, "Enter"},
    {"NumpadEnter", Keyboard::ENTER, "Enter"},
    {"Tab", Keyboard::TAB, "Tab"},
    {"Escape", Keyboard::ESCAPE, "Escape"},
    {"Pause", Keyboard::PAUSE, "Pause"},
    {"NumpadSubtract", Keyboard::MINUS, "Subtract"},
    {"NumpadAdd", Keyboard::PLUS, "Add"},
    {"Backquote", Keyboard::TILDE, "Tilde"},
    {"Period", Keyboard::PERIOD, "Period"},
    {"Comma", Keyboard::COMMA, "Comma"},
    {"Slash", Keyboard::SLASH, "Slash"},
    {"Equal", Keyboard::EQUAL, "Equal"},
    {"Backslash", Keyboard::BACKSLASH, "Backslash"},
    {"NumpadMultiply", Keyboard::MULTIPLY, "Multiply"},
    {"Quote", Keyboard::QUOTE, "Quote"},
    {"BracketLeft", Keyboard::LEFT_BRACKET, "LBracket"},
    {"BracketRight", Keyboard::RIGHT_BRACKET, "RBracket"},
    {"Semicolon", Keyboard::SEMICOLON, "Semicolon"},
    {"ControlLeft", Keyboard::LEFT_CONTROL, "LControl"},
    {"ControlRight", Keyboard::RIGHT_CONTROL, "RControl"},
    {"ShiftLeft", Keyboard::LEFT_SHIFT, "LShift"},
    {"ShiftRight", Keyboard::RIGHT_SHIFT, "RShift"},
    {"F1", Keyboard::F1, "F1"},
    {"F2", Keyboard::F2, "F2"},
    {"F3", Keyboard::F3, "F3"},
    {"F4", Keyboard::F4, "F4"},
    {"F5", Keyboard::F5, "F5"},
    {"F6", Keyboard::F6, "F6"},
    {"F7", Keyboard::F7, "F7"},
    {"F8", Keyboard::F8, "F8"},
    {"F9", Keyboard::F9, "F9"},
    {"F10", Keyboard::F10, "F10"},
    {"F11", Keyboard::F11, "F11"},
    {"F12", Keyboard::F12, "F12"},
    {"KeyA", Keyboard::A, "A"},
    {"KeyB", Keyboard::B, "B"},
    {"KeyC", Keyboard::C, "C"},
    {"KeyD", Keyboard::D, "D"},
    {"KeyE", Keyboard::E, "E"},
    {"KeyF", Keyboard::F, "F"},
    {"KeyG", Keyboard::G, "G"},
    {"KeyH", Keyboard::H, "H"},
    {"KeyI", Keyboard::I, "I"},
    {"KeyJ", Keyboard::J, "J"},
    {"KeyK", Keyboard::K, "K"},
    {"KeyL", Keyboard::L, "L"},
    {"KeyM", Keyboard::M, "M"},
    {"KeyN", Keyboard::N, "N"},
    {"KeyO", Keyboard::O, "O"},
    {"KeyP", Keyboard::P, "P"},
    {"KeyQ", Keyboard::Q, "Q"},
    {"KeyR", Keyboard::R, "R"},
    {"KeyS", Keyboard::S, "S"},
    {"KeyT", Keyboard::T, "T"},
    {"KeyU", Keyboard::U, "U"},
    {"KeyV", Keyboard::V, "V"},
    {"KeyW", Keyboard::W, "W"},
    {"KeyX", Keyboard::X, "X"},
    {"KeyY", Keyboard::Y, "Y"},
    {"KeyZ", Keyboard::Z, "Z"},
    {"Digit1", Keyboard::NUM1, "Num1"},
    {"Digit2", Keyboard::NUM2, "Num2"},
    {"Digit3", Keyboard::NUM3, "Num3"},
    {"Digit4", Keyboard::NUM4, "Num4"},
    {"Digit5", Keyboard::NUM5, "Num5"},
    {"Digit6", Keyboard::NUM6, "Num6"},
    {"Digit7", Keyboard::NUM7, "Num7"},
    {"Digit8", Keyboard::NUM8, "Num8"},
    {"Digit9", Keyboard::NUM9, "Num9"},
    {"Digit0", Keyboard::NUM0, "Num0"},
    {"Backspace", Keyboard::BACKSPACE, "Backspace"},
    // Keys the engine does not use, named.
    {"Minus", Keyboard::UNDEFINED_KEY, "Hyphen"},
    {"AltLeft", Keyboard::UNDEFINED_KEY, "LAlt"},
    {"AltRight", Keyboard::UNDEFINED_KEY, "RAlt"},
    {"MetaLeft", Keyboard::UNDEFINED_KEY, "LSystem"},
    {"MetaRight", Keyboard::UNDEFINED_KEY, "RSystem"},
    {"ContextMenu", Keyboard::UNDEFINED_KEY, "Menu"},
    {"PageUp", Keyboard::UNDEFINED_KEY, "PageUp"},
    {"PageDown", Keyboard::UNDEFINED_KEY, "PageDown"},
    {"End", Keyboard::UNDEFINED_KEY, "End"},
    {"Home", Keyboard::UNDEFINED_KEY, "Home"},
    {"Insert", Keyboard::UNDEFINED_KEY, "Insert"},
    {"Delete", Keyboard::UNDEFINED_KEY, "Delete"},
    {"NumpadDivide", Keyboard::UNDEFINED_KEY, "Divide"},
    {"Numpad0", Keyboard::UNDEFINED_KEY, "Numpad0"},
    {"Numpad1", Keyboard::UNDEFINED_KEY, "Numpad1"},
    {"Numpad2", Keyboard::UNDEFINED_KEY, "Numpad2"},
    {"Numpad3", Keyboard::UNDEFINED_KEY, "Numpad3"},
    {"Numpad4", Keyboard::UNDEFINED_KEY, "Numpad4"},
    {"Numpad5", Keyboard::UNDEFINED_KEY, "Numpad5"},
    {"Numpad6", Keyboard::UNDEFINED_KEY, "Numpad6"},
    {"Numpad7", Keyboard::UNDEFINED_KEY, "Numpad7"},
    {"Numpad8", Keyboard::UNDEFINED_KEY, "Numpad8"},
    {"Numpad9", Keyboard::UNDEFINED_KEY, "Numpad9"},
};

// The fallback entry lives as long as the program, because webKey hands out a reference to it. Its
// UNDEFINED_KEY fails isPolledKey, so pollEvent reports the event but records no held state for
// it.
const WebKey UNKNOWN = {"", Keyboard::UNDEFINED_KEY, "Unknown"};

}  // namespace

// The result refers to a constant table entry, not a copy, so pollEvent can put its name pointer
// in an event that outlives the call. The code must be a terminated string, since strcmp reads up
// to the terminator.
const WebKey &webKey(const char *code) {
  // A linear search in table order where the first match wins: "NumpadEnter" fails against six
  // entries and matches the seventh. The whole string must match, including case, so "F10" passes
  // over "F1". A second entry with the same code would never be reached.
  for (const WebKey &key : KEYS)
    if (std::strcmp(key.code, code) == 0) return key;
  // Callers always get a usable entry and need no check for a failed lookup.
  return UNKNOWN;
}

// pollEvent uses the key as an index into its held keys only when this returns true, so it is a
// bounds check as well as a choice of keys.
bool isPolledKey(Keyboard::Key key) {
  // UNDEFINED_KEY is refused by name, whatever its value. The range includes both ends: 0 and
  // BACKTICK pass unless excluded by name, and a key numbered above BACKTICK is refused.
  return key != Keyboard::UNDEFINED_KEY && key != Keyboard::F11 && key != Keyboard::F12 &&
         key >= 0 && key <= Keyboard::BACKTICK;
}

}  // namespace kx
