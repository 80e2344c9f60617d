/*
 * Marks the cells in view by stamping them with the number of the current compute, and sets the
 * same cells in a remembered layer that outlasts it. compute fits both layers to the map, takes a
 * new stamp and marks the viewer's cell, then runs castQuadrant four times or castOctants once.
 * castQuadrant works off a stack of row spans: scanning a row pushes its still open parts one step
 * deeper.
 */
#include "grid/FieldOfView.h"

#include <algorithm>

namespace kx {

namespace {

// Floor of a / b for b > 0.
long long floorDiv(long long a, long long b) {
  // Plain division rounds toward zero, so a negative a is negated and rounded up first: -7 / 2
  // gives -((7 + 1) / 2) = -4, not -3. Columns before the viewer are negative and need this.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Ceiling of a / b for b > 0.
long long ceilDiv(long long a, long long b) {
  return -floorDiv(-a, b);
}

}  // namespace

void FieldOfView::clearMemory() {
  std::fill(remembered.begin(), remembered.end(), 0);
}

// Until a compute has sized the layers, width and height are 0 and nothing is marked.
void FieldOfView::remember(int x, int y) {
  if (inside(x, y)) remembered[index(x, y)] = 1;
}

void FieldOfView::compute(const GridMap &map, GridPoint new_origin, int radius) {
  compute(map, new_origin, radius, FovOptions());
}

void FieldOfView::compute(const GridMap &map, GridPoint new_origin, int radius,
                          const FovOptions &options) {
  // Both sides are compared, not the cell count: 4 by 6 and 6 by 4 maps both hold 24 cells but
  // index them differently.
  if (map.getWidth() != width || map.getHeight() != height) {
    width = map.getWidth();
    height = map.getHeight();
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    seen.assign(size, 0);
    remembered.assign(size, 0);
  }
  // Unseen cells hold 0, so a stamp of 0 would show them as visible. Stepping before the origin
  // check makes the last view lapse even when the new origin is off the map.
  if (++stamp == 0) {  // after 2^32 computes: start the stamps again
    std::fill(seen.begin(), seen.end(), 0);
    stamp = 1;
  }
  origin = new_origin;
  if (!inside(origin.x, origin.y)) return;
  seen[index(origin.x, origin.y)] = stamp;
  remembered[index(origin.x, origin.y)] = 1;
  if (options.algorithm == FovAlgorithm::SYMMETRIC) {
    for (int quadrant = 0; quadrant < 4; quadrant++) castQuadrant(map, quadrant, radius, options);
  } else {
    castOctants(map, radius, options);
  }
}

// Quadrants: 0 up, 1 down (columns along x), 2 right, 3 left (columns along y).
void FieldOfView::castQuadrant(const GridMap &map, int quadrant, int radius,
                               const FovOptions &options) {
  const bool vertical = quadrant < 2;
  const int sign = (quadrant == 0 || quadrant == 3) ? -1 : 1;
  const int along = vertical ? origin.y : origin.x;   // the viewer's place along the depth
  const int across = vertical ? origin.x : origin.y;  // and across it
  const int across_size = vertical ? width : height;
  int max_depth = sign < 0 ? along : (vertical ? height : width) - 1 - along;
  if (radius > 0) max_depth = std::min(max_depth, radius);
  const long long col_min = -across, col_max = across_size - 1 - across;
  // In range: depth² + col² < limit.
  const long long limit = static_cast<long long>(radius) * radius + (options.radius_edge ? 1 : 0);
  const bool light_walls = options.light_walls;
  // Cell index = row_base + col * col_stride, where row_base is the index of column 0.
  const long long col_stride = vertical ? 1 : width;
  const long long depth_stride = vertical ? static_cast<long long>(sign) * width : sign;
  const long long origin_index = static_cast<long long>(index(origin.x, origin.y));
  const std::uint8_t *flags = map.getFlags();
  std::uint32_t *seen_cells = seen.data();
  std::uint8_t *remembered_cells = remembered.data();

  pending.clear();
  pending.push_back(Span{1, -1, 1, 1, 1});
  while (!pending.empty()) {
    Span row = pending.back();
    pending.pop_back();
    if (row.depth > max_depth) continue;
    const long long depth = row.depth;
    // Round half up at the start edge, half down at the end edge.
    const long long lo =
        std::max(col_min, floorDiv(2 * depth * row.start_num + row.start_den, 2 * row.start_den));
    // An edge of slope 1/2 meets depth 3 at column 1.5: as a start edge it gives column 2, as an
    // end edge column 1, so a cell that is merely touched at its side is left out.
    const long long hi =
        std::min(col_max, ceilDiv(2 * depth * row.end_num - row.end_den, 2 * row.end_den));
    const long long row_base = origin_index + depth * depth_stride;
    int previous = -1;  // -1 none yet, 0 floor, 1 wall
    for (long long col = lo; col <= hi; col++) {
      const auto at = static_cast<std::size_t>(row_base + col * col_stride);
      const bool wall = (flags[at] & 1) == 0;
      // A wall counts as soon as it lies in lo..hi; a floor cell also needs its centre slope col /
      // depth between both edges, compared by cross-multiplying, which is exact and valid because
      // the denominators are positive.
      if ((wall ? light_walls
                : (col * row.start_den >= depth * row.start_num &&
                   col * row.end_den <= depth * row.end_num)) &&
          (radius <= 0 || depth * depth + col * col < limit)) {
        seen_cells[at] = stamp;
        remembered_cells[at] = 1;
      }
      // Sight reopens at the floor cell's near side, half a column before its centre: column 1 at
      // depth 1 gives the start slope 1/2.
      if (previous == 1 && !wall) {
        row.start_num = 2 * col - 1;
        row.start_den = 2 * depth;
      } else if (previous == 0 && wall) {
        // The open part before the wall goes on in the next row, ending at the wall's near side,
        // while this scan continues past the wall.
        pending.push_back(
            Span{row.depth + 1, row.start_num, row.start_den, 2 * col - 1, 2 * depth});
      }
      previous = wall ? 1 : 0;
    }
    // A row that ends on a wall or has no columns pushes nothing here, so closed views die out.
    if (previous == 0)
      pending.push_back(
          Span{row.depth + 1, row.start_num, row.start_den, row.end_num, row.end_den});
  }
}

std::string FieldOfView::toText() const {
  std::string text;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const bool now = isVisible(x, y);
      text += (now && GridPoint(x, y) == origin) ? '@' : now ? 'o' : isRemembered(x, y) ? '.' : ' ';
    }
    text += '\n';
  }
  return text;
}

}  // namespace kx
