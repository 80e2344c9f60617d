/*
 * Computes how much it costs to walk from a grid's cells to the nearest of several sources, and
 * finds single paths between two cells. compute seeds the sources with 0 and hands over to a
 * breadth-first, bucket or heap search, which lower values until none can improve. rescan and
 * makeFlee run the weighted search again from the values already held, and nextStep then follows
 * them downhill. GridPathFinder is separate: an A* search whose arrays are kept between calls and
 * told apart by a generation number.
 */
#include "grid/DistanceMap.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Orthogonal steps first, then diagonal ones.
const int STEP_X[8] = {0, 1, 0, -1, 1, 1, -1, -1};
// Pairs with STEP_X by index. The searches rely on the order: FOUR uses just the first four
// entries, and d < 4 means a straight step.
const int STEP_Y[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

// The standard heap functions keep the largest element on top; comparing with > turns that round,
// so the lowest value comes out first.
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
  // A NaN also fails this test and becomes 1.
  diagonal_cost = new_diagonal_cost > 0.0f ? new_diagonal_cost : 1.0f;
  values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), UNREACHED);
}

// NaN is refused because it has no place in the order the searches sort by. Nothing spreads from
// the new value until rescan is called.
void DistanceMap::setValue(int x, int y, float value) {
  if (inside(x, y) && !std::isnan(value)) values[index(x, y)] = value;
}

void DistanceMap::compute(const GridMap &map, const std::vector<GridPoint> &sources,
                          Connectivity new_connectivity, float new_diagonal_cost) {
  reset(map, new_connectivity, new_diagonal_cost);
  queue.clear();
  for (const GridPoint &p : sources) {
    // After reset a 0 can only come from an earlier source, so this also drops duplicates.
    // Walkability is not tested for sources.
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

// Works with the connectivity and diagonal cost of the last reset. Values can only fall: a wall
// added since then does not raise the ones that led through it.
void DistanceMap::rescan(const GridMap &map) {
  if (map.getWidth() != width || map.getHeight() != height) return;
  dijkstra(map);
}

// A negative factor makes far cells the lowest. In a unit-cost corridor with values 0, 1, 2, 3, a
// factor of -1.2 gives 0, -1.2, -2.4, -3.6, and the rescan lowers these to -0.6, -1.6, -2.6, -3.6,
// a slope leading away from the source.
void DistanceMap::makeFlee(const GridMap &map, float factor) {
  for (float &v : values)
    if (v != UNREACHED) v *= factor;
  rescan(map);
}

// The queue holds the sources, in order; every step costs 1.
void DistanceMap::breadthFirst(const GridMap &map) {
  const int directions = connectivity == FOUR ? 4 : 8;
  // The queue grows during the loop, hence an index, which stays valid when the vector
  // reallocates.
  for (std::size_t head = 0; head < queue.size(); head++) {
    const int cell = queue[head];
    const int x = cell % width, y = cell / width;
    const float next = values[static_cast<std::size_t>(cell)] + 1.0f;
    for (int d = 0; d < directions; d++) {
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (!map.isWalkable(nx, ny)) continue;
      float &v = values[index(nx, ny)];
      // Cells leave the queue in order of distance, so the first value a cell gets is its lowest
      // and it is queued once.
      if (v <= next) continue;
      v = next;
      queue.push_back(static_cast<int>(index(nx, ny)));
    }
  }
}

// Every cell of finite value starts with it. When the costs of steps lie within a
// modest ratio, a bucket search: buckets as wide as the cheapest step, so that no cell of
// the lowest bucket can lower another of it, and all of them are final together. Else a
// binary heap.
void DistanceMap::dijkstra(const GridMap &map) {
  const float straight = map.getMinimumCost(), top = map.getMaximumCost();
  // A diagonal factor below 1 makes the slanted step the cheapest one, and the bucket width has to
  // follow it.
  const float cheapest = connectivity == FOUR ? straight : straight * std::min(1.0f, diagonal_cost);
  const float dearest = connectivity == FOUR ? top : top * std::max(1.0f, diagonal_cost);
  const float ratio = dearest / cheapest;
  if (cheapest > 0.0f && ratio < 1024.0f) {
    // The ring must be longer than the furthest step, or a far bucket would share a slot with a
    // near one. Costs from 1 to 5 with a diagonal of 1.4 give a ratio of 7 and a ring of 16.
    int ring_size = 1;  // a power of two above the dearest step in buckets
    while (static_cast<float>(ring_size) < ratio + 2.0f) ring_size *= 2;
    bucketSearch(map, cheapest, ring_size);
  } else {
    heapSearch(map);
  }
}

void DistanceMap::bucketSearch(const GridMap &map, float bucket_width, int ring_size) {
  const int directions = connectivity == FOUR ? 4 : 8;
  // The starting cells in order of value, let into the buckets as the search reaches them.
  queue.clear();
  for (std::size_t i = 0; i < values.size(); i++)
    if (values[i] != UNREACHED) queue.push_back(static_cast<int>(i));
  if (queue.empty()) return;
  std::sort(queue.begin(), queue.end(), [this](int a, int b) {
    return values[static_cast<std::size_t>(a)] < values[static_cast<std::size_t>(b)];
  });
  // Values may be negative after makeFlee; counting from the lowest one makes bucket numbers start
  // at 0.
  const double base = values[static_cast<std::size_t>(queue.front())];
  const double scale = 1.0 / static_cast<double>(bucket_width);
  auto bucket_of = [&](float v) {
    return static_cast<long long>((static_cast<double>(v) - base) * scale);
  };
  // Because the size is a power of two, the mask acts as a remainder: in a ring of 16, bucket 17
  // uses slot 1.
  const long long mask = ring_size - 1;
  ring.resize(static_cast<std::size_t>(ring_size));
  for (std::vector<int> &bucket : ring) bucket.clear();
  done.assign(values.size(), 0);
  const std::uint8_t *flags = map.getFlags();
  const float *costs = map.getCosts();
  std::size_t next_start = 0;
  long long pending = 0;  // cells waiting in the ring
  for (long long k = 0;; k++) {
    if (pending == 0) {  // jump over empty buckets to the next starting cell
      while (next_start < queue.size() && done[static_cast<std::size_t>(queue[next_start])])
        next_start++;
      if (next_start == queue.size()) break;
      k = std::max(k, bucket_of(values[static_cast<std::size_t>(queue[next_start])]));
    }
    std::vector<int> &bucket = ring[static_cast<std::size_t>(k & mask)];
    for (; next_start < queue.size(); next_start++) {
      const int cell = queue[next_start];
      // The list is sorted by starting value, so the rest can wait. A start that has been lowered
      // since is in the ring already, through the push below.
      if (bucket_of(values[static_cast<std::size_t>(cell)]) > k) break;
      bucket.push_back(cell);
      pending++;
    }
    while (!bucket.empty()) {
      const int cell = bucket.back();
      bucket.pop_back();
      pending--;
      const auto at = static_cast<std::size_t>(cell);
      // Lowering a cell adds a new entry and leaves the old one behind; the entry in the lowest
      // bucket comes first and the others end here.
      if (done[at]) continue;
      done[at] = 1;
      const int x = cell % width, y = cell / width;
      // A walk from a neighbour toward the sources steps onto this cell and pays its cost.
      const float here = values[at];
      const float straight = here + costs[at], slanted = here + costs[at] * diagonal_cost;
      // Cells off the edge have all their neighbours in the grid, which saves the range check on
      // each step.
      const bool interior = x > 0 && y > 0 && x < width - 1 && y < height - 1;
      for (int d = 0; d < directions; d++) {
        if (!interior) {
          const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        }
        const int neighbour = cell + STEP_X[d] + STEP_Y[d] * width;
        const auto n = static_cast<std::size_t>(neighbour);
        if ((flags[n] & 2) == 0 || done[n]) continue;
        const float next = d < 4 ? straight : slanted;
        if (values[n] <= next) continue;
        values[n] = next;
        // Rounding could put the result in bucket k or before it, and a slot already passed would
        // not be looked at in its turn.
        const long long b = std::max(bucket_of(next), k + 1);
        ring[static_cast<std::size_t>(b & mask)].push_back(static_cast<int>(n));
        pending++;
      }
    }
  }
}

void DistanceMap::heapSearch(const GridMap &map) {
  const int directions = connectivity == FOUR ? 4 : 8;
  heap.clear();
  for (std::size_t i = 0; i < values.size(); i++)
    if (values[i] != UNREACHED) heap.emplace_back(values[i], static_cast<int>(i));
  std::make_heap(heap.begin(), heap.end(), HeapOrder());
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), HeapOrder());
    const std::pair<float, int> top = heap.back();
    heap.pop_back();
    // Entries are not removed when a cell improves, so one whose value is higher than the stored
    // value is skipped.
    if (top.first > values[static_cast<std::size_t>(top.second)]) continue;  // outdated
    const int x = top.second % width, y = top.second / width;
    const float cost = map.getCost(x, y);
    for (int d = 0; d < directions; d++) {
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (!map.isWalkable(nx, ny)) continue;
      const float next = top.first + (d < 4 ? cost : cost * diagonal_cost);
      float &v = values[index(nx, ny)];
      // Equal values are skipped too, which keeps steps of cost 0 from going round for ever.
      if (v <= next) continue;
      v = next;
      heap.emplace_back(next, static_cast<int>(index(nx, ny)));
      std::push_heap(heap.begin(), heap.end(), HeapOrder());
    }
  }
}

// Returns false outside the grid, on an unreached cell and where no walkable neighbour is lower,
// as on a source with value 0.
bool DistanceMap::nextStep(const GridMap &map, GridPoint from, GridPoint *p_to) const {
  if (!inside(from.x, from.y)) return false;
  const float here = values[index(from.x, from.y)];
  if (here == UNREACHED) return false;
  const int directions = connectivity == FOUR ? 4 : 8;
  // The neighbour of the cheapest walk on: its value plus the step onto it.
  float best = UNREACHED;
  for (int d = 0; d < directions; d++) {
    const GridPoint n(from.x + STEP_X[d], from.y + STEP_Y[d]);
    // The map passed in may be larger than the one the values were computed for, so both are
    // asked.
    if (!map.isWalkable(n) || !inside(n.x, n.y)) continue;
    const float value = values[index(n.x, n.y)];
    // Each step must go strictly down, so repeated calls on unchanged values cannot circle.
    if (value >= here) continue;
    // The lowest neighbour is not always the best: value 2 with cost 5 makes 7, while value 3 with
    // cost 1 makes 4 and wins.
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
  // Succeeds with an empty path and cost 0, even on a cell that is not walkable; the start is not
  // tested later either.
  if (from == to) return true;
  if (!map.isWalkable(to)) return false;
  const std::size_t size =
      static_cast<std::size_t>(map.getWidth()) * static_cast<std::size_t>(map.getHeight());
  // Raising the generation makes all old stamps stale without touching the arrays. They are
  // refilled when the size changes or the counter comes round to 0, where old stamps could match
  // again.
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
  // Must not exceed the true cost, or the goal could be closed on a dearer path. With unit 1 and a
  // diagonal of 1.4, a goal 3 across and 1 down gives 1.4 + 2 = 3.4.
  auto estimate = [&](int x, int y) {
    const int dx = std::abs(x - to.x), dy = std::abs(y - to.y);
    if (directions == 4) return unit * static_cast<float>(dx + dy);
    const int low = std::min(dx, dy), high = std::max(dx, dy);
    return unit * (static_cast<float>(low) * diagonal_bound +
                   static_cast<float>(high - low) * straight_bound);
  };
  // Among equal totals the node with the larger g comes first, as it has less estimated way left.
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
    // Tested when the goal is taken out, not when it is first reached, because a cheaper way to it
    // may still be waiting in the heap.
    if (node.cell == goal) {
      reached = true;
      break;
    }
    const int x = node.cell % width, y = node.cell / width;
    for (int d = 0; d < directions; d++) {
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (!map.isWalkable(nx, ny)) continue;
      const std::size_t n = static_cast<std::size_t>(map.index(nx, ny));
      if (closed[n] == generation) continue;
      // Pays for the cell stepped onto. DistanceMap charges the cell it expands instead, since it
      // works backwards from the sources.
      const float g = node.g + map.getCost(nx, ny) * (d < 4 ? 1.0f : diagonal_cost);
      // The stamp is checked first: without it, g_values could hold a number from an earlier
      // search.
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
  // Collected from the goal backwards and then reversed; the start is left out and the goal is
  // included.
  for (int cell = goal; cell != start; cell = parents[static_cast<std::size_t>(cell)])
    path.emplace_back(cell % width, cell / width);
  std::reverse(path.begin(), path.end());
  return true;
}

// An empty result means either no path or equal ends. Each call builds new arrays, so repeated
// searches are cheaper with one GridPathFinder kept by the caller.
std::vector<GridPoint> findGridPath(const GridMap &map, GridPoint from, GridPoint to,
                                    Connectivity connectivity, float diagonal_cost) {
  GridPathFinder finder;
  std::vector<GridPoint> path;
  finder.search(map, from, to, path, connectivity, diagonal_cost);
  return path;
}

}  // namespace kx
