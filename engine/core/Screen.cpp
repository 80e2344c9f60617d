/*
 * Holds a grid of character cells with colours and renders it as text. Cells lie row by row in one
 * vector, and put and at apply the same bounds test before indexing it. The text form has two
 * blocks of equal layout, first the characters and then one colour letter per cell, so a position
 * in one matches the same position in the other.
 */
#include "core/Screen.h"

#include "core/Utf8.h"
#include "core/internal/CellRule.h"

namespace kx {

namespace {

// A cell's character in the text form.
void appendCellText(std::string &text, const ScreenCell &cell) {
  const char32_t ch = cell.ch;
  if (!cell.drawn) {
    text += ' ';
  } else if (ch >= U' ' && ch <= U'~') {
    // What falls between this range and 0xA0 is control characters, including line breaks that
    // would split a row, so they become a question mark.
    text += static_cast<char>(ch);
  } else if (ch < 0xA0) {
    text += '?';
  } else {
    appendUtf8(text, ch);
  }
}

}  // namespace

void Screen::resize(int new_columns, int new_rows) {
  // One bad dimension zeroes both, so the bounds tests then reject every position.
  if (new_columns <= 0 || new_rows <= 0) new_columns = new_rows = 0;
  columns = new_columns;
  rows = new_rows;
  cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), ScreenCell());
}

void Screen::clear() {
  for (ScreenCell &cell : cells) cell = ScreenCell();
}

bool Screen::put(float x, float y, char32_t ch, unsigned char red, unsigned char green,
                 unsigned char blue) {
  const int column = nearestCell(x);
  const int row = nearestCell(y);
  // Tests the cell indices after nearestCell, not the raw coordinates.
  if (column < 0 || row < 0 || column >= columns || row >= rows) return false;
  ScreenCell &cell = cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                           static_cast<std::size_t>(column)];
  cell.ch = cellCharacter(ch);
  cell.red = red;
  cell.green = green;
  cell.blue = blue;
  cell.drawn = true;
  return true;
}

ScreenCell Screen::at(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return ScreenCell();
  return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column)];
}

std::string Screen::toText() const {
  std::string text;
  // One byte per cell and a line end per row, twice, plus the blank line: 80 by 25 gives 4051.
  // Characters beyond ASCII take more, and the string then grows.
  text.reserve(2 * static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows) + 1);
  for (int row = 0; row < rows; row++) {
    for (int column = 0; column < columns; column++) {
      const ScreenCell cell = at(column, row);
      appendCellText(text, cell);
    }
    text += '\n';
  }
  text += '\n';
  for (int row = 0; row < rows; row++) {
    for (int column = 0; column < columns; column++) {
      const ScreenCell cell = at(column, row);
      // A drawn space looks blank in the first block but still gets its colour letter here.
      text += cell.drawn ? colorLetter(cell.red, cell.green, cell.blue) : ' ';
    }
    text += '\n';
  }
  return text;
}

char colorLetter(unsigned char red, unsigned char green, unsigned char blue) {
  // The named colours have components of 0 or 255 only; with red as bit 0, green as
  // bit 1 and blue as bit 2 they are black, red, green, yellow, blue, magenta, cyan, white.
  static const char letters[] = "krgybmcw";
  auto bit = [](unsigned char c) { return c == 255 ? 1 : c == 0 ? 0 : -1; };
  const int r = bit(red), g = bit(green), b = bit(blue);
  if (r < 0 || g < 0 || b < 0) return '*';
  // The shifts bind tighter than the ors: red 255, green 255, blue 0 gives 1 | 2 | 0 = 3, the
  // letter y.
  return letters[r | g << 1 | b << 2];
}

}  // namespace kx
