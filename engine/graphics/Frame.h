#pragma once
/// \file
/// Frame: one character picture, a rectangle of cells.

#include <string>

#include "core/Color.h"
#include "core/Vector.h"

namespace kx {

/// A picture of `width` x `height` characters stored row after row, top row first.
/// Either the characters are empty (the empty frame, "no frame") or there are exactly
/// width x height of them.
class Frame {
 public:
  /// The empty frame: width 0, height 0, no characters.
  Frame();
  /// Stores the three values unchanged.
  Frame(int new_width, int new_height, std::string frame_str);

  int getWidth() const { return width; }
  void setWidth(int new_width) { width = new_width; }
  int getHeight() const { return height; }
  void setHeight(int new_height) { height = new_height; }
  /// A copy of the characters.
  std::string getString() const { return characters; }
  void setString(std::string new_characters) { characters = new_characters; }

  /// Draws the frame centred on a world position in the colour. Cells holding the
  /// transparency character are skipped (0 means no transparency). Returns 0 on
  /// success (also for the empty frame), -1 as soon as one character fails to draw.
  int draw(Vector position, Color color, char transparency = 0) const;

 private:
  int width;
  int height;
  std::string characters;
};

}  // namespace kx
