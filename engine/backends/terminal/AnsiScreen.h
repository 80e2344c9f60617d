#pragma once
/// \file
/// INTERNAL: not installed. Turns the screen of cells into ANSI/VT text: a whole frame,
/// or only the cells that changed since the last one. Used by the terminal front end and
/// by the spectators' server.

#include <string>
#include <vector>

#include "core/Screen.h"

namespace kx {

/// Remembers what it last painted and writes what it takes to show a new screen.
///
/// Cursor moves are absolute (CSI row;col H) and skipped when the next changed cell is
/// the one the cursor stands on. The eight named colours use SGR 30 to 37, any other
/// colour 24-bit SGR 38;2;r;g;b; cells where nothing was drawn are blanks in the
/// terminal's own colours. Characters outside printable ASCII show as '?'.
class AnsiPainter {
 public:
  /// The next update paints the whole frame (after a resize, or for a new viewer).
  void invalidate() { full = true; }
  /// Appends to `out` what turns the last painted frame into `screen`. Nothing when the
  /// screen is unchanged; a clear and every drawn cell when the whole frame is due or the
  /// screen's size changed.
  void update(const Screen &screen, std::string &out);
  /// Appends a whole frame of what was last painted (for a viewer who joins), without
  /// changing what this painter remembers.
  void paintAll(std::string &out) const;

 private:
  struct Shown {
    char ch = ' ';
    unsigned char red = 0, green = 0, blue = 0;
    bool drawn = false;
    bool operator==(const Shown &o) const {
      return ch == o.ch && drawn == o.drawn &&
             (!drawn || (red == o.red && green == o.green && blue == o.blue));
    }
  };
  struct Pen {
    int row = -1, column = -1;
    int color = -2;  // -2 unknown, -1 default, 0..7 named, 8 + rgb for 24-bit
  };
  static Shown shownOf(const ScreenCell &cell);
  static void paintCell(const Shown &cell, int column, int row, Pen &pen, std::string &out);
  static void paintClear(Pen &pen, std::string &out);

  int columns = 0;
  int rows = 0;
  std::vector<Shown> shown;
  Pen pen;
  bool full = true;
};

}  // namespace kx
