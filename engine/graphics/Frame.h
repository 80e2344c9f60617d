#pragma once
/// \file
/// Frame: one character picture, a rectangle of cells.

#include <string>
#include <type_traits>

#include "core/CharacterCode.h"
#include "core/Color.h"
#include "core/Vector.h"

namespace kx {

/// A picture of `width` x `height` characters stored row after row, top row first. A
/// character is one Unicode code point, one cell. Either the characters are empty (the
/// empty frame, "no frame") or there are exactly width x height of them.
///
/// The characters are kept as UTF-8 text (`getString`), and given as code points by
/// `getCells`; for ASCII the two are the same characters. Text that is not valid UTF-8
/// is stored with each broken part replaced by U+FFFD (see decodeUtf8).
class Frame {
 public:
  /// The empty frame: width 0, height 0, no characters.
  Frame();
  /// Stores the size and the characters, given as UTF-8.
  Frame(int new_width, int new_height, std::string frame_str);
  /// Stores the size and the characters, given as code points.
  Frame(int new_width, int new_height, std::u32string frame_cells);

  int getWidth() const { return width; }
  void setWidth(int new_width) { width = new_width; }
  int getHeight() const { return height; }
  void setHeight(int new_height) { height = new_height; }
  /// A copy of the characters, as UTF-8.
  std::string getString() const { return characters; }
  /// Sets the characters from UTF-8 text.
  void setString(std::string new_characters);
  /// The characters as code points, one per cell, row after row.
  std::u32string getCells() const;
  /// Sets the characters from code points.
  void setCells(std::u32string new_cells);

  /// Draws the frame centred on a world position in the colour. Cells holding the
  /// transparency character are skipped (0 means no transparency). Returns 0 on
  /// success (also for the empty frame), -1 as soon as one character fails to draw.
  int draw(Vector position, Color color, char transparency = 0) const;
  /// As above, with a transparency character beyond ASCII.
  int draw(Vector position, Color color, char32_t transparency) const;
  /// As above, the transparency given as an integer character code (CharacterCode.h):
  /// from -128 to 127 it is the `char` of that value, so `0` is no transparency and
  /// `'0' + n` that digit; from 128 on it is a code point as in the `char32_t` form. A
  /// code that names no character (below -128, above 0xFFFFFFFF) matches no cell.
  template <typename Code, std::enable_if_t<IsCharacterCode<Code>::value, int> = 0>
  int draw(Vector position, Color color, Code transparency) const {
    switch (readCharacterCode(transparency)) {
      case CodeReading::AS_CHAR:
        return draw(position, color, static_cast<char>(transparency));
      case CodeReading::AS_CODE_POINT:
        return draw(position, color, static_cast<char32_t>(transparency));
      case CodeReading::NO_CHARACTER:
        break;
    }
    return draw(position, color, NO_CELL);
  }

 private:
  int width;
  int height;
  std::string characters;
  /// True when every character is ASCII: then each byte is a cell.
  bool ascii = true;
  /// Beyond every code point: a transparency that matches no cell.
  static constexpr char32_t NO_CELL = 0x110000;
};

}  // namespace kx
