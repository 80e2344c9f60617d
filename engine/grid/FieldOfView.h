#pragma once
/// \file
/// FieldOfView: what can be seen from a cell (symmetric shadowcasting), and what was seen
/// before.

#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridMap.h"

namespace kx {

/// The cells seen from one cell of a grid map, and the cells seen at any earlier time.
///
/// Computed by symmetric shadowcasting: the map is swept in four quadrants, row after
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
  void castQuadrant(const GridMap &map, int quadrant, int radius);

  int width = 0;
  int height = 0;
  GridPoint origin;
  // A cell is seen when its stamp is that of the last compute: nothing to clear between.
  std::vector<std::uint32_t> seen;
  std::uint32_t stamp = 1;
  std::vector<std::uint8_t> remembered;
  std::vector<Span> pending;  // rows still to scan, kept to spare allocations
};

}  // namespace kx
