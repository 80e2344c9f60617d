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

}  // namespace kx
