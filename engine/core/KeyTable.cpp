#include "core/internal/KeyTable.h"

#include <cstring>

namespace kx {

namespace {

// Per key: engine key, replay name, window and browser name, browser codes, terminal
// name, terminal bytes and sequences, keyboard-protocol code, polled, character. The engine's keys
// come in the order their KEY_HELD events go out. The numeric keypad's -, + and * are
// MINUS, PLUS and MULTIPLY; the key left of 1 is TILDE; F11, F12 and BACKTICK are never
// polled (F11 and F12 come as presses and releases only; BACKTICK only from a terminal).
// clang-format off
const KeyInfo KEYS[] = {
    {Keyboard::UP_ARROW, "UP_ARROW", "Up", {"ArrowUp"}, "Up", {"\x1b[A", "\x1bOA"}, 0, true, ""},
    {Keyboard::DOWN_ARROW, "DOWN_ARROW", "Down", {"ArrowDown"}, "Down", {"\x1b[B", "\x1bOB"}, 0, true, ""},
    {Keyboard::LEFT_ARROW, "LEFT_ARROW", "Left", {"ArrowLeft"}, "Left", {"\x1b[D", "\x1bOD"}, 0, true, ""},
    {Keyboard::RIGHT_ARROW, "RIGHT_ARROW", "Right", {"ArrowRight"}, "Right", {"\x1b[C", "\x1bOC"}, 0, true, ""},
    {Keyboard::SPACE, "SPACE", "Space", {"Space"}, "Space", {" "}, 0, true, " "},
    {Keyboard::ENTER, "ENTER", "Enter", {"Enter", "NumpadEnter"}, "Enter", {"\r", "\n"}, 57414, true, ""},
    {Keyboard::TAB, "TAB", "Tab", {"Tab"}, "Tab", {"\t", "\x1b[Z"}, 0, true, ""},
    {Keyboard::ESCAPE, "ESCAPE", "Escape", {"Escape"}, "Escape", {"\x1b"}, 0, true, ""},
    {Keyboard::PAUSE, "PAUSE", "Pause", {"Pause"}, "Pause", {nullptr}, 57362, true, ""},
    {Keyboard::MINUS, "MINUS", "Subtract", {"NumpadSubtract"}, "-", {"-"}, 57412, true, "-"},
    {Keyboard::PLUS, "PLUS", "Add", {"NumpadAdd"}, "+", {"+"}, 57413, true, "+"},
    {Keyboard::TILDE, "TILDE", "Tilde", {"Backquote"}, "~", {"~"}, 0, true, "~"},
    {Keyboard::PERIOD, "PERIOD", "Period", {"Period"}, ".", {"."}, 57409, true, "."},
    {Keyboard::COMMA, "COMMA", "Comma", {"Comma"}, ",", {","}, 0, true, ","},
    {Keyboard::SLASH, "SLASH", "Slash", {"Slash"}, "/", {"/"}, 57410, true, "/"},
    {Keyboard::EQUAL, "EQUAL", "Equal", {"Equal"}, "=", {"="}, 57415, true, "="},
    {Keyboard::BACKSLASH, "BACKSLASH", "Backslash", {"Backslash"}, "\\", {"\\"}, 0, true, "\\"},
    {Keyboard::MULTIPLY, "MULTIPLY", "Multiply", {"NumpadMultiply"}, "*", {"*"}, 57411, true, "*"},
    {Keyboard::QUOTE, "QUOTE", "Quote", {"Quote"}, "'", {"'"}, 0, true, "'"},
    {Keyboard::LEFT_BRACKET, "LEFT_BRACKET", "LBracket", {"BracketLeft"}, "[", {"["}, 0, true, "["},
    {Keyboard::RIGHT_BRACKET, "RIGHT_BRACKET", "RBracket", {"BracketRight"}, "]", {"]"}, 0, true, "]"},
    {Keyboard::SEMICOLON, "SEMICOLON", "Semicolon", {"Semicolon"}, ";", {";"}, 0, true, ";"},
    {Keyboard::LEFT_CONTROL, "LEFT_CONTROL", "LControl", {"ControlLeft"}, "LControl", {nullptr}, 57442, true, ""},
    {Keyboard::RIGHT_CONTROL, "RIGHT_CONTROL", "RControl", {"ControlRight"}, "RControl", {nullptr}, 57448, true, ""},
    {Keyboard::LEFT_SHIFT, "LEFT_SHIFT", "LShift", {"ShiftLeft"}, "LShift", {nullptr}, 57441, true, ""},
    {Keyboard::RIGHT_SHIFT, "RIGHT_SHIFT", "RShift", {"ShiftRight"}, "RShift", {nullptr}, 57447, true, ""},
    {Keyboard::F1, "F1", "F1", {"F1"}, "F1", {"\x1bOP", "\x1b[P", "\x1b[11~"}, 0, true, ""},
    {Keyboard::F2, "F2", "F2", {"F2"}, "F2", {"\x1bOQ", "\x1b[Q", "\x1b[12~"}, 0, true, ""},
    {Keyboard::F3, "F3", "F3", {"F3"}, "F3", {"\x1bOR", "\x1b[R", "\x1b[13~"}, 0, true, ""},
    {Keyboard::F4, "F4", "F4", {"F4"}, "F4", {"\x1bOS", "\x1b[S", "\x1b[14~"}, 0, true, ""},
    {Keyboard::F5, "F5", "F5", {"F5"}, "F5", {"\x1b[15~"}, 0, true, ""},
    {Keyboard::F6, "F6", "F6", {"F6"}, "F6", {"\x1b[17~"}, 0, true, ""},
    {Keyboard::F7, "F7", "F7", {"F7"}, "F7", {"\x1b[18~"}, 0, true, ""},
    {Keyboard::F8, "F8", "F8", {"F8"}, "F8", {"\x1b[19~"}, 0, true, ""},
    {Keyboard::F9, "F9", "F9", {"F9"}, "F9", {"\x1b[20~"}, 0, true, ""},
    {Keyboard::F10, "F10", "F10", {"F10"}, "F10", {"\x1b[21~"}, 0, true, ""},
    {Keyboard::F11, "F11", "F11", {"F11"}, "F11", {"\x1b[23~"}, 0, false, ""},
    {Keyboard::F12, "F12", "F12", {"F12"}, "F12", {"\x1b[24~"}, 0, false, ""},
    {Keyboard::A, "A", "A", {"KeyA"}, "a", {"a", "A"}, 0, true, "A"},
    {Keyboard::B, "B", "B", {"KeyB"}, "b", {"b", "B"}, 0, true, "B"},
    {Keyboard::C, "C", "C", {"KeyC"}, "c", {"c", "C"}, 0, true, "C"},
    {Keyboard::D, "D", "D", {"KeyD"}, "d", {"d", "D"}, 0, true, "D"},
    {Keyboard::E, "E", "E", {"KeyE"}, "e", {"e", "E"}, 0, true, "E"},
    {Keyboard::F, "F", "F", {"KeyF"}, "f", {"f", "F"}, 0, true, "F"},
    {Keyboard::G, "G", "G", {"KeyG"}, "g", {"g", "G"}, 0, true, "G"},
    {Keyboard::H, "H", "H", {"KeyH"}, "h", {"h", "H"}, 0, true, "H"},
    {Keyboard::I, "I", "I", {"KeyI"}, "i", {"i", "I"}, 0, true, "I"},
    {Keyboard::J, "J", "J", {"KeyJ"}, "j", {"j", "J"}, 0, true, "J"},
    {Keyboard::K, "K", "K", {"KeyK"}, "k", {"k", "K"}, 0, true, "K"},
    {Keyboard::L, "L", "L", {"KeyL"}, "l", {"l", "L"}, 0, true, "L"},
    {Keyboard::M, "M", "M", {"KeyM"}, "m", {"m", "M"}, 0, true, "M"},
    {Keyboard::N, "N", "N", {"KeyN"}, "n", {"n", "N"}, 0, true, "N"},
    {Keyboard::O, "O", "O", {"KeyO"}, "o", {"o", "O"}, 0, true, "O"},
    {Keyboard::P, "P", "P", {"KeyP"}, "p", {"p", "P"}, 0, true, "P"},
    {Keyboard::Q, "Q", "Q", {"KeyQ"}, "q", {"q", "Q"}, 0, true, "Q"},
    {Keyboard::R, "R", "R", {"KeyR"}, "r", {"r", "R"}, 0, true, "R"},
    {Keyboard::S, "S", "S", {"KeyS"}, "s", {"s", "S"}, 0, true, "S"},
    {Keyboard::T, "T", "T", {"KeyT"}, "t", {"t", "T"}, 0, true, "T"},
    {Keyboard::U, "U", "U", {"KeyU"}, "u", {"u", "U"}, 0, true, "U"},
    {Keyboard::V, "V", "V", {"KeyV"}, "v", {"v", "V"}, 0, true, "V"},
    {Keyboard::W, "W", "W", {"KeyW"}, "w", {"w", "W"}, 0, true, "W"},
    {Keyboard::X, "X", "X", {"KeyX"}, "x", {"x", "X"}, 0, true, "X"},
    {Keyboard::Y, "Y", "Y", {"KeyY"}, "y", {"y", "Y"}, 0, true, "Y"},
    {Keyboard::Z, "Z", "Z", {"KeyZ"}, "z", {"z", "Z"}, 0, true, "Z"},
    {Keyboard::NUM1, "NUM1", "Num1", {"Digit1"}, "1", {"1"}, 57400, true, "1"},
    {Keyboard::NUM2, "NUM2", "Num2", {"Digit2"}, "2", {"2"}, 57401, true, "2"},
    {Keyboard::NUM3, "NUM3", "Num3", {"Digit3"}, "3", {"3"}, 57402, true, "3"},
    {Keyboard::NUM4, "NUM4", "Num4", {"Digit4"}, "4", {"4"}, 57403, true, "4"},
    {Keyboard::NUM5, "NUM5", "Num5", {"Digit5"}, "5", {"5"}, 57404, true, "5"},
    {Keyboard::NUM6, "NUM6", "Num6", {"Digit6"}, "6", {"6"}, 57405, true, "6"},
    {Keyboard::NUM7, "NUM7", "Num7", {"Digit7"}, "7", {"7"}, 57406, true, "7"},
    {Keyboard::NUM8, "NUM8", "Num8", {"Digit8"}, "8", {"8"}, 57407, true, "8"},
    {Keyboard::NUM9, "NUM9", "Num9", {"Digit9"}, "9", {"9"}, 57408, true, "9"},
    {Keyboard::NUM0, "NUM0", "Num0", {"Digit0"}, "0", {"0"}, 57399, true, "0"},
    {Keyboard::BACKSPACE, "BACKSPACE", "Backspace", {"Backspace"}, "Backspace", {"\x7f", "\x08"}, 0, true, ""},
    {Keyboard::BACKTICK, "BACKTICK", nullptr, {nullptr}, "`", {"`"}, 0, false, "`"},
    // Keys the front ends name that the engine does not use.
    {Keyboard::UNDEFINED_KEY, nullptr, "Hyphen", {"Minus"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "LAlt", {"AltLeft"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "RAlt", {"AltRight"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "LSystem", {"MetaLeft"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "RSystem", {"MetaRight"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Menu", {"ContextMenu"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "PageUp", {"PageUp"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "PageDown", {"PageDown"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "End", {"End"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Home", {"Home"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Insert", {"Insert"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Delete", {"Delete"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Divide", {"NumpadDivide"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad0", {"Numpad0"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad1", {"Numpad1"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad2", {"Numpad2"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad3", {"Numpad3"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad4", {"Numpad4"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad5", {"Numpad5"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad6", {"Numpad6"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad7", {"Numpad7"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad8", {"Numpad8"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Numpad9", {"Numpad9"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "F13", {nullptr}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "F14", {nullptr}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "F15", {nullptr}, nullptr, {nullptr}, 0, false, ""},
};
// clang-format on

static_assert(sizeof(KEYS) / sizeof(KEYS[0]) == KEY_TABLE_SIZE, "KEY_TABLE_SIZE counts the table");

// The table's entry of each engine key by value, filled on first use.
struct ByValue {
  const KeyInfo *entries[Keyboard::BACKTICK + 1] = {};
  ByValue() {
    for (const KeyInfo &info : KEYS)
      if (info.key != Keyboard::UNDEFINED_KEY) entries[info.key] = &info;
  }
};

const ByValue &byValue() {
  static const ByValue table;
  return table;
}

}  // namespace

const KeyInfo *keyTable() {
  return KEYS;
}

const KeyInfo *keyInfo(Keyboard::Key key) {
  if (key < 0 || key > Keyboard::BACKTICK) return nullptr;
  return byValue().entries[key];
}

bool isPolledKey(Keyboard::Key key) {
  const KeyInfo *p_info = keyInfo(key);
  return p_info && p_info->polled;
}

const KeyInfo *keyOfReplayName(const std::string &name) {
  for (const KeyInfo &info : KEYS)
    if (info.replay_name && name == info.replay_name) return &info;
  return nullptr;
}

const KeyInfo *keyOfBrowserCode(const char *code) {
  for (const KeyInfo &info : KEYS)
    for (const char *browser : info.browser)
      if (browser && std::strcmp(browser, code) == 0) return &info;
  return nullptr;
}

const KeyInfo *keyOfTerminalSequence(const std::string &sequence) {
  for (const KeyInfo &info : KEYS)
    for (const char *terminal : info.terminal)
      if (terminal && sequence == terminal) return &info;
  return nullptr;
}

const KeyInfo *keyOfProtocolCode(long code) {
  if (code == 0) return nullptr;
  for (const KeyInfo &info : KEYS)
    if (info.protocol_code == code) return &info;
  return nullptr;
}

}  // namespace kx
