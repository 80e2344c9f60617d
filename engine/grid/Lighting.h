#pragma once
/// \file
/// Lighting: coloured light sources over a grid map, summed into a colour per cell for a
/// game to draw as the cells' backgrounds.

#include <cstdint>
#include <vector>

#include "grid/FieldOfView.h"
#include "grid/GridMap.h"

namespace kx {

/// A colour of light: red, green and blue from 0 to 255.
struct LightColour {
  std::uint8_t red = 0;    ///< red, 0 to 255
  std::uint8_t green = 0;  ///< green, 0 to 255
  std::uint8_t blue = 0;   ///< blue, 0 to 255
  LightColour() = default;
  /// The colour of the three values.
  LightColour(std::uint8_t new_red, std::uint8_t new_green, std::uint8_t new_blue)
      : red(new_red), green(new_green), blue(new_blue) {}
  bool operator==(const LightColour &other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const LightColour &other) const { return !(*this == other); }
};

/// A light: where it is, its colour at full strength, and how far it reaches.
struct LightSource {
  GridPoint position;  ///< the cell it shines from
  LightColour colour;  ///< its colour on its own cell
  /// Cells at (dx, dy) from it with dx*dx + dy*dy <= radius*radius can be lit; 0 lights
  /// only its own cell, below 0 nothing; above 65536 counts as 65536.
  int radius = 1;
  LightSource() = default;
  /// A light at `new_position` of `new_colour` reaching `new_radius` cells.
  LightSource(GridPoint new_position, LightColour new_colour, int new_radius)
      : position(new_position), colour(new_colour), radius(new_radius) {}
};

/// The light of every cell of a map: an ambient colour everywhere, plus each light where
/// its field of view sees (so walls block it, and the walls it meets are lit).
///
/// A light of colour C and radius r gives a cell it sees at squared distance q (q <= r*r)
/// each channel `C * (r*r + r - q) / (r*r + r)`, rounded down: its full colour on its own
/// cell, falling with the square of the distance to about C / (r + 1) at the edge of its
/// reach. Channels are summed over the ambient colour and every light and stop at 255.
/// The lights are kept by the Lighting, the map only read during `compute`.
class Lighting {
 public:
  Lighting() = default;

  /// Adds a light and returns its number (0 for the first, then 1, 2, ...).
  int addLight(const LightSource &light);
  /// Replaces light `number`; a number that names no light changes nothing.
  void setLight(int number, const LightSource &light);
  /// The lights, in the order they were added.
  const std::vector<LightSource> &getLights() const { return lights; }
  /// Removes every light.
  void clearLights() { lights.clear(); }
  /// The colour every cell has before the lights (black unless set).
  void setAmbient(LightColour colour) { ambient = colour; }
  LightColour getAmbient() const { return ambient; }

  /// Lights `map` with the ambient colour and every light: the colours of the cells are
  /// those of this map until the next `compute`. A light outside the map lights nothing.
  void compute(const GridMap &map);
  /// The colour of a cell by the last `compute`; black outside the map.
  LightColour getColour(int x, int y) const {
    return inside(x, y) ? colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)]
                        : LightColour();
  }
  LightColour getColour(GridPoint p) const { return getColour(p.x, p.y); }
  /// The colours in index order (y * width + x), for a loop that draws every cell.
  const LightColour *getColours() const { return colours.data(); }
  int getWidth() const { return width; }
  int getHeight() const { return height; }

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  std::vector<LightSource> lights;
  LightColour ambient;
  int width = 0;
  int height = 0;
  std::vector<LightColour> colours;
  FieldOfView view;  // reused from light to light
};

}  // namespace kx
