#pragma once
/// \file
/// GridPoint: a cell of a grid by column and row, the one point type of the grid maps
/// and of the path searches (paths/PathFind.h calls it Cell).

namespace kx {

/// A cell of a grid map, by column and row.
struct GridPoint {
  int x = 0;
  int y = 0;
  GridPoint() = default;
  GridPoint(int new_x, int new_y) : x(new_x), y(new_y) {}
  bool operator==(const GridPoint &other) const { return x == other.x && y == other.y; }
  bool operator!=(const GridPoint &other) const { return !(*this == other); }
};

}  // namespace kx
