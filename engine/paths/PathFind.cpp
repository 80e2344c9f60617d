#include "paths/PathFind.h"

#include <algorithm>
#include <cmath>

#include "core/LogManager.h"
#include "core/ObjectList.h"
#include "core/utility.h"
#include "world/EventPath.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

Vector toVector(Cell c) {
  return Vector(static_cast<float>(c.x), static_cast<float>(c.y));
}

float straightLine(int dx, int dy) {
  return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

}  // namespace

PathFind::PathFind(Object *p_init_object, Cell init_start, Cell init_goal, Object *p_init_target)
    : p_object(p_init_object),
      p_target(p_init_target),
      start(init_start),
      goal(init_goal),
      width(0),
      height(0),
      tile_columns(0),
      open_count(0),
      next_open_order(0),
      found(false) {
  const Box boundary = WorldManager::getInstance().getBoundary();
  const float w = std::trunc(boundary.getHorizontal());
  const float h = std::trunc(boundary.getVertical());
  // A world of no whole cell, or a start outside it, leaves the graph unallocated: the
  // search then ends at its first step instead of reading outside the graph.
  if (!(w >= 1 && h >= 1) || w > 1e6f || h > 1e6f || p_object == nullptr) return;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  if (!inGrid(start.x, start.y)) return;
  tile_columns = (width + TILE_SIDE - 1) / TILE_SIDE;
  const int tile_rows = (height + TILE_SIDE - 1) / TILE_SIDE;
  const std::size_t tile_count =
      static_cast<std::size_t>(tile_columns) * static_cast<std::size_t>(tile_rows);
  // The table of tiles is the one cost that follows the world's area: past about
  // 32,000 x 32,000 cells the search declines rather than take gigabytes.
  if (tile_count > MAX_TILES) return;
  tiles.resize(tile_count);
  node(start).g = 0;
}

PathFind::~PathFind() = default;

PathFind::Node &PathFind::node(Cell c) {
  const std::size_t t =
      static_cast<std::size_t>(c.y / TILE_SIDE) * static_cast<std::size_t>(tile_columns) +
      static_cast<std::size_t>(c.x / TILE_SIDE);
  std::unique_ptr<Tile> &tile = tiles[t];
  if (!tile) tile = std::make_unique<Tile>();
  return tile->nodes[(c.y % TILE_SIDE) * TILE_SIDE + c.x % TILE_SIDE];
}

const PathFind::Node &PathFind::node(Cell c) const {
  const std::size_t t =
      static_cast<std::size_t>(c.y / TILE_SIDE) * static_cast<std::size_t>(tile_columns) +
      static_cast<std::size_t>(c.x / TILE_SIDE);
  return tiles[t]->nodes[(c.y % TILE_SIDE) * TILE_SIDE + c.x % TILE_SIDE];
}

bool PathFind::isBlocked(int x, int y) const {
  const ObjectList collisions = WorldManager::getInstance().getCollisions(
      p_object, Vector(static_cast<float>(x), static_cast<float>(y)));
  ObjectListIterator li(&collisions);
  for (li.first(); !li.isDone(); li.next()) {
    const Object *p_o = li.currentObject();
    if (p_o->getSolidness() != HARD) continue;
    // An obstacle on the goal must not hide the goal.
    return !boxContainsPosition(getWorldBox(p_o), toVector(goal));
  }
  return false;
}

Cell PathFind::popBest() {
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), LaterIsBetter());
    const OpenEntry best = open.back();
    open.pop_back();
    Node &n = node(best.cell);
    if (!n.in_open || n.f != best.f) continue;  // an outdated entry
    n.in_open = false;
    open_count--;
    return best.cell;
  }
  return start;  // not reached: open_count said there was a cell
}

int PathFind::cycleOnce() {
  if (tiles.empty()) {
    LogManager::getInstance().writeLog(
        "PathFind::cycleOnce(): node graph not allocated.  Cannot find path.");
    return PATH_NOT_FOUND;
  }

  const Cell current = open_count == 0 ? start : popBest();
  closed.push_back(current);
  node(current).in_closed = true;

  if (current == goal) found = true;
  if (p_target != nullptr) {
    const Box here = getWorldBox(p_object, toVector(current));
    const Box there = getWorldBox(p_target, toVector(goal));
    if (boxIntersectsBox(here, there)) {
      found = true;
      goal = current;
    }
  }
  if (found) return PATH_FOUND;

  // Blocked answers for the 3 x 3 cells around current, asked at most once each:
  // -1 unknown, 0 free, 1 blocked.
  int blocked[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
  auto blocked_at = [&](int dx, int dy) {
    int &b = blocked[dy + 1][dx + 1];
    if (b == -1) b = isBlocked(current.x + dx, current.y + dy) ? 1 : 0;
    return b == 1;
  };

  const float current_g = node(current).g;
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (dx == 0 && dy == 0) continue;
      const Cell next{current.x + dx, current.y + dy};
      if (!inGrid(next.x, next.y)) continue;
      Node &n = node(next);
      if (n.in_closed) continue;
      if (blocked_at(dx, dy)) continue;
      // A diagonal step may pass one blocked corner but not squeeze between two.
      if (dx != 0 && dy != 0 && blocked_at(dx, 0) && blocked_at(0, dy)) continue;
      const float g_new = current_g + straightLine(dx, dy);
      if (n.in_open) {
        if (g_new > n.g) continue;
      } else {
        n.in_open = true;
        n.open_order = next_open_order++;
        open_count++;
      }
      n.parent = current;
      n.g = g_new;
      n.f = g_new + straightLine(goal.x - next.x, goal.y - next.y);
      open.push_back(OpenEntry{n.f, n.open_order, next});
      std::push_heap(open.begin(), open.end(), LaterIsBetter());
    }
  }
  return open_count > 0 ? PATH_SEARCHING : PATH_NOT_FOUND;
}

Path PathFind::getPath() const {
  Path path;
  if (!found || tiles.empty()) return path;
  std::vector<Vector> waypoints;
  Cell c = goal;
  // Every parent was expanded before its child, so the walk ends at start; the bound
  // only guards against a corrupted graph.
  std::size_t limit = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  while (c != start && limit-- > 0) {
    waypoints.push_back(toVector(c));
    c = node(c).parent;
  }
  waypoints.push_back(toVector(start));
  std::reverse(waypoints.begin(), waypoints.end());
  for (const Vector &w : waypoints) path.addWaypoint(w);
  return path;
}

}  // namespace kx
