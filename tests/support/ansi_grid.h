#pragma once
// A small terminal for tests: reads the ANSI text the engine writes (cursor moves,
// clears, SGR colours, printable characters, UTF-8) into a grid of cells, and gives it back in
// the display's screen text form, so a viewer's picture can be compared with the
// player's screen.

#include <string>
#include <vector>

namespace kxtest {

class AnsiGrid {
 public:
  AnsiGrid(int width, int height);
  /// Reads more of the stream; sequences may be split across calls.
  void feed(const std::string &bytes);
  /// The grid as Screen::toText writes it: characters, an empty line, colour letters
  /// (' ' for cells in the default colour).
  std::string toText() const;
  /// One row's characters (UTF-8).
  std::string row(int r) const;

 private:
  void sequence(const std::string &params, char final);
  int columns, rows;
  /// Each cell's character as its UTF-8 bytes.
  std::vector<std::string> chars;
  std::vector<char> colors;
  int cursor_row = 0, cursor_column = 0;
  char color = ' ';
  std::string partial;
};

}  // namespace kxtest
