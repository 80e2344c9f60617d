#pragma once
/// \file
/// INTERNAL: not installed. Turns the screen of cells into ANSI/VT text: a whole frame,
/// or only the cells that changed since the last one. Used by the terminal front end and
/// by the spectators' server.

#include <string>
#include <vector>

#include "core/Screen.h"

namespace kx {

/// True when the locale's character set is UTF-8: the first of LC_ALL, LC_CTYPE and LANG
/// that is set and not empty names it ("en_US.UTF-8", "C.utf8"). False when none is set.
bool localeWantsUtf8();

/// Remembers what it last painted and writes what it takes to show a new screen.
///
/// Cursor moves are absolute (CSI row;col H) and skipped when the next changed cell is
/// the one the cursor stands on. The eight named colours use SGR 30 to 37, any other
/// colour 24-bit SGR 38;2;r;g;b; cells where nothing was drawn are blanks in the
/// terminal's own colours. Control characters show as '?'. Every other character is
/// written in UTF-8 when the painter writes UTF-8 (as the locale asks, see
/// localeWantsUtf8), else as its ASCII stand-in (asciiFallback: box drawing as - | + =,
/// blocks as # and shades, anything else '?').
class AnsiPainter {
 public:
  /// Writes UTF-8 (true) or ASCII alone; a change repaints the whole frame.
  void setUtf8(bool on) {
    if (on != utf8) full = true;
    utf8 = on;
  }
  bool getUtf8() const { return utf8; }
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
    char32_t ch = U' ';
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
  Shown shownOf(const ScreenCell &cell) const;
  static void paintCell(const Shown &cell, int column, int row, Pen &pen, std::string &out);
  static void paintClear(Pen &pen, std::string &out);

  int columns = 0;
  int rows = 0;
  std::vector<Shown> shown;
  Pen pen;
  bool full = true;
  bool utf8 = localeWantsUtf8();
};

}  // namespace kx
