/*
 * Turns SFML's key and mouse button codes into engine values, and on Linux into X11 keysyms as
 * well. Two static tables pair SFML keys with engine keys; the first lookup flattens them into one
 * array indexed by SFML code, which later lookups only read. A key event from the window goes
 * through toEventKeyboard, which checks its type, then looks up the engine key and the printable
 * name separately and joins them in one event. Codes with no counterpart come back as an undefined
 * value, "Unknown" or 0, so callers need no range check of their own.
 */
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include "core/LogManager.h"
#if defined(__linux__)
#include <X11/keysym.h>
#endif
#include "backends/window/InputTranslation.h"
#include "core/utility.h"

// The window front end's key and button translation: SFML codes to engine keys.

namespace kx {

namespace {

// One pairing of an SFML key with an engine key. The order of entries matters only to code that
// walks the array; translation goes by code, not by position.
struct KeyEntry {
  // Used directly as an array index when KeyTable is filled, with no bounds check there. It must
  // therefore be a real key below KeyCount, never sf::Keyboard::Unknown, which is -1.
  sf::Keyboard::Key sfml;
  Keyboard::Key key;
};

// Every key the engine polls for held keys, in the engine's polling order. F11 and F12
// are translated for presses and releases but never polled (see TRANSLATED_ONLY).
const KeyEntry HELD_KEYS[] = {
    {sf::Keyboard::Up, Keyboard::UP_ARROW},
    {sf::Keyboard::Down, Keyboard::DOWN_ARROW},
    {sf::Keyboard::Left, Keyboard::LEFT_ARROW},
    {sf::Keyboard::Right, Keyboard::RIGHT_ARROW},
    {sf::Keyboard::Space, Keyboard::SPACE},
    {sf::Keyboard::Enter, Keyboard::ENTER},
    {sf::Keyboard::Tab, Keyboard::TAB},
    {sf::Keyboard::Escape, Keyboard::ESCAPE},
    {sf::Keyboard::Pause, Keyboard::PAUSE},
    {sf::Keyboard::Subtract, Keyboard::MINUS},
    {sf::Keyboard::Add, Keyboard::PLUS},
    {sf::Keyboard::Tilde, Keyboard::TILDE},
    {sf::Keyboard::Period, Keyboard::PERIOD},
    {sf::Keyboard::Comma, Keyboard::COMMA},
    {sf::Keyboard::Slash, Keyboard::SLASH},
    {sf::Keyboard::Equal, Keyboard::EQUAL},
    {sf::Keyboard::Backslash, Keyboard::BACKSLASH},
    {sf::Keyboard::Multiply, Keyboard::MULTIPLY},
    {sf::Keyboard::Quote, Keyboard::QUOTE},
    {sf::Keyboard::LBracket, Keyboard::LEFT_BRACKET},
    {sf::Keyboard::RBracket, Keyboard::RIGHT_BRACKET},
    {sf::Keyboard::Semicolon, Keyboard::SEMICOLON},
    {sf::Keyboard::LControl, Keyboard::LEFT_CONTROL},
    {sf::Keyboard::RControl, Keyboard::RIGHT_CONTROL},
    {sf::Keyboard::LShift, Keyboard::LEFT_SHIFT},
    {sf::Keyboard::RShift, Keyboard::RIGHT_SHIFT},
    {sf::Keyboard::F1, Keyboard::F1},
    {sf::Keyboard::F2, Keyboard::F2},
    {sf::Keyboard::F3, Keyboard::F3},
    {sf::Keyboard::F4, Keyboard::F4},
    {sf::Keyboard::F5, Keyboard::F5},
    {sf::Keyboard::F6, Keyboard::F6},
    {sf::Keyboard::F7, Keyboard::F7},
    {sf::Keyboard::F8, Keyboard::F8},
    {sf::Keyboard::F9, Keyboard::F9},
    {sf::Keyboard::F10, Keyboard::F10},
    {sf::Keyboard::A, Keyboard::A},
    {sf::Keyboard::B, Keyboard::B},
    {sf::Keyboard::C, Keyboard::C},
    {sf::Keyboard::D, Keyboard::D},
    {sf::Keyboard::E, Keyboard::E},
    {sf::Keyboard::F, Keyboard::F},
    {sf::Keyboard::G, Keyboard::G},
    {sf::Keyboard::H, Keyboard::H},
    {sf::Keyboard::I, Keyboard::I},
    {sf::Keyboard::J, Keyboard::J},
    {sf::Keyboard::K, Keyboard::K},
    {sf::Keyboard::L, Keyboard::L},
    {sf::Keyboard::M, Keyboard::M},
    {sf::Keyboard::N, Keyboard::N},
    {sf::Keyboard::O, Keyboard::O},
    {sf::Keyboard::P, Keyboard::P},
    {sf::Keyboard::Q, Keyboard::Q},
    {sf::Keyboard::R, Keyboard::R},
    {sf::Keyboard::S, Keyboard::S},
    {sf::Keyboard::T, Keyboard::T},
    {sf::Keyboard::U, Keyboard::U},
    {sf::Keyboard::V, Keyboard::V},
    {sf::Keyboard::W, Keyboard::W},
    {sf::Keyboard::X, Keyboard::X},
    {sf::Keyboard::Y, Keyboard::Y},
    {sf::Keyboard::Z, Keyboard::Z},
    {sf::Keyboard::Num1, Keyboard::NUM1},
    {sf::Keyboard::Num2, Keyboard::NUM2},
    {sf::Keyboard::Num3, Keyboard::NUM3},
    {sf::Keyboard::Num4, Keyboard::NUM4},
    {sf::Keyboard::Num5, Keyboard::NUM5},
    {sf::Keyboard::Num6, Keyboard::NUM6},
    {sf::Keyboard::Num7, Keyboard::NUM7},
    {sf::Keyboard::Num8, Keyboard::NUM8},
    {sf::Keyboard::Num9, Keyboard::NUM9},
    {sf::Keyboard::Num0, Keyboard::NUM0},
    {sf::Keyboard::BackSpace, Keyboard::BACKSPACE},
};

// Keys translated for presses and releases only: holding them sends no KEY_HELD.
const KeyEntry TRANSLATED_ONLY[] = {
    {sf::Keyboard::F11, Keyboard::F11},
    {sf::Keyboard::F12, Keyboard::F12},
};

// SFML 2.5's key codes, by value, named after SFML's own enumerators.
const char *const KEY_NAMES[sf::Keyboard::KeyCount] = {
    "A",       "B",       "C",        "D",         "E",         "F",        "G",
    "H",       "I",       "J",        "K",         "L",         "M",        "N",
    "O",       "P",       "Q",        "R",         "S",         "T",        "U",
    "V",       "W",       "X",        "Y",         "Z",         "Num0",     "Num1",
    "Num2",    "Num3",    "Num4",     "Num5",      "Num6",      "Num7",     "Num8",
    "Num9",    "Escape",  "LControl", "LShift",    "LAlt",      "LSystem",  "RControl",
    "RShift",  "RAlt",    "RSystem",  "Menu",      "LBracket",  "RBracket", "Semicolon",
    "Comma",   "Period",  "Quote",    "Slash",     "Backslash", "Tilde",    "Equal",
    "Hyphen",  "Space",   "Enter",    "Backspace", "Tab",       "PageUp",   "PageDown",
    "End",     "Home",    "Insert",   "Delete",    "Add",       "Subtract", "Multiply",
    "Divide",  "Left",    "Right",    "Up",        "Down",      "Numpad0",  "Numpad1",
    "Numpad2", "Numpad3", "Numpad4",  "Numpad5",   "Numpad6",   "Numpad7",  "Numpad8",
    "Numpad9", "F1",      "F2",       "F3",        "F4",        "F5",       "F6",
    "F7",      "F8",      "F9",       "F10",       "F11",       "F12",      "F13",
    "F14",     "F15",     "Pause",
};

// SFML key code to engine key, filled from the two tables above on first use.
struct KeyTable {
  // One slot per SFML code, so a lookup is a single index instead of a search through the pairs.
  Keyboard::Key keys[sf::Keyboard::KeyCount];
  KeyTable() {
    // This has to come before the two fills: the tables don't cover all SFML keys, and without it
    // the slots for keys such as LAlt, Home or Numpad0 would hold indeterminate values.
    for (Keyboard::Key &key : keys) key = Keyboard::UNDEFINED_KEY;
    for (const KeyEntry &entry : HELD_KEYS) keys[entry.sfml] = entry.key;
    // Runs second, so if a key were listed in both tables, the pairing from this one would win.
    for (const KeyEntry &entry : TRANSLATED_ONLY) keys[entry.sfml] = entry.key;
  }
};

// Gives access to the single shared table. The local static is built on the first call, which C++
// guarantees happens once even when threads race to it, and it is const from then on.
const KeyTable &keyTable() {
  static const KeyTable table;
  return table;
}

}  // namespace

// Takes a plain int because the code may be outside the enumeration's key range. An undefined
// result has two causes: a code out of range, or a valid SFML key that neither table lists.
Keyboard::Key translateKey(int sfml_key) {
  // SFML reports a key it can't identify as -1, which would otherwise read before the start of the
  // array.
  if (sfml_key < 0 || sfml_key >= sf::Keyboard::KeyCount) return Keyboard::UNDEFINED_KEY;
  return keyTable().keys[sfml_key];
}

// Matches by enumerator, so the engine's button values need not be numbered like SFML's.
Mouse::Button translateButton(int sfml_button) {
  switch (sfml_button) {
    case sf::Mouse::Left:
      return Mouse::LEFT;
    case sf::Mouse::Right:
      return Mouse::RIGHT;
    case sf::Mouse::Middle:
      return Mouse::MIDDLE;
    // Reached by the extra side buttons, XButton1 and XButton2, and by values that are no button
    // at all.
    default:
      return Mouse::UNDEFINED_MOUSE_BUTTON;
  }
}

// Covers more keys than translateKey: LAlt yields "LAlt" here although its engine key is
// undefined. The result points to a string literal, so it stays valid for the whole run and must
// not be freed.
const char *keyName(int sfml_key) {
  if (sfml_key < 0 || sfml_key >= sf::Keyboard::KeyCount) return "Unknown";
  // KEY_NAMES is indexed by code value, so its order must match SFML's enumeration exactly. A name
  // inserted or left out would shift the names of all keys after it.
  return KEY_NAMES[sfml_key];
}

// A pure lookup table, one case per key.
unsigned long keySymbol(int sfml_key) {  // NOLINT(readability-function-size)
#if defined(__linux__)
  // Letters, digits and function keys are consecutive both in SFML and in X11's keysyms, so an
  // offset replaces a case for each. For C the offset is 2, giving XK_a + 2, which is XK_c. The
  // base is the lower-case letter, the symbol of the key without Shift.
  if (sfml_key >= sf::Keyboard::A && sfml_key <= sf::Keyboard::Z)
    return XK_a + static_cast<unsigned long>(sfml_key - sf::Keyboard::A);
  // For Num3 the offset from Num0 is 3, giving XK_3. The keypad's digits have separate SFML codes,
  // are not matched here or below, and end up as 0.
  if (sfml_key >= sf::Keyboard::Num0 && sfml_key <= sf::Keyboard::Num9)
    return XK_0 + static_cast<unsigned long>(sfml_key - sf::Keyboard::Num0);
  if (sfml_key >= sf::Keyboard::F1 && sfml_key <= sf::Keyboard::F15)
    return XK_F1 + static_cast<unsigned long>(sfml_key - sf::Keyboard::F1);
  // The remaining keys have no shared run of values, so they are paired one by one. Punctuation
  // maps to the unshifted symbol, which is why Tilde gives XK_grave.
  switch (sfml_key) {
    case sf::Keyboard::Escape:
      return XK_Escape;
    case sf::Keyboard::LControl:
      return XK_Control_L;
    case sf::Keyboard::LShift:
      return XK_Shift_L;
    case sf::Keyboard::LAlt:
      return XK_Alt_L;
    case sf::Keyboard::LSystem:
      return XK_Super_L;
    case sf::Keyboard::RControl:
      return XK_Control_R;
    case sf::Keyboard::RShift:
      return XK_Shift_R;
    case sf::Keyboard::RAlt:
      return XK_Alt_R;
    case sf::Keyboard::RSystem:
      return XK_Super_R;
    case sf::Keyboard::Menu:
      return XK_Menu;
    case sf::Keyboard::LBracket:
      return XK_bracketleft;
    case sf::Keyboard::RBracket:
      return XK_bracketright;
    case sf::Keyboard::Semicolon:
      return XK_semicolon;
    case sf::Keyboard::Comma:
      return XK_comma;
    case sf::Keyboard::Period:
      return XK_period;
    case sf::Keyboard::Quote:
      return XK_apostrophe;
    case sf::Keyboard::Slash:
      return XK_slash;
    case sf::Keyboard::Backslash:
      return XK_backslash;
    case sf::Keyboard::Tilde:
      return XK_grave;
    case sf::Keyboard::Equal:
      return XK_equal;
    case sf::Keyboard::Hyphen:
      return XK_minus;
    case sf::Keyboard::Space:
      return XK_space;
    case sf::Keyboard::Enter:
      return XK_Return;
    case sf::Keyboard::Backspace:
      return XK_BackSpace;
    case sf::Keyboard::Tab:
      return XK_Tab;
    case sf::Keyboard::PageUp:
      return XK_Prior;
    case sf::Keyboard::PageDown:
      return XK_Next;
    case sf::Keyboard::End:
      return XK_End;
    case sf::Keyboard::Home:
      return XK_Home;
    case sf::Keyboard::Insert:
      return XK_Insert;
    case sf::Keyboard::Delete:
      return XK_Delete;
    // The keypad operators have keysyms of their own, distinct from the main keyboard's: Subtract
    // gives XK_KP_Subtract, while Hyphen gives XK_minus.
    case sf::Keyboard::Add:
      return XK_KP_Add;
    case sf::Keyboard::Subtract:
      return XK_KP_Subtract;
    case sf::Keyboard::Multiply:
      return XK_KP_Multiply;
    case sf::Keyboard::Divide:
      return XK_KP_Divide;
    case sf::Keyboard::Left:
      return XK_Left;
    case sf::Keyboard::Right:
      return XK_Right;
    case sf::Keyboard::Up:
      return XK_Up;
    case sf::Keyboard::Down:
      return XK_Down;
    case sf::Keyboard::Pause:
      return XK_Pause;
    default:
      break;
  }
#else
  (void)sfml_key;
#endif
  // Zero is X11's NoSymbol. It is returned for keys not listed above, for codes out of range, and
  // for every key on platforms other than Linux.
  return 0;
}

// Accepts presses and releases alike, and passes on only the key and its name. Which of the two it
// was is not recorded here, so a caller that needs it has to take it from the window event.
EventKeyboard toEventKeyboard(const sf::Event &window_event) {
  // sf::Event keeps its data in a union, and the key member is meaningful only for these two
  // types. The check must come before key.code is read; other events are logged and answered with
  // an undefined key.
  if (window_event.type != sf::Event::KeyPressed && window_event.type != sf::Event::KeyReleased) {
    LogManager::getInstance().writeLog("toEventKeyboard(): Error! Called with non-keyboard event.");
    EventKeyboard keyboard_event;
    keyboard_event.setKey(Keyboard::UNDEFINED_KEY);
    return keyboard_event;
  }
  const int code = window_event.key.code;
  // The key and the name are looked up independently from the same code, so a key the engine
  // doesn't know still carries its SFML name, and an unidentified one gives an undefined key with
  // "Unknown".
  return keyboardEvent(translateKey(code), keyName(code));
}

}  // namespace kx
