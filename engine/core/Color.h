#pragma once
/// \file
/// The engine's colours.

namespace kx {

/// The eight named colours; CUSTOM marks a colour given as red, green and blue elsewhere.
enum Color {
  BLACK = 0,
  RED,
  GREEN,
  YELLOW,
  BLUE,
  MAGENTA,
  CYAN,
  WHITE,
  CUSTOM,
};

/// Writes the red, green and blue components of a named colour; CUSTOM and unknown
/// colours leave them unchanged.
void colorToRGB(Color color, unsigned char &red, unsigned char &green, unsigned char &blue);

}  // namespace kx
