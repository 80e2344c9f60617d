#pragma once
/// \file
/// FieldOfView: what can be seen from a cell (symmetric shadowcasting by default, or the
/// recursive or permissive shadowcasting of FovOptions), and what was seen before.

#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridMap.h"

namespace kx {

/// How FieldOfView sweeps the map.
///
/// `RECURSIVE` and `PERMISSIVE` work per octant: a cell at depth d >= 1 (its distance along
/// the octant's main axis) and column c (0 <= c <= d, its distance across) covers the
/// slopes [(2c-1)/(2d+1), (2c+1)/(2d-1)] of its square, as seen from the viewer's centre,
/// clipped to the octant's [0, 1]. An opaque cell casts a shadow on every deeper row of
/// its octant; a cell is seen when a part of its slopes of non-zero width lies outside the
/// shadows of the opaque cells of smaller depth in the same octant (cells off the map cast
/// none). A cell on an axis or a diagonal lies in two octants and is seen when it is seen
/// in either. The viewer's own cell is always seen and casts no shadow.
enum class FovAlgorithm : std::uint8_t {
  /// Symmetric shadowcasting (the default, see FieldOfView): a floor cell is seen when its
  /// centre is in view, so floor cells see each other both ways.
  SYMMETRIC,
  /// Classic recursive shadowcasting: the shadow of an opaque cell is its whole square.
  RECURSIVE,
  /// Permissive shadowcasting: the shadow of an opaque cell is only that of the diamond
  /// inscribed in its square (corners at the middles of its sides), so sight passes
  /// between two walls that touch at a corner and further along a wall's face. It sees
  /// every cell `RECURSIVE` sees, and more.
  PERMISSIVE,
};

/// The choices of FieldOfView::compute; the defaults are those of compute without options.
struct FovOptions {
  /// The sweep.
  FovAlgorithm algorithm = FovAlgorithm::SYMMETRIC;
  /// Opaque cells in view are seen (lit); with false they never are (the viewer's own
  /// cell is seen all the same).
  bool light_walls = true;
  /// A cell at (dx, dy) from the viewer is in range when dx*dx + dy*dy <= radius*radius
  /// (true: the edge of the circle is in, 81 cells for radius 5 on an open floor), or when
  /// dx*dx + dy*dy < radius*radius (false: the edge is out, 69 cells for radius 5).
  bool radius_edge = true;
};

/// The cells seen from one cell of a grid map, and the cells seen at any earlier time.
///
/// Computed by default by symmetric shadowcasting (FovOptions choose another sweep, unlit
/// walls, a radius without its edge): the map is swept in four quadrants, row after
/// row outward from the viewer, carrying the visible span of each row as a pair of exact
/// rational slopes. A floor cell is seen when its centre lies inside the span, so seeing
/// is symmetric (from A to B exactly when from B to A, for floor cells A and B); a wall
/// is seen when any part of it is inside the span, so walls are lit as they are seen and
/// no corner is blind. The viewer's own cell is always seen.
///
/// The game draws from `isVisible` (seen now) and `isRemembered` (seen now or before).
class FieldOfView {
 public:
  FieldOfView() = default;

  /// Sees from `origin` over `map` up to `radius` cells (a cell at (dx, dy) from the
  /// origin is in range when dx*dx + dy*dy <= radius*radius; 0 or below means no limit).
  /// The remembered layer keeps what it had and adds what is seen now; it starts again
  /// (empty) when the map's size changes. An origin outside the map sees nothing.
  void compute(const GridMap &map, GridPoint origin, int radius = 0);
  /// The same with a choice of sweep, of lit walls and of the radius's edge; the default
  /// FovOptions give exactly what the compute above gives.
  void compute(const GridMap &map, GridPoint origin, int radius, const FovOptions &options);
  /// Seen by the last `compute`.
  bool isVisible(int x, int y) const { return inside(x, y) && seen[index(x, y)] == stamp; }
  bool isVisible(GridPoint p) const { return isVisible(p.x, p.y); }
  /// Seen by any `compute` since the memory was last cleared.
  bool isRemembered(int x, int y) const { return inside(x, y) && remembered[index(x, y)] != 0; }
  /// Forgets everything that was seen (a new level).
  void clearMemory();
  /// Marks a cell remembered (a magic map, a loaded game).
  void remember(int x, int y);
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  /// The seen cells as text: '@' the origin, 'o' a seen cell, '.' a remembered one, ' '
  /// the rest; rows end in "\n".
  std::string toText() const;

 private:
  // One row of a quadrant still to scan: its distance from the viewer and the slopes of
  // the two edges of the visible span, as exact fractions with positive denominators.
  struct Span {
    int depth;
    long long start_num, start_den;
    long long end_num, end_den;
  };
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
  void castQuadrant(const GridMap &map, int quadrant, int radius, const FovOptions &options);
  // Recursive and permissive shadowcasting over the eight octants (FieldOfViewOctants.cpp).
  void castOctants(const GridMap &map, int radius, const FovOptions &options);
  // Marks a cell seen and remembered.
  void see(std::size_t at) {
    seen[at] = stamp;
    remembered[at] = 1;
  }

  int width = 0;
  int height = 0;
  GridPoint origin;
  // A cell is seen when its stamp is that of the last compute: nothing to clear between.
  std::vector<std::uint32_t> seen;
  std::uint32_t stamp = 1;
  std::vector<std::uint8_t> remembered;
  std::vector<Span> pending;  // rows still to scan, kept to spare allocations
  // One row of an octant still to scan: its depth and the lit slopes between its two edges,
  // as exact fractions with positive denominators.
  struct OctantSpan {
    int depth;
    long long lo_num, lo_den;
    long long hi_num, hi_den;
  };
  std::vector<OctantSpan> octant_pending;
};

}  // namespace kx
