/*
 * Walks a path one cell at a time over a map that may change between steps. setGoal makes the
 * first search, and next tests the coming cell with canStep against the present map before moving,
 * searching again from the current position if the step fails or the path has run out.
 */
#include "grid/PathWalker.h"

#include <cstdlib>
#include <utility>

namespace kx {

PathWalker::PathWalker(const GridMap &new_map, PathOptions new_options)
    : map(new_map), options(std::move(new_options)) {}

bool PathWalker::setGoal(GridPoint from, GridPoint new_goal) {
  position = from;
  goal = new_goal;
  searches = 0;
  return searchFromHere();
}

bool PathWalker::searchFromHere() {
  searches++;
  ahead = 0;
  const bool found = finder.search(map, position, goal, path, options);
  // Whatever the finder left in path after a failure is dropped, so next finds nothing to follow.
  if (!found) path.clear();
  return found;
}

// The map and the options as they are now allow the step.
bool PathWalker::canStep(GridPoint from, GridPoint to) const {
  const int dx = to.x - from.x, dy = to.y - from.y;
  if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return false;
  const bool diagonal = dx != 0 && dy != 0;
  if (diagonal && options.connectivity == FOUR) return false;
  if (!map.isWalkable(to)) return false;
  // A diagonal from (2,2) to (3,3) needs both (3,2) and (2,3) walkable.
  if (diagonal && !options.cut_corners &&
      (!map.isWalkable(to.x, from.y) || !map.isWalkable(from.x, to.y)))
    return false;
  if (options.step_cost) {
    float cost = options.step_cost(from, to);
    if (diagonal) cost *= options.diagonal_cost > 0.0f ? options.diagonal_cost : 1.0f;
    // Written as a negation so that a NaN cost is refused too.
    if (!(cost > 0.0f) || cost == DistanceMap::UNREACHED) return false;
  }
  return true;
}

bool PathWalker::next(GridPoint *p_to) {
  if (position == goal) return false;
  if (ahead >= path.size() || !canStep(position, path[ahead])) {
    // The search in setGoal counts as well, so a limit of 16 allows 17 in total.
    if (searches > max_researches) {  // given up on this goal until a new setGoal
      path.clear();
      ahead = 0;
      return false;
    }
    // A fresh path's first step is allowed now, or there is none.
    if (!searchFromHere() || path.empty()) return false;
  }
  position = path[ahead];
  ahead++;
  if (p_to) *p_to = position;
  return true;
}

std::vector<GridPoint> PathWalker::getRemainingPath() const {
  if (ahead >= path.size()) return {};
  return std::vector<GridPoint>(path.begin() + static_cast<std::ptrdiff_t>(ahead), path.end());
}

}  // namespace kx
