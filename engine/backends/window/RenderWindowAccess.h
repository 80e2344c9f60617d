#pragma once
/// \file
/// INTERNAL to the window front end and the engine's tests and benchmarks:
/// not installed and never included from a public header. It says what the display's
/// opaque window is and gives the colour table in SFML's form.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "core/Color.h"

namespace kx {

/// The display's window: an SFML render window under the engine's own name, so that
/// public headers can pass it around without naming SFML.
class RenderWindow : public sf::RenderWindow {
 public:
  using sf::RenderWindow::RenderWindow;
};

/// The SFML colour of a named colour, alpha 255; white for CUSTOM and unknown colours.
sf::Color colorToSFML(Color color);

}  // namespace kx
