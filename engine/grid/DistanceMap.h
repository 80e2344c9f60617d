#pragma once
/// \file
/// DistanceMap: the cost of the cheapest walk from every cell to the nearest goal
/// (a Dijkstra map), for monsters that walk downhill toward goals or away from them.

#include <cstdint>
#include <limits>
#include <vector>

#include "grid/GridMap.h"

namespace kx {

/// For every cell of a grid map, the cost of the cheapest walk to the nearest source.
///
/// A step goes to one of the 4 (or 8) neighbours, only onto walkable cells, and costs the
/// move cost of the cell stepped onto, times `diagonal_cost` for a diagonal step; a cell's
/// value is the cost of the walk from it to a source (so the cost of the source is paid,
/// the cell's own is not).
/// Diagonal steps may pass between two walls. Cells that no walk reaches hold
/// `UNREACHED`.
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
  /// Sizes the map like `map` with every cell unreached, for goals set by `setValue`
  /// and a `rescan`.
  void reset(const GridMap &map, Connectivity connectivity = EIGHT, float diagonal_cost = 1.0f);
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
  void bucketSearch(const GridMap &map, float width, int ring_size);

  int width = 0;
  int height = 0;
  Connectivity connectivity = EIGHT;
  float diagonal_cost = 1.0f;
  std::vector<float> values;
  std::vector<std::pair<float, int>> heap;  // kept between scans to spare allocations
  std::vector<int> queue;
  std::vector<std::vector<int>> ring;  // the bucket search's buckets
  std::vector<std::uint8_t> done;
};

/// An A* search on a grid map that keeps its working memory between searches.
///
/// Steps and their costs are those of `DistanceMap`; the estimate is the octile (or
/// Manhattan) distance at the map's lowest move cost, so the path found is a cheapest
/// one.
class GridPathFinder {
 public:
  /// Searches a cheapest walk from `from` to `to`. Returns true when `to` can be reached:
  /// then `path` holds the cells stepped onto in order, ending with `to` (empty when
  /// `from` is `to`). Returns false with `path` empty when it cannot (or either cell is
  /// outside the map, or `to` is not walkable).
  bool search(const GridMap &map, GridPoint from, GridPoint to, std::vector<GridPoint> &path,
              Connectivity connectivity = EIGHT, float diagonal_cost = 1.0f);
  /// The cost of the last path found.
  float getCost() const { return cost; }

 private:
  struct Node {
    float f;
    float g;
    int cell;
  };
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

}  // namespace kx
