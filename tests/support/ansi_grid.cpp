/*
 * Turns a stream of terminal output into a grid of cells. feed() gathers bytes in `partial`, hands
 * each complete escape sequence to sequence(), which moves the cursor, clears the cells or sets
 * the current colour, and stores each complete character with that colour at the cursor. Whatever
 * is still incomplete waits in `partial` for the next call. Cells lie row by row, so a cell's
 * index is row * columns + column.
 */
#include "support/ansi_grid.h"

#include <cstdlib>

namespace kxtest {

AnsiGrid::AnsiGrid(int width, int height)
    : columns(width),
      rows(height),
      chars(static_cast<size_t>(width * height), " "),
      colors(static_cast<size_t>(width * height), ' ') {}

void AnsiGrid::sequence(const std::string &params, char final) {
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<')) return;
  std::vector<int> numbers;
  std::string current;
  // The added ";" closes the last number, so `numbers` has at least one entry and numbers[0] can
  // be read below. "3;5" gives {3, 5}, and empty parameters give {-1}, the mark for a number left
  // out.
  for (char c : params + ";") {
    if (c == ';') {
      numbers.push_back(current.empty() ? -1 : std::atoi(current.c_str()));
      current.clear();
    } else {
      current += c;
    }
  }
  if (final == 'H') {
    // Terminal positions count from 1 and the grid from 0: "3;5H" goes to row 2, column 4, and a
    // bare "H" to the top left cell.
    cursor_row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] - 1 : 0;
    cursor_column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0;
  } else if (final == 'J' && numbers[0] == 2) {
    std::fill(chars.begin(), chars.end(), " ");
    std::fill(colors.begin(), colors.end(), ' ');
  } else if (final == 'm') {
    for (size_t i = 0; i < numbers.size(); i++) {
      const int n = numbers[i];
      if (n <= 0 || n == 39) {
        color = ' ';
      } else if (n >= 30 && n <= 37) {
        color = "krgybmcw"[n - 30];
      } else if (n == 38) {
        color = '*';
        // Skips the four numbers after 38, as in "38;2;10;200;30", so that the final 30 is not
        // taken for a colour code of its own.
        i += 4;
      }
    }
  }
}

void AnsiGrid::feed(const std::string &bytes) {
  partial += bytes;
  size_t i = 0;
  while (i < partial.size()) {
    const char c = partial[i];
    if (c == '\x1b') {
      // A sequence cut off here or before its final byte stays in `partial` and is read again from
      // its start.
      if (i + 1 >= partial.size()) break;
      if (partial[i + 1] != '[') {
        i += 2;
        continue;
      }
      size_t j = i + 2;
      while (j < partial.size() && !(partial[j] >= 0x40 && partial[j] <= 0x7e)) j++;
      if (j >= partial.size()) break;
      sequence(partial.substr(i + 2, j - i - 2), partial[j]);
      i = j + 1;
      continue;
    }
    // A printable character: one ASCII byte, or a UTF-8 sequence (its lead byte tells
    // its length), which may still be cut off at the end of what has come.
    const auto lead = static_cast<unsigned char>(c);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + length > partial.size()) break;
    const bool printable = (c >= ' ' && c <= '~') || lead >= 0xC0;
    if (printable && cursor_row < rows && cursor_column < columns) {
      const size_t at = static_cast<size_t>(cursor_row * columns + cursor_column);
      chars[at] = partial.substr(i, length);
      colors[at] = color;
    }
    // The cursor moves on even when the character fell outside the grid. There is no wrapping:
    // text past the right edge is dropped until the next cursor move.
    if (printable) cursor_column++;
    i += length;
  }
  partial.erase(0, i);
}

std::string AnsiGrid::row(int r) const {
  std::string text;
  for (int c = 0; c < columns; c++) text += chars[static_cast<size_t>(r * columns + c)];
  return text;
}

std::string AnsiGrid::toText() const {
  std::string text;
  for (int r = 0; r < rows; r++) text += row(r) + "\n";
  text += "\n";
  for (int r = 0; r < rows; r++)
    text += std::string(colors.begin() + r * columns, colors.begin() + (r + 1) * columns) + "\n";
  return text;
}

}  // namespace kxtest
