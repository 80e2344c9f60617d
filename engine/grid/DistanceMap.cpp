#include "grid/DistanceMap.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Orthogonal steps first, then diagonal ones.
const int kStepX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
const int kStepY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

struct HeapOrder {
  bool operator()(const std::pair<float, int> &a, const std::pair<float, int> &b) const {
    return a.first > b.first;
  }
};

}  // namespace

void DistanceMap::reset(const GridMap &map, Connectivity new_connectivity,
                        float new_diagonal_cost) {
  width = map.getWidth();
  height = map.getHeight();
  connectivity = new_connectivity;
  diagonal_cost = new_diagonal_cost > 0.0f ? new_diagonal_cost : 1.0f;
  values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), UNREACHED);
}

void DistanceMap::setValue(int x, int y, float value) {
  if (inside(x, y) && !std::isnan(value)) values[index(x, y)] = value;
}

void DistanceMap::compute(const GridMap &map, const std::vector<GridPoint> &sources,
                          Connectivity new_connectivity, float new_diagonal_cost) {
  reset(map, new_connectivity, new_diagonal_cost);
  queue.clear();
  for (const GridPoint &p : sources) {
    if (!inside(p.x, p.y) || values[index(p.x, p.y)] == 0.0f) continue;
    values[index(p.x, p.y)] = 0.0f;
    queue.push_back(static_cast<int>(index(p.x, p.y)));
  }
  // With every step costing 1, a breadth-first walk gives the same distances, faster.
  if (map.hasUnitCosts() && (connectivity == FOUR || diagonal_cost == 1.0f)) {
    breadthFirst(map);
  } else {
    dijkstra(map);
  }
}

void DistanceMap::rescan(const GridMap &map) {
  if (map.getWidth() != width || map.getHeight() != height) return;
  dijkstra(map);
}

void DistanceMap::makeFlee(const GridMap &map, float factor) {
  for (float &v : values)
    if (v != UNREACHED) v *= factor;
  rescan(map);
}

// The queue holds the sources, in order; every step costs 1.
void DistanceMap::breadthFirst(const GridMap &map) {
  const int directions = connectivity == FOUR ? 4 : 8;
  for (std::size_t head = 0; head < queue.size(); head++) {
    const int cell = queue[head];
    const int x = cell % width, y = cell / width;
    const float next = values[static_cast<std::size_t>(cell)] + 1.0f;
    for (int d = 0; d < directions; d++) {
      const int nx = x + kStepX[d], ny = y + kStepY[d];
      if (!map.isWalkable(nx, ny)) continue;
      float &v = values[index(nx, ny)];
      if (v <= next) continue;
      v = next;
      queue.push_back(static_cast<int>(index(nx, ny)));
    }
  }
}

// Every cell of finite value starts in the queue with it.
void DistanceMap::dijkstra(const GridMap &map) {
  const int directions = connectivity == FOUR ? 4 : 8;
  heap.clear();
  for (std::size_t i = 0; i < values.size(); i++)
    if (values[i] != UNREACHED) heap.emplace_back(values[i], static_cast<int>(i));
  std::make_heap(heap.begin(), heap.end(), HeapOrder());
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), HeapOrder());
    const std::pair<float, int> top = heap.back();
    heap.pop_back();
    if (top.first > values[static_cast<std::size_t>(top.second)]) continue;  // outdated
    const int x = top.second % width, y = top.second / width;
    // A walk from a neighbour toward the sources steps onto this cell and pays its cost.
    const float cost = map.getCost(x, y);
    for (int d = 0; d < directions; d++) {
      const int nx = x + kStepX[d], ny = y + kStepY[d];
      if (!map.isWalkable(nx, ny)) continue;
      const float next = top.first + (d < 4 ? cost : cost * diagonal_cost);
      float &v = values[index(nx, ny)];
      if (v <= next) continue;
      v = next;
      heap.emplace_back(next, static_cast<int>(index(nx, ny)));
      std::push_heap(heap.begin(), heap.end(), HeapOrder());
    }
  }
}

bool DistanceMap::nextStep(const GridMap &map, GridPoint from, GridPoint *p_to) const {
  if (!inside(from.x, from.y)) return false;
  const float here = values[index(from.x, from.y)];
  if (here == UNREACHED) return false;
  const int directions = connectivity == FOUR ? 4 : 8;
  // The neighbour of the cheapest walk on: its value plus the step onto it.
  float best = UNREACHED;
  for (int d = 0; d < directions; d++) {
    const GridPoint n(from.x + kStepX[d], from.y + kStepY[d]);
    if (!map.isWalkable(n) || !inside(n.x, n.y)) continue;
    const float value = values[index(n.x, n.y)];
    if (value >= here) continue;
    const float through = value + map.getCost(n.x, n.y) * (d < 4 ? 1.0f : diagonal_cost);
    if (through >= best) continue;
    best = through;
    if (p_to) *p_to = n;
  }
  return best != UNREACHED;
}

bool GridPathFinder::search(const GridMap &map, GridPoint from, GridPoint to,
                            std::vector<GridPoint> &path, Connectivity connectivity,
                            float diagonal_cost) {
  path.clear();
  cost = 0.0f;
  if (!map.inside(from) || !map.inside(to)) return false;
  if (from == to) return true;
  if (!map.isWalkable(to)) return false;
  const std::size_t size =
      static_cast<std::size_t>(map.getWidth()) * static_cast<std::size_t>(map.getHeight());
  if (g_values.size() != size || ++generation == 0) {
    g_values.assign(size, 0.0f);
    parents.assign(size, -1);
    opened.assign(size, 0);
    closed.assign(size, 0);
    generation = 1;
  }
  if (!(diagonal_cost > 0.0f)) diagonal_cost = 1.0f;
  const int directions = connectivity == FOUR ? 4 : 8;
  const float unit = map.getMinimumCost();
  // A lower bound of the cost from a cell to the goal.
  const float diagonal_bound = std::min(diagonal_cost, 2.0f),
              straight_bound = std::min(diagonal_cost, 1.0f);
  auto estimate = [&](int x, int y) {
    const int dx = std::abs(x - to.x), dy = std::abs(y - to.y);
    if (directions == 4) return unit * static_cast<float>(dx + dy);
    const int low = std::min(dx, dy), high = std::max(dx, dy);
    return unit * (static_cast<float>(low) * diagonal_bound +
                   static_cast<float>(high - low) * straight_bound);
  };
  auto order = [](const Node &a, const Node &b) { return a.f > b.f || (a.f == b.f && a.g < b.g); };
  const int width = map.getWidth();
  const int start = map.index(from.x, from.y), goal = map.index(to.x, to.y);
  heap.clear();
  g_values[static_cast<std::size_t>(start)] = 0.0f;
  parents[static_cast<std::size_t>(start)] = -1;
  opened[static_cast<std::size_t>(start)] = generation;
  heap.push_back(Node{estimate(from.x, from.y), 0.0f, start});
  bool reached = false;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), order);
    const Node node = heap.back();
    heap.pop_back();
    const std::size_t at = static_cast<std::size_t>(node.cell);
    if (closed[at] == generation || node.g > g_values[at]) continue;
    closed[at] = generation;
    if (node.cell == goal) {
      reached = true;
      break;
    }
    const int x = node.cell % width, y = node.cell / width;
    for (int d = 0; d < directions; d++) {
      const int nx = x + kStepX[d], ny = y + kStepY[d];
      if (!map.isWalkable(nx, ny)) continue;
      const std::size_t n = static_cast<std::size_t>(map.index(nx, ny));
      if (closed[n] == generation) continue;
      const float g = node.g + map.getCost(nx, ny) * (d < 4 ? 1.0f : diagonal_cost);
      if (opened[n] == generation && g_values[n] <= g) continue;
      opened[n] = generation;
      g_values[n] = g;
      parents[n] = node.cell;
      heap.push_back(Node{g + estimate(nx, ny), g, static_cast<int>(n)});
      std::push_heap(heap.begin(), heap.end(), order);
    }
  }
  if (!reached) return false;
  cost = g_values[static_cast<std::size_t>(goal)];
  for (int cell = goal; cell != start; cell = parents[static_cast<std::size_t>(cell)])
    path.emplace_back(cell % width, cell / width);
  std::reverse(path.begin(), path.end());
  return true;
}

std::vector<GridPoint> findGridPath(const GridMap &map, GridPoint from, GridPoint to,
                                    Connectivity connectivity, float diagonal_cost) {
  GridPathFinder finder;
  std::vector<GridPoint> path;
  finder.search(map, from, to, path, connectivity, diagonal_cost);
  return path;
}

}  // namespace kx
