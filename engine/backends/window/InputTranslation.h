#pragma once
/// \file
/// INTERNAL to the input manager, the window front end and their tests: not installed and
/// never included from a public header. Translates SFML key codes and window events into
/// the engine's terms.

#include <SFML/Window/Event.hpp>
#include <cstdint>

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"

namespace kx {

/// The engine key of an SFML key code; UNDEFINED_KEY for codes the engine does not use.
Keyboard::Key translateKey(int sfml_key);
/// The character a window's text event brings for a press made with Ctrl and Alt as
/// given: 0 for control characters and with Ctrl (without Alt).
char32_t typedCharacter(std::uint32_t unicode, bool control, bool alt);
/// The engine button of an SFML mouse button; UNDEFINED_MOUSE_BUTTON for the others.
Mouse::Button translateButton(int sfml_button);
/// A readable name for an SFML key code ("A", "Hyphen", "Numpad5", ...), "Unknown" otherwise.
const char *keyName(int sfml_key);
/// The X key symbol the window library reads for an SFML key code when asked whether
/// the key is down; 0 for codes it has none for.
unsigned long keySymbol(int sfml_key);
/// A keyboard event for a key-press or key-release window event, with the key set and
/// the action left undefined; any other event gives UNDEFINED_KEY and an error line.
EventKeyboard toEventKeyboard(const sf::Event &window_event);
/// A keyboard event for an engine key whose platform name is `key_name`, with the
/// action left undefined; logs the "not handled" warning for UNDEFINED_KEY and the
/// level-15 trace line.
EventKeyboard keyboardEvent(Keyboard::Key key, const char *key_name);

}  // namespace kx
