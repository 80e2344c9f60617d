#pragma once
/// \file
/// Box-drawing and block characters drawn as rectangles that fill their cell, so that
/// the characters of neighbouring cells join with no gap and no overlap at any cell size.

#include <vector>

namespace kx {

/// One axis-aligned rectangle of a character cell, in whole pixels from the cell's top
/// left corner, with its coverage: 255 is solid, less lets that share of the glyph's
/// colour over what lies below.
struct CellRect {
  int x;                   ///< left edge, 0 to the cell width - 1
  int y;                   ///< top edge, 0 to the cell height - 1
  int w;                   ///< width, at least 1
  int h;                   ///< height, at least 1
  unsigned char coverage;  ///< 255 solid, less blended
};

/// True for the code points `cellArt` draws: box drawing U+2500 to U+257F and block
/// elements U+2580 to U+259F.
bool isCellArt(char32_t code_point);

/// Describes the character as rectangles inside a cell of `cell_width` x `cell_height`
/// pixels, replacing the contents of `out`; false, with `out` emptied, for code points
/// it does not draw (see `isCellArt`) and cells smaller than one pixel.
///
/// Lines: a light line is `light` pixels thick (at most the cell's side; when 0,
/// `lightLine(cell_width)`), a heavy one twice that, a double line two light lines a light line's
/// thickness apart (a light line in a cell with no room for that). Horizontal lines run along the
/// cell's vertical centre, vertical lines along its horizontal centre, the same centre for every
/// character, so lines of neighbouring cells meet whatever their weight. Corners and junctions join
/// their arms inside the cell without gaps; dashed lines are two, three or four dashes, each
/// centred in its share of the cell with a gap of about a quarter of that share; half
/// lines end just past the centre.
///
/// Arcs and diagonals are antialiased light strokes, one rectangle for each run of equal
/// coverage along a pixel row. A pixel's coverage is the share of 16 points spread evenly
/// over it (at a quarter pixel's steps from an eighth in) that lie within half a light
/// line of the stroke's path. An arc's path runs along the straight lines' centre lines
/// from the two edges its arms reach to a quarter circle joining them, whose radius stops
/// one pixel short of the cell's nearest edge: the last pixel row or column at each edge is
/// exactly the straight line's. The diagonals run through opposite corners of the cell
/// (╳ both, each point counted once), so diagonal neighbours touch at their corners.
///
/// Blocks: eighths are cut at the pixel nearest to each eighth of the cell, halves and
/// quadrants at the nearest to the middle, so that complementary blocks (upper and lower
/// half, the four quadrants) cover each pixel of the cell exactly once. The shades are
/// the whole cell at a quarter, a half and three quarters of full coverage (64, 128, 191).
/// In a cell of a few pixels a block that rounds to no pixel has no rectangles (and the
/// result is still true).
bool cellArt(char32_t code_point, int cell_width, int cell_height, std::vector<CellRect> &out,
             int light = 0);

/// The light line thickness for cells `cell_width` pixels wide: `max(1, round(cell_width /
/// 8))`. A window whose cells are not all as wide (fractional cell sizes round to whole
/// pixels differently from cell to cell) passes the thickness of its nominal cell width to
/// `cellArt`, so lines keep one thickness across the window.
int lightLine(int cell_width);

/// The box drawn for a character the font has no glyph for: the outline of a rectangle
/// inset by about an eighth of the cell on each side, `light` pixels thick (when 0,
/// `lightLine(cell_width)`), as four rectangles that do not overlap; replaces `out`.
void missingGlyphBox(int cell_width, int cell_height, int light, std::vector<CellRect> &out);

}  // namespace kx
