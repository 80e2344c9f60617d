#pragma once
/// \file
/// Lines between cells (the flight of a thrown object or a bolt) and a line-of-sight check
/// that agrees with FieldOfView.

#include <vector>

#include "grid/GridMap.h"

namespace kx {

/// Which cells a line between two cells takes.
///
/// Both shapes are symmetric in their two ends: the line from B to A is exactly the line
/// from A to B in reverse order. Both start at the first end and finish at the second.
enum class LineShape {
  /// One cell per step along the longer axis (8-connected, `max(|dx|, |dy|) + 1` cells):
  /// in each column (each row for a line steeper than 45 degrees) the cell whose centre is
  /// nearest the segment between the two end cells' centres. When the segment passes
  /// exactly midway between two cells, the one on the side of the nearer end is taken (in
  /// the first half of the line the one nearer the first end's row, in the second half the
  /// one nearer the second end's); a tie at the exact middle of the line takes the larger
  /// row (the larger column for a steep line).
  STEPS,
  /// Every cell whose inside the segment between the two centres crosses, in the order
  /// the segment enters them: 4-connected, except where the segment passes exactly
  /// through a corner of four cells, where it goes on diagonally without the two cells it
  /// only touches.
  COVER
};

/// The cells of the line from `from` to `to`, both included, in order (a single cell when
/// they are the same). Ends more than 65536 cells apart on either axis give no cells.
std::vector<GridPoint> gridLine(GridPoint from, GridPoint to, LineShape shape = LineShape::STEPS);

/// As above, into `p_cells` (cleared first), so that a caller drawing many lines keeps
/// one buffer.
void gridLine(GridPoint from, GridPoint to, LineShape shape, std::vector<GridPoint> *p_cells);

/// True exactly when a FieldOfView computed at `from` over `map` with `radius` would see
/// `to` (0 or below: no limit; a cell at (dx, dy) is in range when dx*dx + dy*dy <=
/// radius*radius), without computing the whole view: the check follows the one ray from
/// the centre of `from` to the centre of `to` (for a floor cell) or the narrow cone toward
/// the width of `to` (for a wall) through the rows the shadowcasting would sweep, and
/// keeps the same rules. So it is symmetric between two floor cells, the viewer's own cell
/// is always seen, and a cell outside the map (either end) is never. Walls are the cells
/// that are not transparent. It reads at most two cells of each row between the two.
bool lineOfSight(const GridMap &map, GridPoint from, GridPoint to, int radius = 0);

}  // namespace kx
