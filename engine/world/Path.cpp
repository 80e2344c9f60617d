/*
 * Moves along a list of waypoints by index; a negative index counts as not done, yet its current
 * waypoint is (0, 0).
 */
#include "world/Path.h"

namespace kx {

bool Path::isDone() const {
  return index < 0 ? false : index >= getCount();
}

Vector Path::getCurrent() const {
  if (isDone() || index < 0) return Vector(0, 0);
  return waypoints[static_cast<std::size_t>(index)];
}

Path Path::next() {
  advance();
  return *this;
}

std::string Path::toString() const {
  std::string s;
  for (const Vector &w : waypoints) s += w.toString() + "|";
  return s;
}

void Path::clear() {
  waypoints.clear();
  index = 0;
}

}  // namespace kx
