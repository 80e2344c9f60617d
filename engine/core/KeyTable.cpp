/*
 * Holds one constant table that ties each key's engine value to the names and codes it goes by in
 * replays, windows, browsers and terminals, and answers lookups in it. Searches by name or code
 * walk the table from the top and return the first matching row, while lookups by engine key go
 * through an index built from the same rows on first use. Results are pointers into the table
 * itself, so they stay valid for the whole run and must not be freed; a null pointer means that no
 * row matches. A new key therefore needs just one row here and a matching KEY_TABLE_SIZE.
 */
#include "core/internal/KeyTable.h"

#include <cstring>

namespace kx {

namespace {

// Per key: engine key, replay name, window and browser name, browser codes, terminal
// name, terminal bytes and sequences, keyboard-protocol code, polled, character. The engine's keys
// come in the order their KEY_HELD events go out; the keys added after BACKTICK (Home,
// End, Page Up and Down, Insert, Delete, the keypad's digits, / and .) are never polled
// and stand among the named keys, where the window's codes put them. The keypad's Enter
// is ENTER. The numeric keypad's -, + and * are
// MINUS, PLUS and MULTIPLY; the key left of 1 is TILDE; F11, F12 and BACKTICK are never
// polled (F11 and F12 come as presses and releases only; BACKTICK only from a terminal).
// clang-format off
const KeyInfo KEYS[] = {
    {Keyboard::UP_ARROW, "UP_ARROW", "Up", {"ArrowUp"}, "Up", {"\x1b[A", "\x1bOA"}, 0, true, ""},
    {Keyboard::DOWN_ARROW, "DOWN_ARROW", "Down", {"ArrowDown"}, "Down", {"\x1b[B", "\x1bOB"}, 0, true, ""},
    {Keyboard::LEFT_ARROW, "LEFT_ARROW", "Left", {"ArrowLeft"}, "Left", {"\x1b[D", "\x1bOD"}, 0, true, ""},
    {Keyboard::RIGHT_ARROW, "RIGHT_ARROW", "Right", {"ArrowRight"}, "Right", {"\x1b[C", "\x1bOC"}, 0, true, ""},
    {Keyboard::SPACE, "SPACE", "Space", {"Space"}, "Space", {" "}, 0, true, " "},
    {Keyboard::ENTER, "ENTER", "Enter", {"Enter", "NumpadEnter"}, "Enter", {"\r", "\n", "\x1bOM"}, 57414, true, ""},
    {Keyboard::TAB, "TAB", "Tab", {"Tab"}, "Tab", {"\t", "\x1b[Z"}, 0, true, ""},
    {Keyboard::ESCAPE, "ESCAPE", "Escape", {"Escape"}, "Escape", {"\x1b"}, 0, true, ""},
    {Keyboard::PAUSE, "PAUSE", "Pause", {"Pause"}, "Pause", {nullptr}, 57362, true, ""},
    {Keyboard::MINUS, "MINUS", "Subtract", {"NumpadSubtract"}, "-", {"-", "\x1bOm"}, 57412, true, "-"},
    {Keyboard::PLUS, "PLUS", "Add", {"NumpadAdd"}, "+", {"+", "\x1bOk"}, 57413, true, "+"},
    {Keyboard::TILDE, "TILDE", "Tilde", {"Backquote"}, "~", {"~"}, 0, true, "~"},
    {Keyboard::PERIOD, "PERIOD", "Period", {"Period"}, ".", {"."}, 0, true, "."},
    {Keyboard::COMMA, "COMMA", "Comma", {"Comma"}, ",", {","}, 0, true, ","},
    {Keyboard::SLASH, "SLASH", "Slash", {"Slash"}, "/", {"/"}, 0, true, "/"},
    {Keyboard::EQUAL, "EQUAL", "Equal", {"Equal"}, "=", {"="}, 57415, true, "="},
    {Keyboard::BACKSLASH, "BACKSLASH", "Backslash", {"Backslash"}, "\\", {"\\"}, 0, true, "\\"},
    {Keyboard::MULTIPLY, "MULTIPLY", "Multiply", {"NumpadMultiply"}, "*", {"*", "\x1bOj"}, 57411, true, "*"},
    {Keyboard::QUOTE, "QUOTE", "Quote", {"Quote"}, "'", {"'"}, 0, true, "'"},
    {Keyboard::LEFT_BRACKET, "LEFT_BRACKET", "LBracket", {"BracketLeft"}, "[", {"["}, 0, true, "["},
    {Keyboard::RIGHT_BRACKET, "RIGHT_BRACKET", "RBracket", {"BracketRight"}, "]", {"]"}, 0, true, "]"},
    {Keyboard::SEMICOLON, "SEMICOLON", "Semicolon", {"Semicolon"}, ";", {";"}, 0, true, ";"},
    {Keyboard::LEFT_CONTROL, "LEFT_CONTROL", "LControl", {"ControlLeft"}, "LControl", {nullptr}, 57442, true, ""},
    {Keyboard::RIGHT_CONTROL, "RIGHT_CONTROL", "RControl", {"ControlRight"}, "RControl", {nullptr}, 57448, true, ""},
    {Keyboard::LEFT_SHIFT, "LEFT_SHIFT", "LShift", {"ShiftLeft"}, "LShift", {nullptr}, 57441, true, ""},
    {Keyboard::RIGHT_SHIFT, "RIGHT_SHIFT", "RShift", {"ShiftRight"}, "RShift", {nullptr}, 57447, true, ""},
    {Keyboard::F1, "F1", "F1", {"F1"}, "F1", {"\x1bOP", "\x1b[P", "\x1b[11~", "\x1b[[A"}, 0, true, ""},
    {Keyboard::F2, "F2", "F2", {"F2"}, "F2", {"\x1bOQ", "\x1b[Q", "\x1b[12~", "\x1b[[B"}, 0, true, ""},
    {Keyboard::F3, "F3", "F3", {"F3"}, "F3", {"\x1bOR", "\x1b[R", "\x1b[13~", "\x1b[[C"}, 0, true, ""},
    {Keyboard::F4, "F4", "F4", {"F4"}, "F4", {"\x1bOS", "\x1b[S", "\x1b[14~", "\x1b[[D"}, 0, true, ""},
    {Keyboard::F5, "F5", "F5", {"F5"}, "F5", {"\x1b[15~", "\x1b[[E"}, 0, true, ""},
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
    {Keyboard::NUM1, "NUM1", "Num1", {"Digit1"}, "1", {"1"}, 0, true, "1"},
    {Keyboard::NUM2, "NUM2", "Num2", {"Digit2"}, "2", {"2"}, 0, true, "2"},
    {Keyboard::NUM3, "NUM3", "Num3", {"Digit3"}, "3", {"3"}, 0, true, "3"},
    {Keyboard::NUM4, "NUM4", "Num4", {"Digit4"}, "4", {"4"}, 0, true, "4"},
    {Keyboard::NUM5, "NUM5", "Num5", {"Digit5"}, "5", {"5"}, 0, true, "5"},
    {Keyboard::NUM6, "NUM6", "Num6", {"Digit6"}, "6", {"6"}, 0, true, "6"},
    {Keyboard::NUM7, "NUM7", "Num7", {"Digit7"}, "7", {"7"}, 0, true, "7"},
    {Keyboard::NUM8, "NUM8", "Num8", {"Digit8"}, "8", {"8"}, 0, true, "8"},
    {Keyboard::NUM9, "NUM9", "Num9", {"Digit9"}, "9", {"9"}, 0, true, "9"},
    {Keyboard::NUM0, "NUM0", "Num0", {"Digit0"}, "0", {"0"}, 0, true, "0"},
    {Keyboard::BACKSPACE, "BACKSPACE", "Backspace", {"Backspace"}, "Backspace", {"\x7f", "\x08"}, 0, true, ""},
    {Keyboard::BACKTICK, "BACKTICK", nullptr, {nullptr}, "`", {"`"}, 0, false, "`"},
    // Keys the front ends name that the engine does not use.
    {Keyboard::UNDEFINED_KEY, nullptr, "Hyphen", {"Minus"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "LAlt", {"AltLeft"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "RAlt", {"AltRight"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "LSystem", {"MetaLeft"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "RSystem", {"MetaRight"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "Menu", {"ContextMenu"}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::PAGE_UP, "PAGE_UP", "PageUp", {"PageUp"}, "PageUp", {"\x1b[5~"}, 0, false, ""},
    {Keyboard::PAGE_DOWN, "PAGE_DOWN", "PageDown", {"PageDown"}, "PageDown", {"\x1b[6~"}, 0, false, ""},
    {Keyboard::END, "END", "End", {"End"}, "End", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, 0, false, ""},
    {Keyboard::HOME, "HOME", "Home", {"Home"}, "Home", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, 0, false, ""},
    {Keyboard::INSERT, "INSERT", "Insert", {"Insert"}, "Insert", {"\x1b[2~"}, 0, false, ""},
    {Keyboard::DELETE, "DELETE", "Delete", {"Delete"}, "Delete", {"\x1b[3~"}, 0, false, ""},
    {Keyboard::NUMPAD_DIVIDE, "NUMPAD_DIVIDE", "Divide", {"NumpadDivide"}, "KP/", {"\x1bOo"}, 57410, false, "/"},
    {Keyboard::NUMPAD0, "NUMPAD0", "Numpad0", {"Numpad0"}, "KP0", {"\x1bOp"}, 57399, false, "0"},
    {Keyboard::NUMPAD1, "NUMPAD1", "Numpad1", {"Numpad1"}, "KP1", {"\x1bOq"}, 57400, false, "1"},
    {Keyboard::NUMPAD2, "NUMPAD2", "Numpad2", {"Numpad2"}, "KP2", {"\x1bOr"}, 57401, false, "2"},
    {Keyboard::NUMPAD3, "NUMPAD3", "Numpad3", {"Numpad3"}, "KP3", {"\x1bOs"}, 57402, false, "3"},
    {Keyboard::NUMPAD4, "NUMPAD4", "Numpad4", {"Numpad4"}, "KP4", {"\x1bOt"}, 57403, false, "4"},
    {Keyboard::NUMPAD5, "NUMPAD5", "Numpad5", {"Numpad5"}, "KP5", {"\x1bOu"}, 57404, false, "5"},
    {Keyboard::NUMPAD6, "NUMPAD6", "Numpad6", {"Numpad6"}, "KP6", {"\x1bOv"}, 57405, false, "6"},
    {Keyboard::NUMPAD7, "NUMPAD7", "Numpad7", {"Numpad7"}, "KP7", {"\x1bOw"}, 57406, false, "7"},
    {Keyboard::NUMPAD8, "NUMPAD8", "Numpad8", {"Numpad8"}, "KP8", {"\x1bOx"}, 57407, false, "8"},
    {Keyboard::NUMPAD9, "NUMPAD9", "Numpad9", {"Numpad9"}, "KP9", {"\x1bOy"}, 57408, false, "9"},
    {Keyboard::NUMPAD_DECIMAL, "NUMPAD_DECIMAL", "Decimal", {"NumpadDecimal"}, "KP.", {"\x1bOn"}, 57409, false, "."},
    {Keyboard::UNDEFINED_KEY, nullptr, "F13", {nullptr}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "F14", {nullptr}, nullptr, {nullptr}, 0, false, ""},
    {Keyboard::UNDEFINED_KEY, nullptr, "F15", {nullptr}, nullptr, {nullptr}, 0, false, ""},
};
// clang-format on

static_assert(sizeof(KEYS) / sizeof(KEYS[0]) == KEY_TABLE_SIZE, "KEY_TABLE_SIZE counts the table");

// The table's entry of each engine key by value, filled on first use.
struct ByValue {
  // The empty braces set every slot to null, so a key value that has no row in the table reads as
  // null instead of an indeterminate pointer.
  const KeyInfo *entries[Keyboard::KEY_VALUES] = {};
  // Goes over the table once and stores the address of each row under its key's value. The value
  // is used as an index without a check, so a key given a row must lie from 0 to KEY_VALUES - 1.
  // Were two rows to share a key, the later one would stay here, whereas the searches by name or
  // code return the earlier match.
  ByValue() {
    // Rows such as "Hyphen", "LAlt" and "F13" all carry UNDEFINED_KEY. They are left out because
    // they would overwrite one another in a single slot, and looking up the undefined key would
    // then give an unrelated row.
    for (const KeyInfo &info : KEYS)
      if (info.key != Keyboard::UNDEFINED_KEY) entries[info.key] = &info;
  }
};

const ByValue &byValue() {
  // A local static is constructed on the first call and kept for later ones; the language makes
  // that construction happen once even when several threads arrive together. After that the index
  // is read without being changed.
  static const ByValue table;
  return table;
}

}  // namespace

// Gives the first row, for callers that walk the whole table. There is no end marker, so the walk
// must stop after KEY_TABLE_SIZE rows, and it also meets rows whose key is UNDEFINED_KEY and whose
// replay or terminal name is null. Reordering the rows changes what such a caller sees first.
const KeyInfo *keyTable() {
  return KEYS;
}

// Finds a row by direct index instead of a search. The result is null for a value outside the
// range and for one without a row, UNDEFINED_KEY included, so callers must test it before use.
const KeyInfo *keyInfo(Keyboard::Key key) {
  // The range test has to come before the index: a Key may hold a value cast from a number, and
  // anything below 0 or from KEY_VALUES up would read outside the array.
  if (key < 0 || key >= Keyboard::KEY_VALUES) return nullptr;
  return byValue().entries[key];
}

// Tells whether the key's row is marked as polled: true for UP_ARROW, false for F11, which has a
// row but is not polled.
bool isPolledKey(Keyboard::Key key) {
  const KeyInfo *p_info = keyInfo(key);
  // The null test comes first, so an undefined or out-of-range key counts as not polled instead of
  // being dereferenced.
  return p_info && p_info->polled;
}

// Matches the replay name exactly, case included: "UP_ARROW" is found, but the window's name "Up"
// is not. Rows without an engine key have no replay name, so a row returned from here carries a
// real key.
const KeyInfo *keyOfReplayName(const std::string &name) {
  // A null replay name must be skipped before the comparison, since comparing a std::string with a
  // null pointer is undefined.
  for (const KeyInfo &info : KEYS)
    if (info.replay_name && name == info.replay_name) return &info;
  return nullptr;
}

// Compares the code with each browser code of each row, so both "Enter" and "NumpadEnter" lead to
// ENTER. A match need not be an engine key: "Minus" gives the "Hyphen" row, whose key is
// UNDEFINED_KEY, so callers must look at the key too. The code goes to strcmp and must not be
// null.
const KeyInfo *keyOfBrowserCode(const char *code) {
  // Rows with fewer codes than the array has room for leave the remaining slots null, and these
  // are passed over.
  for (const KeyInfo &info : KEYS)
    for (const char *browser : info.browser)
      if (browser && std::strcmp(browser, code) == 0) return &info;
  return nullptr;
}

// Compares the whole sequence, not a prefix. A lone escape byte is ESCAPE, yet the same byte also
// begins the arrows' sequences, so the caller has to decide where a sequence ends before asking.
// Both "a" and "A" give the row of A; whoever needs the case must keep the input.
const KeyInfo *keyOfTerminalSequence(const std::string &sequence) {
  for (const KeyInfo &info : KEYS)
    for (const char *terminal : info.terminal)
      if (terminal && sequence == terminal) return &info;
  return nullptr;
}

// Finds keys by their number in the keyboard protocol, for example 57414 for ENTER. Letters,
// arrows and other rows that hold 0 cannot be found this way.
const KeyInfo *keyOfProtocolCode(long code) {
  // In the table 0 means that a key has no protocol code. Without this test, a code of 0 would
  // match the first row and come out as UP_ARROW.
  if (code == 0) return nullptr;
  for (const KeyInfo &info : KEYS)
    if (info.protocol_code == code) return &info;
  return nullptr;
}

}  // namespace kx
