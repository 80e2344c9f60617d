/*
 * Turns a Screen into terminal escape sequences, sending just the cells that changed. update()
 * reduces each cell to what the terminal would show, compares it with the copy kept in shown, and
 * has paintCell() write the differences. The Pen follows the terminal's cursor and colour from
 * cell to cell, so that moves and colour changes are written when they are needed. paintAll()
 * rebuilds the whole picture from shown for someone who has seen nothing yet.
 */
#include "graphics/internal/AnsiScreen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/AsciiFallback.h"
#include "core/Utf8.h"

namespace kx {

namespace {

void appendNumber(std::string &out, int n) {
  char buffer[16];
  const int length = std::snprintf(buffer, sizeof buffer, "%d", n);
  out.append(buffer, static_cast<std::size_t>(length));
}

// The pen colour of a cell: -1 for the terminal's default, 0..7 for the named colours,
// 8 + 0xRRGGBB for any other.
int penColor(bool drawn, unsigned char red, unsigned char green, unsigned char blue) {
  if (!drawn) return -1;
  // Channels that are all 0 or 255 make one of the eight named colours: (255, 255, 0) gives 1 | 2
  // = 3. A single value in between, as in (255, 128, 0), sends the colour to the RGB form, whose
  // offset of 8 keeps it clear of 0..7.
  auto bit = [](unsigned char c) { return c == 255 ? 1 : c == 0 ? 0 : -1; };
  const int r = bit(red), g = bit(green), b = bit(blue);
  if (r >= 0 && g >= 0 && b >= 0) return r | g << 1 | b << 2;
  return 8 + (red << 16 | green << 8 | blue);
}

}  // namespace

bool localeWantsUtf8() {
  for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *value = std::getenv(name);
    // The first variable that is set and not empty decides alone: LC_ALL=C gives false even when
    // LANG names a UTF-8 locale. Case and hyphens are dropped below, so "UTF-8" and "utf8" both
    // match.
    if (value == nullptr || *value == '\0') continue;
    std::string lower;
    for (const char *p = value; *p != '\0'; p++)
      if (*p != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return lower.find("utf8") != std::string::npos;
  }
  return false;
}

AnsiPainter::Shown AnsiPainter::shownOf(const ScreenCell &cell) const {
  Shown s;
  if (!cell.drawn) return s;
  s.drawn = true;
  const char32_t ch = cell.ch;
  // Control characters (below a space, and 0x7F to 0x9F) become '?', because sent raw they could
  // move the cursor or start an escape sequence and put the Pen out of step.
  const bool printable_ascii = ch >= U' ' && ch <= U'~';
  if (printable_ascii || (ch >= 0xA0 && utf8))
    s.ch = ch;
  else if (ch < 0xA0)
    s.ch = U'?';
  else
    s.ch = static_cast<char32_t>(asciiFallback(ch));
  s.red = cell.red;
  s.green = cell.green;
  s.blue = cell.blue;
  return s;
}

void AnsiPainter::paintClear(Pen &pen, std::string &out) {
  // Resets the attributes, homes the cursor and erases the screen; the Pen is set to match that
  // state.
  out += "\x1b[0m\x1b[H\x1b[2J";
  pen.color = -1;
  pen.row = pen.column = 0;
}

void AnsiPainter::paintCell(const Shown &cell, int column, int row, Pen &pen, std::string &out) {
  if (pen.row != row || pen.column != column) {
    // Terminal coordinates count from 1, so cell (0, 0) is "1;1". Neighbouring cells need no move,
    // as the cursor is already there.
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, column + 1);
    out += 'H';
  }
  const int color = penColor(cell.drawn, cell.red, cell.green, cell.blue);
  if (color != pen.color) {
    if (color < 0) {
      out += "\x1b[39m";
    } else if (color < 8) {
      out += "\x1b[3";
      out += static_cast<char>('0' + color);
      out += 'm';
    } else {
      out += "\x1b[38;2;";
      appendNumber(out, cell.red);
      out += ';';
      appendNumber(out, cell.green);
      out += ';';
      appendNumber(out, cell.blue);
      out += 'm';
    }
    pen.color = color;
  }
  if (!cell.drawn)
    out += ' ';
  else if (cell.ch < 0x80)
    out += static_cast<char>(cell.ch);
  else
    appendUtf8(out, cell.ch);
  pen.row = row;
  // Writing a character moves the cursor one cell on. After the last column this equals no cell's
  // column, so the next row gets an explicit move whatever the terminal does at its margin.
  pen.column = column + 1;
}

void AnsiPainter::update(const Screen &screen, std::string &out) {
  if (screen.getColumns() != columns || screen.getRows() != rows) {
    columns = screen.getColumns();
    rows = screen.getRows();
    shown.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Shown());
    full = true;
  }
  // Every update starts from an unknown cursor and colour, so that a stream joined after
  // a whole frame (a new viewer) stays right.
  pen = Pen();
  if (full) {
    paintClear(pen, out);
    // The terminal is blank now, which is what a default Shown stands for: the loop below then
    // sends the drawn cells and skips the empty ones.
    for (Shown &s : shown) s = Shown();
    full = false;
  }
  std::size_t i = 0;
  for (int row = 0; row < rows; row++) {
    for (int column = 0; column < columns; column++, i++) {
      const Shown now = shownOf(screen.at(column, row));
      if (now == shown[i]) continue;
      shown[i] = now;
      paintCell(now, column, row, pen, out);
    }
  }
}

void AnsiPainter::paintAll(std::string &out) const {
  // A Pen of its own and a const method: painting for one newcomer leaves the state that update()
  // compares against untouched.
  Pen local;
  paintClear(local, out);
  std::size_t i = 0;
  for (int row = 0; row < rows; row++)
    for (int column = 0; column < columns; column++, i++)
      if (shown[i].drawn) paintCell(shown[i], column, row, local, out);
  // Leave the pen where the shared stream expects it: the next update moves and colours
  // the cursor from scratch.
  out += "\x1b[0m";
}

}  // namespace kx
