// Recursive and permissive shadowcasting: the eight octants swept row after row, the lit
// slopes of each row carried as exact fractions (see FovAlgorithm for what is seen).

#include <algorithm>

#include "grid/FieldOfView.h"

namespace kx {

namespace {

// Floor of a / b for b > 0.
long long floorDivide(long long a, long long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Ceiling of a / b for b > 0.
long long ceilDivide(long long a, long long b) {
  return -floorDivide(-a, b);
}

// The cell at depth d and column c of octant o is at
// (x + c * OCTANTS[o][0] + d * OCTANTS[o][1], y + c * OCTANTS[o][2] + d * OCTANTS[o][3]).
const int OCTANTS[8][4] = {{1, 0, 0, -1}, {-1, 0, 0, -1}, {1, 0, 0, 1},  {-1, 0, 0, 1},
                           {0, 1, 1, 0},  {0, 1, -1, 0},  {0, -1, 1, 0}, {0, -1, -1, 0}};

// a/b < c/d for positive denominators.
bool below(long long a, long long b, long long c, long long d) {
  return a * d < c * b;
}

}  // namespace

void FieldOfView::castOctants(const GridMap &map, int radius, const FovOptions &options) {
  const bool permissive = options.algorithm == FovAlgorithm::PERMISSIVE;
  const long long limit = static_cast<long long>(radius) * radius + (options.radius_edge ? 1 : 0);
  const std::uint8_t *flags = map.getFlags();
  for (const auto &octant : OCTANTS) {
    const int col_dx = octant[0], depth_dx = octant[1], col_dy = octant[2], depth_dy = octant[3];
    // The last depth and column on the map.
    int max_depth = depth_dx > 0   ? width - 1 - origin.x
                    : depth_dx < 0 ? origin.x
                    : depth_dy > 0 ? height - 1 - origin.y
                                   : origin.y;
    if (radius > 0) max_depth = std::min(max_depth, radius);
    const long long max_col = col_dx > 0   ? width - 1 - origin.x
                              : col_dx < 0 ? origin.x
                              : col_dy > 0 ? height - 1 - origin.y
                                           : origin.y;
    const long long col_stride = col_dx + static_cast<long long>(col_dy) * width;
    const long long depth_stride = depth_dx + static_cast<long long>(depth_dy) * width;
    const long long origin_index = static_cast<long long>(index(origin.x, origin.y));

    octant_pending.clear();
    if (max_depth >= 1) octant_pending.push_back(OctantSpan{1, 0, 1, 1, 1});
    while (!octant_pending.empty()) {
      const OctantSpan row = octant_pending.back();
      octant_pending.pop_back();
      const long long d = row.depth;
      // The columns whose square [(2c-1)/(2d+1), (2c+1)/(2d-1)] overlaps the lit slopes.
      // (The whole octant's edges, 0 and 1, spare the divisions.)
      const long long lo =
          row.lo_num == 0
              ? 0
              : std::max(0LL,
                         floorDivide(row.lo_num * (2 * d - 1) - row.lo_den, 2 * row.lo_den) + 1);
      long long hi = std::min(d, max_col);
      if (row.hi_num != row.hi_den)
        hi = std::min(hi, ceilDivide(row.hi_num * (2 * d + 1) + row.hi_den, 2 * row.hi_den) - 1);
      const long long row_base = origin_index + d * depth_stride;
      // The lit part of the next row so far starts at `from`.
      long long from_num = row.lo_num, from_den = row.lo_den;
      bool open = true;  // from < the row's end
      for (long long c = lo; c <= hi; c++) {
        const auto at = static_cast<std::size_t>(row_base + c * col_stride);
        const bool wall = (flags[at] & 1) == 0;
        if ((!wall || options.light_walls) && (radius <= 0 || d * d + c * c < limit)) see(at);
        if (!wall || !open) continue;
        // The shadow: the whole square, or the diamond [(2c-1)/(2d), (2c+1)/(2d)].
        const long long start_num = 2 * c - 1, start_den = permissive ? 2 * d : 2 * d + 1;
        const long long end_num = 2 * c + 1, end_den = permissive ? 2 * d : 2 * d - 1;
        if (below(from_num, from_den, start_num, start_den) && d < max_depth) {
          if (below(start_num, start_den, row.hi_num, row.hi_den))
            octant_pending.push_back(
                OctantSpan{row.depth + 1, from_num, from_den, start_num, start_den});
          else
            octant_pending.push_back(
                OctantSpan{row.depth + 1, from_num, from_den, row.hi_num, row.hi_den});
        }
        if (below(from_num, from_den, end_num, end_den)) {
          from_num = end_num;
          from_den = end_den;
        }
        open = below(from_num, from_den, row.hi_num, row.hi_den);
      }
      if (open && d < max_depth)
        octant_pending.push_back(
            OctantSpan{row.depth + 1, from_num, from_den, row.hi_num, row.hi_den});
    }
  }
}

}  // namespace kx
