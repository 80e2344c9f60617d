// The perfect maze: a recursive backtracker over the junctions on odd columns and rows.

#include <cstdint>
#include <vector>

#include "grid/MapGenerator.h"

namespace kx {

// Carves a maze by depth-first search: a junction is opened once and joined to the one it was
// reached from by opening the single cell between them, so the opened passages form a tree with no
// loops. An explicit stack holds the trail back to the start. Equal sizes and equal Random states
// give the same maze.
GridMap generateMaze(int width, int height, Random &random) {
  GridMap map(width, height);
  const int w = map.getWidth(), h = map.getHeight();
  // Below 3 cells either way there is no junction, and the draws and divisions by jw further down
  // need at least one.
  if (w < 3 || h < 3) return map;
  const GridCell floor{true, true, 1.0f};
  // Junction (jx, jy) is the cell (2 jx + 1, 2 jy + 1).
  const int jw = (w - 1) / 2, jh = (h - 1) / 2;
  // A width of 11 gives 5 junction columns, x = 1 to 9; a width of 12 also gives 5, leaving
  // columns 10 and 11 untouched.
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(jw) * static_cast<std::size_t>(jh), 0);
  const auto junction = [jw](int jx, int jy) {
    return static_cast<std::size_t>(jy) * static_cast<std::size_t>(jw) +
           static_cast<std::size_t>(jx);
  };
  std::vector<int> stack;
  stack.reserve(visited.size());
  const int start_x = static_cast<int>(random.below(static_cast<std::uint64_t>(jw)));
  const int start_y = static_cast<int>(random.below(static_cast<std::uint64_t>(jh)));
  visited[junction(start_x, start_y)] = 1;
  map.setCell(2 * start_x + 1, 2 * start_y + 1, floor);
  stack.push_back(start_y * jw + start_x);
  static const int step_x[4] = {1, -1, 0, 0}, step_y[4] = {0, 0, 1, -1};
  while (!stack.empty()) {
    const int here = stack.back();
    const int jx = here % jw, jy = here / jw;
    int open[4];
    int count = 0;
    for (int d = 0; d < 4; d++) {
      const int nx = jx + step_x[d], ny = jy + step_y[d];
      if (nx < 0 || ny < 0 || nx >= jw || ny >= jh) continue;
      if (visited[junction(nx, ny)]) continue;
      open[count++] = d;
    }
    if (count == 0) {  // a dead end: back to the junction before
      stack.pop_back();
      continue;
    }
    const int d = open[random.below(static_cast<std::uint64_t>(count))];
    const int nx = jx + step_x[d], ny = jy + step_y[d];
    map.setCell(2 * jx + 1 + step_x[d], 2 * jy + 1 + step_y[d], floor);  // the wall between
    map.setCell(2 * nx + 1, 2 * ny + 1, floor);
    visited[junction(nx, ny)] = 1;
    stack.push_back(ny * jw + nx);
  }
  return map;
}

}  // namespace kx
