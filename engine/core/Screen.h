#pragma once
/// \file
/// Screen: the window's grid of character cells as data, and its text form.

#include <string>
#include <vector>

namespace kx {

/// One cell of the screen: the last character drawn there in this frame (one Unicode code
/// point, as cellCharacter gives it) and its colour.
struct ScreenCell {
  char32_t ch = U' ';
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  /// False while nothing has been drawn into the cell this frame.
  bool drawn = false;
};

/// The window's cells, columns by rows, kept by the display whatever shows them.
///
/// A character drawn at a fractional view position counts for the nearest cell: column
/// floor(x + 0.5) and row floor(y + 0.5), so that 4.5 belongs to cell 5 and 4.49 to cell
/// 4. Characters whose nearest cell lies outside the grid are not kept. Shapes, which are
/// figures in pixels and not characters, leave the cells alone.
class Screen {
 public:
  /// Makes the grid `columns` by `rows` (none when either is 0 or less), all blank.
  void resize(int columns, int rows);
  /// Makes every cell blank (nothing drawn).
  void clear();
  int getColumns() const { return columns; }
  int getRows() const { return rows; }
  /// Puts a character at the cell nearest the view position (x, y). Returns false when
  /// that cell is outside the grid.
  bool put(float x, float y, char32_t ch, unsigned char red, unsigned char green,
           unsigned char blue);
  /// The cell at a column and row; a blank cell outside the grid.
  ScreenCell at(int column, int row) const;
  /// The text form, in UTF-8: `rows` lines of `columns` characters, an empty line, then
  /// the same grid of colour letters (see colorLetter); every line ends in a newline.
  /// Cells where nothing was drawn are blanks in both grids. Control characters (below
  /// U+0020, U+007F to U+009F) show as '?'; every other code point is itself.
  std::string toText() const;

 private:
  int columns = 0;
  int rows = 0;
  std::vector<ScreenCell> cells;
};

/// The letter of a colour in the text form: k r g y b m c w for the named colours BLACK
/// to WHITE (matched by their exact components), '*' for any other colour.
char colorLetter(unsigned char red, unsigned char green, unsigned char blue);

}  // namespace kx
