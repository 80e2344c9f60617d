#include "grid/DistanceMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx {

namespace {

// Orthogonal steps first, then diagonal ones.
const int STEP_X[8] = {0, 1, 0, -1, 1, 1, -1, -1};
// Pairs with STEP_X by index. The searches rely on the order: FOUR uses just the first four
// entries, and d < 4 means a straight step.
const int STEP_Y[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

// Where a bucket search reads the cost of a step: the map's own costs, the callback's costs
// worked out beforehand for every step, or the callback asked as the search goes.
const int MAP_COSTS = 0;
const int EDGE_COSTS = 1;
const int LAZY_COSTS = 2;

// A step cost that allows the step: above 0 and finite (NaN fails the first test).
bool allows(float cost) {
  return cost > 0.0f && cost != DistanceMap::UNREACHED;
}

// The arrays and step rules a downhill walk reads, set once for the walk.
struct DownhillWalk {
  const float *values;
  const std::uint8_t *flags;  // bit 2: walkable
  const float *costs;
  int width, height, directions;
  int offsets[8];
  float factors[8];
};

// The direction of the downhill step from `cell` (at x, y) that nextStep takes: the lower
// walkable neighbour with the least value plus step, the first of equals in STEP order;
// -1 when there is none. Bounds are checked only for a cell on the map's edge, and the
// corner rule only when it applies, each by its own instance.
template <bool OnEdge, bool KeepCorners>
int downhillStep(const DownhillWalk &walk, int cell, int x, int y) {
  const float here = walk.values[static_cast<std::size_t>(cell)];
  float best = DistanceMap::UNREACHED;
  int best_d = -1;
  for (int d = 0; d < walk.directions; d++) {
    if (OnEdge) {
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (nx < 0 || ny < 0 || nx >= walk.width || ny >= walk.height) continue;
    }
    const int neighbour = cell + walk.offsets[d];
    const auto n = static_cast<std::size_t>(neighbour);
    const float value = walk.values[n];
    if (value >= here || (walk.flags[n] & 2) == 0) continue;
    if (KeepCorners && d >= 4 &&
        ((walk.flags[static_cast<std::size_t>(cell + STEP_X[d])] & 2) == 0 ||
         (walk.flags[static_cast<std::size_t>(cell + STEP_Y[d] * walk.width)] & 2) == 0))
      continue;
    const float through = value + walk.costs[n] * walk.factors[d];
    if (through >= best) continue;
    best = through;
    best_d = d;
  }
  return best_d;
}

// A 4-ary heap over a vector, for a total order: `after(a, b)` is true when a comes out
// after b. Items come out in that order whatever the heap's layout, the same in every build.
template <typename T, typename After>
void heapPush(std::vector<T> &heap, const T &item, After after) {
  std::size_t hole = heap.size();
  heap.push_back(item);
  while (hole > 0) {
    const std::size_t parent = (hole - 1) / 4;
    if (!after(heap[parent], item)) break;
    heap[hole] = heap[parent];
    hole = parent;
  }
  heap[hole] = item;
}

template <typename T, typename After>
T heapPop(std::vector<T> &heap, After after) {
  const T top = heap.front();
  const T last = heap.back();
  heap.pop_back();
  const std::size_t size = heap.size();
  if (size == 0) return top;
  std::size_t hole = 0;
  for (;;) {
    const std::size_t first = hole * 4 + 1;
    if (first >= size) break;
    std::size_t best = first;
    const std::size_t end = std::min(first + 4, size);
    for (std::size_t c = first + 1; c < end; c++)
      if (after(heap[best], heap[c])) best = c;
    if (!after(last, heap[best])) break;
    heap[hole] = heap[best];
    hole = best;
  }
  heap[hole] = last;
  return top;
}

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
  PathOptions options;
  options.connectivity = new_connectivity;
  options.diagonal_cost = new_diagonal_cost;
  reset(map, options);
}

void DistanceMap::reset(const GridMap &map, const PathOptions &options) {
  width = map.getWidth();
  height = map.getHeight();
  connectivity = options.connectivity;
  diagonal_cost = options.diagonal_cost > 0.0f ? options.diagonal_cost : 1.0f;
  cut_corners = options.cut_corners;
  step_cost = options.step_cost;
  least_step_cost = std::isfinite(options.least_step_cost) && options.least_step_cost > 0.0f
                        ? options.least_step_cost
                        : 0.0f;
  values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), UNREACHED);
}

PathOptions DistanceMap::getOptions() const {
  PathOptions options;
  options.connectivity = connectivity;
  options.diagonal_cost = diagonal_cost;
  options.cut_corners = cut_corners;
  options.step_cost = step_cost;
  options.least_step_cost = least_step_cost;
  return options;
}

// NaN is refused because it has no place in the order the searches sort by. Nothing spreads from
// the new value until rescan is called.
void DistanceMap::setValue(int x, int y, float value) {
  if (inside(x, y) && !std::isnan(value)) values[index(x, y)] = value;
}

void DistanceMap::compute(const GridMap &map, const std::vector<GridPoint> &sources,
                          Connectivity new_connectivity, float new_diagonal_cost) {
  PathOptions options;
  options.connectivity = new_connectivity;
  options.diagonal_cost = new_diagonal_cost;
  compute(map, sources, options);
}

void DistanceMap::compute(const GridMap &map, const std::vector<GridPoint> &sources,
                          const PathOptions &options) {
  reset(map, options);
  queue.clear();
  for (const GridPoint &p : sources) {
    if (!inside(p.x, p.y) || values[index(p.x, p.y)] == 0.0f) continue;
    values[index(p.x, p.y)] = 0.0f;
    queue.push_back(static_cast<int>(index(p.x, p.y)));
  }
  // With every step costing 1, a breadth-first walk gives the same distances, faster.
  if (!step_cost && map.hasUnitCosts() && (connectivity == FOUR || diagonal_cost == 1.0f)) {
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
  for (std::size_t head = 0; head < queue.size(); head++) {
    const int cell = queue[head];
    const int x = cell % width, y = cell / width;
    const float next = values[static_cast<std::size_t>(cell)] + 1.0f;
    for (int d = 0; d < directions; d++) {
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (!map.isWalkable(nx, ny)) continue;
      if (!cut_corners && d >= 4 && (!map.isWalkable(nx, y) || !map.isWalkable(x, ny))) continue;
      float &v = values[index(nx, ny)];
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
  if (step_cost) {  // the callback's costs, asked once for every step
    // With a lower bound of the costs given, the callback is asked only for the steps the
    // search reaches. Should it give a cost below the bound, the search starts again on
    // the costs of every step.
    if (least_step_cost > 0.0f) {
      const float cheapest =
          least_step_cost * (connectivity == FOUR ? 1.0f : std::min(1.0f, diagonal_cost));
      const std::vector<float> start = values;
      if (bucketSearch<LAZY_COSTS>(map, cheapest, 64)) return;
      values = start;
    }
    float least = 0.0f, most = 0.0f;
    stepCosts(map, &least, &most);
    if (least > 0.0f && most / least < 1024.0f) {
      int ring_size = 1;
      while (static_cast<float>(ring_size) < most / least + 2.0f) ring_size *= 2;
      bucketSearch<EDGE_COSTS>(map, least, ring_size);
    } else {
      callbackSearch();
    }
    return;
  }
  const float straight = map.getMinimumCost(), top = map.getMaximumCost();
  const float cheapest = connectivity == FOUR ? straight : straight * std::min(1.0f, diagonal_cost);
  const float dearest = connectivity == FOUR ? top : top * std::max(1.0f, diagonal_cost);
  const float ratio = dearest / cheapest;
  if (cheapest > 0.0f && ratio < 1024.0f) {
    int ring_size = 1;  // a power of two above the dearest step in buckets
    while (static_cast<float>(ring_size) < ratio + 2.0f) ring_size *= 2;
    bucketSearch<MAP_COSTS>(map, cheapest, ring_size);
  } else {
    heapSearch(map);
  }
}

// The cost of every step onto every walkable or starting cell from each neighbour, the callback's
// times the diagonal factor, 0 for a step not allowed; the least and the dearest allowed (0 and 0
// when none is).
void DistanceMap::stepCosts(const GridMap &map, float *p_least, float *p_most) {
  const int directions = connectivity == FOUR ? 4 : 8;
  edges.assign(values.size() * static_cast<std::size_t>(directions), 0.0f);
  float least = UNREACHED, most = 0.0f;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      // Walks step onto walkable cells, and onto the starting cells wherever they are.
      if (!map.isWalkable(x, y) && values[index(x, y)] == UNREACHED) continue;
      const GridPoint here(x, y);
      float *p_edge = &edges[index(x, y) * static_cast<std::size_t>(directions)];
      for (int d = 0; d < directions; d++) {
        const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
        if (!map.isWalkable(nx, ny)) continue;
        if (!cut_corners && d >= 4 && (!map.isWalkable(nx, y) || !map.isWalkable(x, ny))) continue;
        // The walk from the neighbour steps onto this cell.
        float step = step_cost(GridPoint(nx, ny), here);
        if (d >= 4) step *= diagonal_cost;
        if (!allows(step)) continue;
        p_edge[d] = step;
        least = std::min(least, step);
        most = std::max(most, step);
      }
    }
  *p_least = least == UNREACHED ? 0.0f : least;
  *p_most = most;
}

// Edges: the costs of `edges` (the callback's) in place of the map's, and the starting
// cells ordered by value and then by cell.
// The starting cells in order of value (then of cell with `by_cell`) in `queue`.
void DistanceMap::sortStarts(bool by_cell) {
  queue.clear();
  for (std::size_t i = 0; i < values.size(); i++)
    if (values[i] != UNREACHED) queue.push_back(static_cast<int>(i));
  if (by_cell) {
    std::sort(queue.begin(), queue.end(), [this](int a, int b) {
      const float va = values[static_cast<std::size_t>(a)],
                  vb = values[static_cast<std::size_t>(b)];
      return va != vb ? va < vb : a < b;
    });
  } else {
    std::sort(queue.begin(), queue.end(), [this](int a, int b) {
      return values[static_cast<std::size_t>(a)] < values[static_cast<std::size_t>(b)];
    });
  }
}

// The callback's cost of the step from neighbour d onto (x, y), with the diagonal factor;
// 0 for a step it does not allow.
float DistanceMap::askedStep(int x, int y, int d) const {
  float step = step_cost(GridPoint(x + STEP_X[d], y + STEP_Y[d]), GridPoint(x, y));
  if (d >= 4) step *= diagonal_cost;
  return allows(step) ? step : 0.0f;
}

// With costs asked as the search goes, a step may reach past the ring: it grows, each
// waiting cell keeping its bucket (bucket k + i of the window sits in slot (k + i) & mask).
long long DistanceMap::growRing(long long first, long long reach, long long mask) {
  std::size_t size = ring.size();
  while (static_cast<long long>(size) < reach + 2) size *= 2;
  std::vector<std::vector<int>> wider(size);
  const long long wider_mask = static_cast<long long>(size) - 1;
  for (long long bucket = first; bucket < first + static_cast<long long>(ring.size()); bucket++)
    wider[static_cast<std::size_t>(bucket & wider_mask)] =
        std::move(ring[static_cast<std::size_t>(bucket & mask)]);
  ring.swap(wider);
  return wider_mask;
}

template <int Costs>
bool DistanceMap::bucketSearch(const GridMap &map, float bucket_width, int ring_size) {
  const bool edges_given = Costs == EDGE_COSTS, asked = Costs == LAZY_COSTS;
  const int directions = connectivity == FOUR ? 4 : 8;
  // The starting cells in order of value, let into the buckets as the search reaches them.
  sortStarts(Costs != MAP_COSTS);
  if (queue.empty()) return true;
  auto bucket_of = [base = static_cast<double>(values[static_cast<std::size_t>(queue.front())]),
                    scale = 1.0 / static_cast<double>(bucket_width)](float v) {
    return static_cast<long long>((static_cast<double>(v) - base) * scale);
  };
  long long mask = ring_size - 1;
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
    for (; next_start < queue.size(); next_start++) {
      const int cell = queue[next_start];
      if (bucket_of(values[static_cast<std::size_t>(cell)]) > k) break;
      ring[static_cast<std::size_t>(k & mask)].push_back(cell);
      pending++;
    }
    while (!ring[static_cast<std::size_t>(k & mask)].empty()) {
      const int cell = ring[static_cast<std::size_t>(k & mask)].back();
      ring[static_cast<std::size_t>(k & mask)].pop_back();
      pending--;
      const auto at = static_cast<std::size_t>(cell);
      if (done[at]) continue;
      done[at] = 1;
      const int x = cell % width, y = cell / width;
      // A walk from a neighbour toward the sources steps onto this cell and pays its cost.
      const float here = values[at];
      const float straight = here + costs[at], slanted = here + costs[at] * diagonal_cost;
      const float *p_edge =
          edges_given ? &edges[at * static_cast<std::size_t>(directions)] : nullptr;
      const bool interior = x > 0 && y > 0 && x < width - 1 && y < height - 1;
      for (int d = 0; d < directions; d++) {
        if (edges_given) {  // the step's cost says all: 0 for a step not allowed
          if (p_edge[d] == 0.0f) continue;
        } else if (!interior) {
          const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        }
        const int neighbour = cell + STEP_X[d] + STEP_Y[d] * width;
        const auto n = static_cast<std::size_t>(neighbour);
        if (edges_given) {
          if (done[n]) continue;
        } else {
          if ((flags[n] & 2) == 0 || done[n]) continue;
          if (d >= 4 && !cut_corners &&
              ((flags[static_cast<std::size_t>(cell + STEP_X[d])] & 2) == 0 ||
               (flags[static_cast<std::size_t>(cell + STEP_Y[d] * width)] & 2) == 0))
            continue;
        }
        const float step = asked ? askedStep(x, y, d) : 0.0f;
        if (asked && step == 0.0f) continue;             // not allowed
        if (asked && step < bucket_width) return false;  // below the bound given
        const float next = asked         ? here + step
                           : edges_given ? here + p_edge[d]
                           : d < 4       ? straight
                                         : slanted;
        if (values[n] <= next) continue;
        values[n] = next;
        const long long b = std::max(bucket_of(next), k + 1);
        if (asked && b - k >= static_cast<long long>(ring.size())) mask = growRing(k, b - k, mask);
        ring[static_cast<std::size_t>(b & mask)].push_back(static_cast<int>(n));
        pending++;
      }
    }
  }
  return true;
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
    if (top.first > values[static_cast<std::size_t>(top.second)]) continue;  // outdated
    const int x = top.second % width, y = top.second / width;
    const float cost = map.getCost(x, y);
    for (int d = 0; d < directions; d++) {
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (!map.isWalkable(nx, ny)) continue;
      if (!cut_corners && d >= 4 && (!map.isWalkable(nx, y) || !map.isWalkable(x, ny))) continue;
      const float next = top.first + (d < 4 ? cost : cost * diagonal_cost);
      float &v = values[index(nx, ny)];
      if (v <= next) continue;
      v = next;
      heap.emplace_back(next, static_cast<int>(index(nx, ny)));
      std::push_heap(heap.begin(), heap.end(), HeapOrder());
    }
  }
}

// A Dijkstra search over the callback's costs (in `edges`) too far apart for buckets. Its heap
// orders by value, then by cell, so that cells of equal value are finished in one order whatever
// the library's heap: the values are sums of the callback's costs, and their rounding depends on
// that order.
void DistanceMap::callbackSearch() {
  const int directions = connectivity == FOUR ? 4 : 8;
  auto order = [](const std::pair<float, int> &a, const std::pair<float, int> &b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second > b.second;
  };
  heap.clear();
  for (std::size_t i = 0; i < values.size(); i++)
    if (values[i] != UNREACHED)
      heapPush(heap, std::make_pair(values[i], static_cast<int>(i)), order);
  done.assign(values.size(), 0);
  while (!heap.empty()) {
    const std::pair<float, int> top = heapPop(heap, order);
    const auto at = static_cast<std::size_t>(top.second);
    if (done[at] || top.first > values[at]) continue;  // finished, or outdated
    done[at] = 1;
    const float *p_edge = &edges[at * static_cast<std::size_t>(directions)];
    for (int d = 0; d < directions; d++) {
      if (p_edge[d] == 0.0f) continue;  // not allowed
      const int neighbour = top.second + STEP_X[d] + STEP_Y[d] * width;
      const auto n = static_cast<std::size_t>(neighbour);
      if (done[n]) continue;
      const float next = top.first + p_edge[d];
      if (values[n] <= next) continue;
      values[n] = next;
      heapPush(heap, std::make_pair(next, neighbour), order);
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
    const GridPoint n(from.x + STEP_X[d], from.y + STEP_Y[d]);
    if (!map.isWalkable(n) || !inside(n.x, n.y)) continue;
    if (!cut_corners && d >= 4 && (!map.isWalkable(n.x, from.y) || !map.isWalkable(from.x, n.y)))
      continue;
    const float value = values[index(n.x, n.y)];
    if (value >= here) continue;
    float step = map.getCost(n.x, n.y) * (d < 4 ? 1.0f : diagonal_cost);
    if (step_cost) {
      step = step_cost(from, n);
      if (d >= 4) step *= diagonal_cost;
      if (!allows(step)) continue;
    }
    const float through = value + step;
    if (through >= best) continue;
    best = through;
    if (p_to) *p_to = n;
  }
  return best != UNREACHED;
}

bool DistanceMap::pathFrom(const GridMap &map, GridPoint from, std::vector<GridPoint> &path) const {
  path.clear();
  if (!inside(from.x, from.y) || values[index(from.x, from.y)] == UNREACHED) return false;
  // Every step goes to a lower value, so the walk ends within as many steps as cells.
  if (step_cost || map.getWidth() != width || map.getHeight() != height) {
    GridPoint at = from, next;
    while (path.size() < values.size() && nextStep(map, at, &next)) {
      path.push_back(next);
      at = next;
    }
    return true;
  }
  // nextStep's choice, over the map's arrays.
  DownhillWalk walk{values.data(),
                    map.getFlags(),
                    map.getCosts(),
                    width,
                    height,
                    connectivity == FOUR ? 4 : 8,
                    {},
                    {}};
  for (int d = 0; d < 8; d++) {
    walk.offsets[d] = STEP_X[d] + STEP_Y[d] * width;
    walk.factors[d] = d < 4 ? 1.0f : diagonal_cost;
  }
  int cell = static_cast<int>(index(from.x, from.y));
  int x = from.x, y = from.y;
  while (path.size() < values.size()) {
    const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    int d;
    if (cut_corners)
      d = edge ? downhillStep<true, false>(walk, cell, x, y)
               : downhillStep<false, false>(walk, cell, x, y);
    else
      d = edge ? downhillStep<true, true>(walk, cell, x, y)
               : downhillStep<false, true>(walk, cell, x, y);
    if (d < 0) break;
    x += STEP_X[d];
    y += STEP_Y[d];
    cell += walk.offsets[d];
    path.emplace_back(x, y);
  }
  return true;
}

std::vector<GridPoint> DistanceMap::pathFrom(const GridMap &map, GridPoint from) const {
  std::vector<GridPoint> path;
  pathFrom(map, from, path);
  return path;
}

bool GridPathFinder::search(const GridMap &map, GridPoint from, GridPoint to,
                            std::vector<GridPoint> &path, Connectivity connectivity,
                            float diagonal_cost) {
  PathOptions options;
  options.connectivity = connectivity;
  options.diagonal_cost = diagonal_cost;
  return run<true>(map, from, to, path, options);
}

bool GridPathFinder::search(const GridMap &map, GridPoint from, GridPoint to,
                            std::vector<GridPoint> &path, const PathOptions &options) {
  if (options.step_cost) return run<false>(map, from, to, path, options);
  return run<true>(map, from, to, path, options);
}

// Plain: the map's move costs, no callback.
template <bool Plain>
bool GridPathFinder::run(const GridMap &map, GridPoint from, GridPoint to,
                         std::vector<GridPoint> &path, const PathOptions &options) {
  const Connectivity connectivity = options.connectivity;
  float diagonal_cost = options.diagonal_cost;
  const bool cut_corners = options.cut_corners;
  path.clear();
  cost = 0.0f;
  if (!map.inside(from) || !map.inside(to)) return false;
  if (from == to) return true;
  if (!map.isWalkable(to)) return false;
  prepare(static_cast<std::size_t>(map.getWidth()) * static_cast<std::size_t>(map.getHeight()));
  if (!(diagonal_cost > 0.0f)) diagonal_cost = 1.0f;
  const int directions = connectivity == FOUR ? 4 : 8;
  const float unit =
      Plain ? map.getMinimumCost()
            : std::max(0.0f, std::min(options.least_step_cost, DistanceMap::UNREACHED));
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
  auto order = [](const Node &a, const Node &b) { return after(a, b); };  // inlined
  const int width = map.getWidth();
  const int start = map.index(from.x, from.y), goal = map.index(to.x, to.y);
  heap.clear();
  g_values[static_cast<std::size_t>(start)] = 0.0f;
  parents[static_cast<std::size_t>(start)] = -1;
  opened[static_cast<std::size_t>(start)] = generation;
  heap.push_back(makeNode(estimate(from.x, from.y), 0.0f, start));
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
      const int nx = x + STEP_X[d], ny = y + STEP_Y[d];
      if (!map.isWalkable(nx, ny)) continue;
      if (!cut_corners && d >= 4 && (!map.isWalkable(nx, y) || !map.isWalkable(x, ny))) continue;
      const std::size_t n = static_cast<std::size_t>(map.index(nx, ny));
      if (closed[n] == generation) continue;
      float step;
      if (Plain) {
        step = map.getCost(nx, ny) * (d < 4 ? 1.0f : diagonal_cost);
      } else {
        step = options.step_cost(GridPoint(x, y), GridPoint(nx, ny));
        if (d >= 4) step *= diagonal_cost;
        if (!allows(step)) continue;
      }
      const float g = node.g + step;
      if (opened[n] == generation && g_values[n] <= g) continue;
      opened[n] = generation;
      g_values[n] = g;
      parents[n] = node.cell;
      heap.push_back(makeNode(g + estimate(nx, ny), g, static_cast<int>(n)));
      std::push_heap(heap.begin(), heap.end(), order);
    }
  }
  if (!reached) return false;
  tracePath(start, goal, width, path);
  return true;
}

// The estimate first, then the larger cost so far, in one integer: both are at least 0,
// and such floats order as their bits do; the cell breaks the last ties. A total order, so
// that every library's heap takes the nodes in the same order and finds the same path.
bool GridPathFinder::after(const Node &a, const Node &b) {
  if (a.key != b.key) return a.key > b.key;
  return a.cell > b.cell;
}

GridPathFinder::Node GridPathFinder::makeNode(float f, float g, int cell) {
  std::uint32_t f_bits = 0, g_bits = 0;
  std::memcpy(&f_bits, &f, sizeof f_bits);
  std::memcpy(&g_bits, &g, sizeof g_bits);
  return Node{(static_cast<std::uint64_t>(f_bits) << 32) | (0xffffffffu - g_bits), g, cell};
}

// A new generation of marks, the arrays sized for `size` cells.
void GridPathFinder::prepare(std::size_t size) {
  if (g_values.size() != size || ++generation == 0) {
    g_values.assign(size, 0.0f);
    parents.assign(size, -1);
    opened.assign(size, 0);
    closed.assign(size, 0);
    generation = 1;
  }
}

// The path found, back from the goal by the parents, and its cost.
void GridPathFinder::tracePath(int start, int goal, int width, std::vector<GridPoint> &path) {
  cost = g_values[static_cast<std::size_t>(goal)];
  for (int cell = goal; cell != start; cell = parents[static_cast<std::size_t>(cell)])
    path.emplace_back(cell % width, cell / width);
  std::reverse(path.begin(), path.end());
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

std::vector<GridPoint> findGridPath(const GridMap &map, GridPoint from, GridPoint to,
                                    const PathOptions &options) {
  GridPathFinder finder;
  std::vector<GridPoint> path;
  finder.search(map, from, to, path, options);
  return path;
}

}  // namespace kx
