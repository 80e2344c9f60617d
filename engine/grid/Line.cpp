#include "grid/Line.h"

#include <cstdlib>

namespace kx {

namespace {

const long long LONGEST = 65536;

// Floor of a / b for b > 0.
long long floorDiv(long long a, long long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One step per cell along the major axis; `minor` is the offset across it, rounded to the
// nearest cell with the symmetric tie rule of LineShape::STEPS.
void stepLine(GridPoint from, long long dx, long long dy, std::vector<GridPoint> *p_cells) {
  const bool steep = std::llabs(dy) > std::llabs(dx);
  const long long major = steep ? std::llabs(dy) : std::llabs(dx);
  const long long minor = steep ? std::llabs(dx) : std::llabs(dy);
  const int major_sign = (steep ? dy : dx) < 0 ? -1 : 1;
  const int minor_sign = (steep ? dx : dy) < 0 ? -1 : 1;
  // A tie at the exact middle goes to the larger coordinate: offset up when the minor
  // axis grows along the line, down when it shrinks.
  const bool middle_up = minor_sign > 0;
  p_cells->reserve(static_cast<std::size_t>(major + 1));
  long long base = 0;  // floor(i * minor / major)
  long long rest = 0;  // i * minor - base * major
  for (long long i = 0; i <= major; i++) {
    long long offset = base;
    if (2 * rest > major) {
      offset = base + 1;
    } else if (2 * rest == major && rest != 0) {
      if (2 * i > major || (2 * i == major && middle_up)) offset = base + 1;
    }
    const int along = static_cast<int>(i) * major_sign;
    const int across = static_cast<int>(offset) * minor_sign;
    if (steep)
      p_cells->emplace_back(from.x + across, from.y + along);
    else
      p_cells->emplace_back(from.x + along, from.y + across);
    rest += minor;
    if (rest >= major && major > 0) {
      rest -= major;
      base++;
    }
  }
}

// Walks the cells the segment crosses: the next border is a column's when its parameter
// (2 * ix + 1) / (2 * nx) comes first, a row's when (2 * iy + 1) / (2 * ny) does, and a
// corner when both come together.
void coverLine(GridPoint from, long long dx, long long dy, std::vector<GridPoint> *p_cells) {
  const long long nx = std::llabs(dx), ny = std::llabs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  p_cells->reserve(static_cast<std::size_t>(nx + ny + 1));
  GridPoint at = from;
  p_cells->push_back(at);
  long long ix = 0, iy = 0;
  while (ix < nx || iy < ny) {
    const long long cross_x = (2 * ix + 1) * ny;  // scaled parameters of the next borders
    const long long cross_y = (2 * iy + 1) * nx;
    if (cross_x < cross_y) {
      at.x += sx;
      ix++;
    } else if (cross_y < cross_x) {
      at.y += sy;
      iy++;
    } else {
      at.x += sx;
      at.y += sy;
      ix++;
      iy++;
    }
    p_cells->push_back(at);
  }
}

// A cell of one quadrant of the view from `origin`: `depth` rows away from it along the
// quadrant's axis, `col` across. Cells outside the map hide nothing.
struct Quadrant {
  const GridMap *map;
  GridPoint origin;
  bool vertical;
  int sign;
  bool opaque(long long depth, long long col) const {
    const long long x = vertical ? origin.x + col : origin.x + sign * depth;
    const long long y = vertical ? origin.y + sign * depth : origin.y + col;
    if (x < 0 || y < 0 || x >= map->getWidth() || y >= map->getHeight()) return false;
    return !map->isTransparent(static_cast<int>(x), static_cast<int>(y));
  }
};

// The shadowcasting keeps, row after row, the slopes still lit as closed spans: a row
// keeps the slopes over its runs of floor cells (each run from the left edge of its first
// cell to the right edge of its last, measured on the row's centre line), and a span that
// shrinks to a single slope is dropped. A floor cell at (d, c) is seen when the slope c/d
// is still lit at its row: followed here as the slope's two sides (just below it and just
// above it), and the slope is lit while one side is.
bool seesCentre(const Quadrant &q, long long d, long long c) {
  bool below = c > -d;  // the quadrant's own edges start with one side dark
  bool above = c < d;
  for (long long k = 1; k < d; k++) {
    const long long r = floorDiv(2 * k * c + d, 2 * d);  // the cell of k*c/d, halves up
    if ((2 * k * c + d) % (2 * d) == 0) {                // on the border between cells r-1 and r
      below = below && !q.opaque(k, r - 1);
      above = above && !q.opaque(k, r);
      if (!below && !above) return false;
    } else if (q.opaque(k, r)) {
      return false;
    }
  }
  return true;
}

// A fraction with a positive denominator.
struct Slope {
  long long num, den;
  bool operator<(const Slope &o) const { return num * o.den < o.num * den; }
};

// A wall at (d, c) is seen when any lit slope lies inside its width on its row, the open
// interval ((2c-1)/2d, (2c+1)/2d). What stays lit inside it depends only on the cells
// that the interval's cone crosses, at most two a row: it stays one interval, cut from
// below or above at a border between a wall and a floor cell, gone at a wall that covers
// it or once it shrinks to a single slope.
bool seesWidth(const Quadrant &q, long long d, long long c) {
  Slope low{2 * c - 1, 2 * d}, high{2 * c + 1, 2 * d};
  if (low < Slope{-1, 1}) low = Slope{-1, 1};
  if (Slope{1, 1} < high) high = Slope{1, 1};
  for (long long k = 1; k < d; k++) {
    const long long r = floorDiv(2 * k * c + d, 2 * d);
    if (2 * k * c - (2 * r - 1) * d < k) {  // the cone crosses the border of r-1 and r
      const bool wall_below = q.opaque(k, r - 1), wall_above = q.opaque(k, r);
      const Slope border{2 * r - 1, 2 * k};
      if (wall_below && wall_above) return false;
      if (wall_below && low < border) low = border;
      if (wall_above && border < high) high = border;
      if (!(low < high)) return false;
    } else if ((2 * r + 1) * d - 2 * k * c < k) {  // the border of r and r+1
      const bool wall_below = q.opaque(k, r), wall_above = q.opaque(k, r + 1);
      const Slope border{2 * r + 1, 2 * k};
      if (wall_below && wall_above) return false;
      if (wall_below && low < border) low = border;
      if (wall_above && border < high) high = border;
      if (!(low < high)) return false;
    } else if (q.opaque(k, r)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void gridLine(GridPoint from, GridPoint to, LineShape shape, std::vector<GridPoint> *p_cells) {
  p_cells->clear();
  const long long dx = static_cast<long long>(to.x) - from.x;
  const long long dy = static_cast<long long>(to.y) - from.y;
  if (std::llabs(dx) > LONGEST || std::llabs(dy) > LONGEST) return;
  if (shape == LineShape::COVER)
    coverLine(from, dx, dy, p_cells);
  else
    stepLine(from, dx, dy, p_cells);
}

std::vector<GridPoint> gridLine(GridPoint from, GridPoint to, LineShape shape) {
  std::vector<GridPoint> cells;
  gridLine(from, to, shape, &cells);
  return cells;
}

bool lineOfSight(const GridMap &map, GridPoint from, GridPoint to, int radius) {
  if (!map.inside(from) || !map.inside(to)) return false;
  const long long dx = static_cast<long long>(to.x) - from.x;
  const long long dy = static_cast<long long>(to.y) - from.y;
  if (radius > 0 && dx * dx + dy * dy > static_cast<long long>(radius) * radius) return false;
  if (dx == 0 && dy == 0) return true;
  const bool wall = !map.isTransparent(to.x, to.y);
  // A cell on a diagonal belongs to two quadrants and is seen when either sees it.
  if (std::llabs(dy) >= std::llabs(dx)) {
    const Quadrant q{&map, from, true, dy < 0 ? -1 : 1};
    if (wall ? seesWidth(q, std::llabs(dy), dx) : seesCentre(q, std::llabs(dy), dx)) return true;
  }
  if (std::llabs(dx) >= std::llabs(dy)) {
    const Quadrant q{&map, from, false, dx < 0 ? -1 : 1};
    if (wall ? seesWidth(q, std::llabs(dx), dy) : seesCentre(q, std::llabs(dx), dy)) return true;
  }
  return false;
}

}  // namespace kx
