#include "core/AsciiFallback.h"

namespace kx {

namespace {

// U+2500 to U+257F, sixteen a row.
const char BOX_DRAWING[] =
    "--||--||--||++++"    // 2500: light and heavy lines, dashed lines, first corners
    "++++++++++++++++"    // 2510: corners, junctions
    "++++++++++++++++"    // 2520: junctions
    "++++++++++++++++"    // 2530: junctions
    "++++++++++++--||"    // 2540: crossings, double dashed lines
    "=|++++++++++++++"    // 2550: double lines, double corners and junctions
    "++++++++++++++++"    // 2560: double junctions and crossings, arcs
    "+/\\X-|-|-|-|-|-|";  // 2570: arc, diagonals, half lines

// U+2580 to U+259F, sixteen a row.
const char BLOCK_ELEMENTS[] =
    "#___#########|||"   // 2580: halves, lower and left blocks
    "#:%@-|..'####'##";  // 2590: right half, shades, thin edges, quadrants

static_assert(sizeof(BOX_DRAWING) == 128 + 1, "one character for each of U+2500 to U+257F");
static_assert(sizeof(BLOCK_ELEMENTS) == 32 + 1, "one character for each of U+2580 to U+259F");

}  // namespace

char asciiFallback(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  if (code_point >= 0x2500 && code_point <= 0x257F) return BOX_DRAWING[code_point - 0x2500];
  if (code_point >= 0x2580 && code_point <= 0x259F) return BLOCK_ELEMENTS[code_point - 0x2580];
  return '?';
}

}  // namespace kx
