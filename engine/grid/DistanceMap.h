#pragma once
/// \file
/// DistanceMap: the cost of the cheapest walk from every cell to the nearest goal
/// (a Dijkstra map), for monsters that walk downhill toward goals or away from them.

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "grid/GridMap.h"

namespace kx {

/// The cost of one step from a cell onto a neighbour, for `PathOptions::step_cost`. A cost
/// above 0 and finite allows the step; 0, a negative cost, infinity or NaN forbids it.
using StepCost = std::function<float(GridPoint from, GridPoint to)>;

/// How distance maps and path searches step, beyond the connectivity of the plain calls.
/// The defaults are those calls' steps: a distance map or search given default options
/// finds exactly what the plain call finds.
struct PathOptions {
  Connectivity connectivity = EIGHT;  ///< the 4 or the 8 neighbours
  /// A diagonal step costs this times the cost of a straight one (the move cost of the
  /// cell stepped onto, or what `step_cost` gives); 0 or less means 1.
  float diagonal_cost = 1.0f;
  /// False forbids cutting corners: a diagonal step from (x, y) to (x + dx, y + dy) is
  /// taken only when both orthogonal cells it passes between, (x + dx, y) and
  /// (x, y + dy), are walkable. True (the default) lets it pass between two walls.
  bool cut_corners = true;
  /// When set, the cost of each step that the map allows (onto a walkable cell, past the
  /// corner rule), in place of the move cost of the cell stepped onto, times
  /// `diagonal_cost` for a diagonal step; it may forbid the step. It is called often, and
  /// must give the same cost for the same step during one computation or search.
  StepCost step_cost;
  /// With `step_cost`, a lower bound of every cost it gives (before the diagonal factor),
  /// from which A* estimates the rest of the way as it does from the map's lowest move cost
  /// without a callback. 0 (the default) gives no estimate: a plain Dijkstra search, slower
  /// but cheapest whatever the costs. A bound above a real cost may give paths dearer than
  /// the cheapest. A distance map with a bound asks the callback only about the steps its
  /// search reaches, each once; should one cost less than the bound, it starts again and
  /// asks about every step, so its distances are exact whatever the bound.
  float least_step_cost = 0.0f;
};

/// For every cell of a grid map, the cost of the cheapest walk to the nearest source.
///
/// A step goes to one of the 4 (or 8) neighbours, only onto walkable cells, and costs the
/// move cost of the cell stepped onto, times `diagonal_cost` for a diagonal step; a cell's
/// value is the cost of the walk from it to a source (so the cost of the source is paid,
/// the cell's own is not).
/// Diagonal steps may pass between two walls. `PathOptions` choose other steps: no
/// corner cutting, or a cost (or a ban) of the game's own for each step. Cells that no
/// walk reaches hold `UNREACHED`.
///
/// Walking downhill (`nextStep`) from any reached cell leads to the nearest source.
/// `makeFlee` turns the map into one for running away: every value is multiplied by a
/// negative factor (-1.2 by default) and the map is rescanned, so that walking downhill
/// leads away from the sources, but not into dead ends next to them.
class DistanceMap {
 public:
  /// The value of cells that no walk reaches.
  static constexpr float UNREACHED = std::numeric_limits<float>::infinity();

  DistanceMap() = default;

  /// Distances over `map` from the sources (value 0 each; those outside the map are
  /// left out). Every other cell starts unreached.
  void compute(const GridMap &map, const std::vector<GridPoint> &sources,
               Connectivity connectivity = EIGHT, float diagonal_cost = 1.0f);
  /// Distances over `map` from the sources with the steps of `options`; with
  /// `options.step_cost`, a cell's value is the cost of the walk from it to a source, step
  /// by step (`step_cost(cell, neighbour)` for its first step). The callback is asked once
  /// for every step the map allows (and every step onto a source or a cell of set value),
  /// at each `compute` and `rescan`. The map keeps the
  /// options (and a copy of the callback) for `rescan`, `nextStep` and `pathFrom`.
  void compute(const GridMap &map, const std::vector<GridPoint> &sources,
               const PathOptions &options);
  /// Sizes the map like `map` with every cell unreached, for goals set by `setValue`
  /// and a `rescan`.
  void reset(const GridMap &map, Connectivity connectivity = EIGHT, float diagonal_cost = 1.0f);
  /// As `reset`, with the steps of `options`.
  void reset(const GridMap &map, const PathOptions &options);
  /// Sets a cell's value: a goal worth more than another gets a lower value.
  void setValue(int x, int y, float value);
  /// Lowers every cell to the cheapest of its value and a walk to a cell of lower value
  /// (the same connectivity and costs as before, over `map`, which must have the same
  /// size).
  void rescan(const GridMap &map);
  /// Every reached value times `factor`, then `rescan`.
  void makeFlee(const GridMap &map, float factor = -1.2f);

  /// The value of a cell; `UNREACHED` outside the map.
  float get(int x, int y) const {
    if (!inside(x, y)) return UNREACHED;
    return values[index(x, y)];
  }
  float get(GridPoint p) const { return get(p.x, p.y); }
  bool isReached(int x, int y) const { return get(x, y) != UNREACHED; }
  /// The neighbour of `from` to step onto to go downhill: among the walkable neighbours of
  /// lower value than `from`'s, the one whose value plus the cost of the step onto it is
  /// the least (orthogonal neighbours first among equals), so that the walk is a cheapest
  /// one. False, with `*p_to` unchanged, when none is lower (a source, or a cell no walk
  /// reaches).
  bool nextStep(const GridMap &map, GridPoint from, GridPoint *p_to) const;
  /// The whole walk downhill from `from`: `nextStep` after `nextStep`, the cells stepped
  /// onto in order, until a cell with no lower neighbour (a source). Each step goes to a
  /// lower neighbour, the one whose value plus the cost of the step onto it is the least;
  /// among equals the first of north, east, south, west, north-east, south-east,
  /// south-west, north-west. Returns true with the walk in `path` (empty on a source) for
  /// a reached cell; false with `path` empty for an unreached one or one outside the map.
  bool pathFrom(const GridMap &map, GridPoint from, std::vector<GridPoint> &path) const;
  /// The walk of `pathFrom`, or an empty one when there is none.
  std::vector<GridPoint> pathFrom(const GridMap &map, GridPoint from) const;
  /// The options the map was computed (or reset) with.
  PathOptions getOptions() const;

  int getWidth() const { return width; }
  int getHeight() const { return height; }

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
  void breadthFirst(const GridMap &map);
  void dijkstra(const GridMap &map);
  void heapSearch(const GridMap &map);
  void callbackSearch();
  /// Returns false when, with the costs asked as it goes, a step costs less than the bucket
  /// width (the search is then left half done).
  template <int Costs>
  bool bucketSearch(const GridMap &map, float width, int ring_size);
  float askedStep(int x, int y, int d) const;
  /// Widens the bucket ring to reach `reach` buckets past `first`; returns the new mask.
  long long growRing(long long first, long long reach, long long mask);
  void stepCosts(const GridMap &map, float *p_least, float *p_most);
  void sortStarts(bool by_cell);

  int width = 0;
  int height = 0;
  Connectivity connectivity = EIGHT;
  float diagonal_cost = 1.0f;
  bool cut_corners = true;
  StepCost step_cost;
  float least_step_cost = 0.0f;
  std::vector<float> values;
  std::vector<std::pair<float, int>> heap;  // kept between scans to spare allocations
  std::vector<int> queue;
  std::vector<std::vector<int>> ring;  // the bucket search's buckets
  std::vector<std::uint8_t> done;
  std::vector<float> edges;  // with a callback: each cell's steps from its neighbours
};

/// An A* search on a grid map that keeps its working memory between searches.
///
/// Steps and their costs are those of `DistanceMap`; the estimate is the octile (or
/// Manhattan) distance at the map's lowest move cost, so the path found is a cheapest
/// one. With `PathOptions` it steps as a distance map with the same options does.
class GridPathFinder {
 public:
  /// Searches a cheapest walk from `from` to `to`. Returns true when `to` can be reached:
  /// then `path` holds the cells stepped onto in order, ending with `to` (empty when
  /// `from` is `to`). Returns false with `path` empty when it cannot (or either cell is
  /// outside the map, or `to` is not walkable).
  bool search(const GridMap &map, GridPoint from, GridPoint to, std::vector<GridPoint> &path,
              Connectivity connectivity = EIGHT, float diagonal_cost = 1.0f);
  /// As `search`, with the steps of `options`. With `options.step_cost` the estimate is the
  /// octile (or Manhattan) distance at `options.least_step_cost`.
  bool search(const GridMap &map, GridPoint from, GridPoint to, std::vector<GridPoint> &path,
              const PathOptions &options);
  /// The cost of the last path found.
  float getCost() const { return cost; }

 private:
  template <bool Plain>
  bool run(const GridMap &map, GridPoint from, GridPoint to, std::vector<GridPoint> &path,
           const PathOptions &options);
  void prepare(std::size_t size);
  void tracePath(int start, int goal, int width, std::vector<GridPoint> &path);
  struct Node {
    std::uint64_t key;  // the estimate's bits, then those of the cost so far reversed
    float g;
    int cell;
  };
  static bool after(const Node &a, const Node &b);
  static Node makeNode(float f, float g, int cell);
  std::vector<float> g_values;
  std::vector<int> parents;
  std::vector<std::uint32_t> opened;  // the search that reached the cell
  std::vector<std::uint32_t> closed;  // the search that finished it
  std::uint32_t generation = 0;
  std::vector<Node> heap;
  float cost = 0.0f;
};

/// A cheapest path from `from` to `to`, the cells stepped onto in order; empty when there
/// is none or `from` is `to`. A game asking often keeps a `GridPathFinder`.
std::vector<GridPoint> findGridPath(const GridMap &map, GridPoint from, GridPoint to,
                                    Connectivity connectivity = EIGHT, float diagonal_cost = 1.0f);
/// As `findGridPath`, with the steps of `options`.
std::vector<GridPoint> findGridPath(const GridMap &map, GridPoint from, GridPoint to,
                                    const PathOptions &options);

}  // namespace kx
