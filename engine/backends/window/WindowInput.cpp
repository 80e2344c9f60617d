/*
 * Turns SFML's key codes, button codes and text input into the engine's own values, and on Linux
 * into X keysyms as well. Key lookups go through one table, indexed by SFML code and built from
 * SFML_KEYS and the engine's key table, which pair up by position. The engine key and the key's
 * name come from the same entry, so they agree for a given code. Codes without a match give a
 * neutral value (an undefined key or button, "Unknown", or 0) rather than an error. Typed text
 * takes a separate path that filters code points and doesn't use the table.
 */
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include "core/LogManager.h"
#if defined(__linux__)
#include <X11/keysym.h>
#endif
#include "backends/window/InputTranslation.h"
#include "core/internal/KeyTable.h"
#include "core/utility.h"

// The window front end's key and button translation: SFML codes to engine keys.

namespace kx {

namespace {

// The SFML code of each key of the key table (core/internal/KeyTable.h), in the table's
// order; Unknown for a key the window never reports (BACKTICK: its key is TILDE here;
// NUMPAD_DECIMAL, which the window library has no code for).
// The key table's names are SFML's own names of these codes.
const sf::Keyboard::Key SFML_KEYS[] = {
    sf::Keyboard::Up,        sf::Keyboard::Down,      sf::Keyboard::Left,
    sf::Keyboard::Right,     sf::Keyboard::Space,     sf::Keyboard::Enter,
    sf::Keyboard::Tab,       sf::Keyboard::Escape,    sf::Keyboard::Pause,
    sf::Keyboard::Subtract,  sf::Keyboard::Add,       sf::Keyboard::Tilde,
    sf::Keyboard::Period,    sf::Keyboard::Comma,     sf::Keyboard::Slash,
    sf::Keyboard::Equal,     sf::Keyboard::Backslash, sf::Keyboard::Multiply,
    sf::Keyboard::Quote,     sf::Keyboard::LBracket,  sf::Keyboard::RBracket,
    sf::Keyboard::Semicolon, sf::Keyboard::LControl,  sf::Keyboard::RControl,
    sf::Keyboard::LShift,    sf::Keyboard::RShift,    sf::Keyboard::F1,
    sf::Keyboard::F2,        sf::Keyboard::F3,        sf::Keyboard::F4,
    sf::Keyboard::F5,        sf::Keyboard::F6,        sf::Keyboard::F7,
    sf::Keyboard::F8,        sf::Keyboard::F9,        sf::Keyboard::F10,
    sf::Keyboard::F11,       sf::Keyboard::F12,       sf::Keyboard::A,
    sf::Keyboard::B,         sf::Keyboard::C,         sf::Keyboard::D,
    sf::Keyboard::E,         sf::Keyboard::F,         sf::Keyboard::G,
    sf::Keyboard::H,         sf::Keyboard::I,         sf::Keyboard::J,
    sf::Keyboard::K,         sf::Keyboard::L,         sf::Keyboard::M,
    sf::Keyboard::N,         sf::Keyboard::O,         sf::Keyboard::P,
    sf::Keyboard::Q,         sf::Keyboard::R,         sf::Keyboard::S,
    sf::Keyboard::T,         sf::Keyboard::U,         sf::Keyboard::V,
    sf::Keyboard::W,         sf::Keyboard::X,         sf::Keyboard::Y,
    sf::Keyboard::Z,         sf::Keyboard::Num1,      sf::Keyboard::Num2,
    sf::Keyboard::Num3,      sf::Keyboard::Num4,      sf::Keyboard::Num5,
    sf::Keyboard::Num6,      sf::Keyboard::Num7,      sf::Keyboard::Num8,
    sf::Keyboard::Num9,      sf::Keyboard::Num0,      sf::Keyboard::Backspace,
    sf::Keyboard::Unknown,   sf::Keyboard::Hyphen,    sf::Keyboard::LAlt,
    sf::Keyboard::RAlt,      sf::Keyboard::LSystem,   sf::Keyboard::RSystem,
    sf::Keyboard::Menu,      sf::Keyboard::PageUp,    sf::Keyboard::PageDown,
    sf::Keyboard::End,       sf::Keyboard::Home,      sf::Keyboard::Insert,
    sf::Keyboard::Delete,    sf::Keyboard::Divide,    sf::Keyboard::Numpad0,
    sf::Keyboard::Numpad1,   sf::Keyboard::Numpad2,   sf::Keyboard::Numpad3,
    sf::Keyboard::Numpad4,   sf::Keyboard::Numpad5,   sf::Keyboard::Numpad6,
    sf::Keyboard::Numpad7,   sf::Keyboard::Numpad8,   sf::Keyboard::Numpad9,
    sf::Keyboard::Unknown,   sf::Keyboard::F13,       sf::Keyboard::F14,
    sf::Keyboard::F15,
};
// This checks the count only. Two codes swapped in the list still compile and silently exchange
// their keys, so a new key must go in at the same position in both tables.
static_assert(sizeof(SFML_KEYS) / sizeof(SFML_KEYS[0]) == KEY_TABLE_SIZE,
              "an SFML code for every key of the key table");

// SFML key code to the key table's entry (nullptr for none), filled on first use.
struct SfmlKeys {
  // The empty initialiser sets every slot to nullptr, so a code that SFML_KEYS doesn't list is
  // found as "no key".
  const KeyInfo *entries[sf::Keyboard::KeyCount] = {};
  SfmlKeys() {
    // Inverts the list: position i becomes the value stored under the SFML code. Unknown is -1 in
    // SFML and must be skipped, or the write would land before the array.
    for (int i = 0; i < KEY_TABLE_SIZE; i++)
      if (SFML_KEYS[i] != sf::Keyboard::Unknown) entries[SFML_KEYS[i]] = &keyTable()[i];
  }
};

// The table is built by the first call and kept for the rest of the run. SFML reports keys it
// can't identify as -1, which the range test turns into nullptr before any indexing.
const KeyInfo *sfmlKey(int sfml_key) {
  static const SfmlKeys table;
  if (sfml_key < 0 || sfml_key >= sf::Keyboard::KeyCount) return nullptr;
  return table.entries[sfml_key];
}

}  // namespace

Keyboard::Key translateKey(int sfml_key) {
  const KeyInfo *p_info = sfmlKey(sfml_key);
  return p_info ? p_info->key : Keyboard::UNDEFINED_KEY;
}

// Gives the character to insert, or 0 for none. Ctrl+C (control set, alt clear) gives 0, while
// AltGr+Q on a German layout, reported as Ctrl and Alt together, still gives '@'.
char32_t typedCharacter(std::uint32_t unicode, bool control, bool alt) {
  // Ctrl with a key types no character (but AltGr, which is Ctrl and Alt to some).
  if (control && !alt) return 0;
  // Drops the control characters, so Backspace (0x08), Tab (0x09), Enter (0x0d) and Delete (0x7f)
  // never count as text; U+00A0 is the first code accepted after the second gap.
  if (unicode < 0x20 || (unicode >= 0x7f && unicode < 0xa0) || unicode > 0x10ffff) return 0;
  // Surrogate halves are no characters on their own and can't be encoded as valid UTF-8.
  if (unicode >= 0xd800 && unicode <= 0xdfff) return 0;
  return static_cast<char32_t>(unicode);
}

// Side buttons, like any other code, end in the default case.
Mouse::Button translateButton(int sfml_button) {
  switch (sfml_button) {
    case sf::Mouse::Left:
      return Mouse::LEFT;
    case sf::Mouse::Right:
      return Mouse::RIGHT;
    case sf::Mouse::Middle:
      return Mouse::MIDDLE;
    default:
      return Mouse::UNDEFINED_MOUSE_BUTTON;
  }
}

const char *keyName(int sfml_key) {
  const KeyInfo *p_info = sfmlKey(sfml_key);
  return p_info ? p_info->name : "Unknown";
}

// A pure lookup table, one case per key.
unsigned long keySymbol(int sfml_key) {  // NOLINT(readability-function-size)
#if defined(__linux__)
  // Relies on both SFML and X numbering the letters consecutively. D is 3 after A, so it gives
  // XK_a + 3, the keysym of 'd'; the lower-case one is used whatever Shift does.
  if (sfml_key >= sf::Keyboard::A && sfml_key <= sf::Keyboard::Z)
    return XK_a + static_cast<unsigned long>(sfml_key - sf::Keyboard::A);
  // SFML numbers the digits from Num0 up, unlike the key table's order, which puts 0 after 9. Num7
  // gives XK_0 + 7.
  if (sfml_key >= sf::Keyboard::Num0 && sfml_key <= sf::Keyboard::Num9)
    return XK_0 + static_cast<unsigned long>(sfml_key - sf::Keyboard::Num0);
  if (sfml_key >= sf::Keyboard::F1 && sfml_key <= sf::Keyboard::F15)
    return XK_F1 + static_cast<unsigned long>(sfml_key - sf::Keyboard::F1);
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
    // The key is named after its shifted sign, but the keysym is that of the unshifted one, the
    // grave accent.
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
    // These four are SFML's keypad operators, hence the KP keysyms; the main block's minus is
    // Hyphen above.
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
  // Reached for keys without a case, such as the keypad digits, and for every key on other
  // systems. 0 is X's NoSymbol.
  return 0;
}

// Passes on only the key and its name; whether it went down or up stays in the SFML event's type.
EventKeyboard toEventKeyboard(const sf::Event &window_event) {
  if (window_event.type != sf::Event::KeyPressed && window_event.type != sf::Event::KeyReleased) {
    LogManager::getInstance().writeLog("toEventKeyboard(): Error! Called with non-keyboard event.");
    EventKeyboard keyboard_event;
    keyboard_event.setKey(Keyboard::UNDEFINED_KEY);
    return keyboard_event;
  }
  // sf::Event keeps its data in a union, and `key` is valid only for the two types let through
  // above.
  const int code = window_event.key.code;
  return keyboardEvent(translateKey(code), keyName(code));
}

}  // namespace kx
