#pragma once
/// \file
/// INTERNAL: not installed. The rule that puts a position in a cell, one place for the
/// screen of cells and the front ends that paint pixels. A cell's position is its
/// top-left corner and a position belongs to the cell of the nearest corner:
/// floor(v + 0.5), in single precision. The browser's page mirrors it in
/// web/kestrix.js (cellOfPixel); tests/data/cell-rule.txt pins both to one table.

#include <cmath>

namespace kx {

/// The cell a position in cells falls in, along one axis; -1 for a position that is not
/// finite or lies far outside any grid (whose cell would not fit an int).
inline int nearestCell(float position) {
  if (!std::isfinite(position)) return -1;
  const float cell = std::floor(position + 0.5f);
  if (cell < -1.0f || cell > 1.0e6f) return -1;
  return static_cast<int>(cell);
}

/// The cell, 0 to `count` - 1, that a position in pixels falls in along one axis with
/// cells `cell_size` pixels wide; -1 outside.
inline int cellOfPixel(float pixel, float cell_size, int count) {
  const int cell = nearestCell(pixel / cell_size);
  return cell >= 0 && cell < count ? cell : -1;
}

}  // namespace kx
