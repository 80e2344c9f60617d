#include "grid/FieldOfView.h"

#include <algorithm>

namespace kx {

namespace {

// Floor of a / b for b > 0.
long long floorDiv(long long a, long long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Ceiling of a / b for b > 0.
long long ceilDiv(long long a, long long b) {
  return -floorDiv(-a, b);
}

}  // namespace

void FieldOfView::clearMemory() {
  std::fill(cells.begin(), cells.end(), 0);
}

void FieldOfView::remember(int x, int y) {
  if (inside(x, y)) cells[index(x, y)] |= REMEMBERED;
}

void FieldOfView::compute(const GridMap &map, GridPoint new_origin, int radius) {
  if (map.getWidth() != width || map.getHeight() != height) {
    width = map.getWidth();
    height = map.getHeight();
    cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    seen_x1 = seen_y1 = -1;
  }
  for (int y = std::max(seen_y0, 0); y <= std::min(seen_y1, height - 1); y++)
    for (int x = std::max(seen_x0, 0); x <= std::min(seen_x1, width - 1); x++)
      cells[index(x, y)] &= static_cast<std::uint8_t>(~SEEN);
  origin = new_origin;
  if (!inside(origin.x, origin.y)) {
    seen_x1 = seen_y1 = -1;
    return;
  }
  seen_x0 = radius > 0 ? origin.x - radius : 0;
  seen_y0 = radius > 0 ? origin.y - radius : 0;
  seen_x1 = radius > 0 ? origin.x + radius : width - 1;
  seen_y1 = radius > 0 ? origin.y + radius : height - 1;
  cells[index(origin.x, origin.y)] |= SEEN | REMEMBERED;
  for (int quadrant = 0; quadrant < 4; quadrant++) castQuadrant(map, quadrant, radius);
}

// Quadrants: 0 up, 1 down (columns along x), 2 right, 3 left (columns along y).
void FieldOfView::castQuadrant(const GridMap &map, int quadrant, int radius) {
  const bool vertical = quadrant < 2;
  const int sign = (quadrant == 0 || quadrant == 3) ? -1 : 1;
  const int along = vertical ? origin.y : origin.x;   // the viewer's place along the depth
  const int across = vertical ? origin.x : origin.y;  // and across it
  const int across_size = vertical ? width : height;
  int max_depth = sign < 0 ? along : (vertical ? height : width) - 1 - along;
  if (radius > 0) max_depth = std::min(max_depth, radius);
  const long long col_min = -across, col_max = across_size - 1 - across;
  const long long radius2 = static_cast<long long>(radius) * radius;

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
    const long long hi =
        std::min(col_max, ceilDiv(2 * depth * row.end_num - row.end_den, 2 * row.end_den));
    int previous = -1;  // -1 none yet, 0 floor, 1 wall
    for (long long col = lo; col <= hi; col++) {
      const int x = vertical ? across + static_cast<int>(col) : along + sign * row.depth;
      const int y = vertical ? along + sign * row.depth : across + static_cast<int>(col);
      const bool wall = !map.isTransparent(x, y);
      const bool centre_inside =
          col * row.start_den >= depth * row.start_num && col * row.end_den <= depth * row.end_num;
      if ((wall || centre_inside) && (radius <= 0 || depth * depth + col * col <= radius2))
        cells[index(x, y)] |= SEEN | REMEMBERED;
      if (previous == 1 && !wall) {
        row.start_num = 2 * col - 1;
        row.start_den = 2 * depth;
      } else if (previous == 0 && wall) {
        pending.push_back(
            Span{row.depth + 1, row.start_num, row.start_den, 2 * col - 1, 2 * depth});
      }
      previous = wall ? 1 : 0;
    }
    if (previous == 0)
      pending.push_back(
          Span{row.depth + 1, row.start_num, row.start_den, row.end_num, row.end_den});
  }
}

std::string FieldOfView::toText() const {
  std::string text;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const std::uint8_t c = cells[index(x, y)];
      text += (GridPoint(x, y) == origin && (c & SEEN)) ? '@'
              : (c & SEEN)                              ? 'o'
              : (c & REMEMBERED)                        ? '.'
                                                        : ' ';
    }
    text += '\n';
  }
  return text;
}

}  // namespace kx
