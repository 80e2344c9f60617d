#pragma once
/// \file
/// PathFind: one incremental A* search on the grid of world cells.

#include <memory>
#include <vector>

#include "core/Vector.h"
#include "grid/GridPoint.h"
#include "world/Path.h"

namespace kx {

class Object;

/// A cell of the world grid: the grid maps' point type, by column and row.
using Cell = GridPoint;

/// One path search for an object, from a start cell to a goal cell (or until the object
/// touches a target object). Each `cycleOnce` expands one cell, so searches can be
/// spread over many frames. Cells are free unless the object would meet a HARD object
/// there; a HARD object whose box contains the goal does not block.
///
/// The grid spans the world boundary's extents, truncated to whole cells.
class PathFind {
 public:
  /// A search for p_object from start to goal; with p_target set, the search ends as
  /// soon as p_object's box at the cell being expanded touches p_target's box at goal.
  /// Neither object is owned. When the world has no whole cell, or start lies outside
  /// it, or the world is too large to index (over about 32,000 x 32,000 cells), no graph is
  /// allocated and `cycleOnce` answers 0.
  PathFind(Object *p_object, Cell start, Cell goal, Object *p_target = nullptr);
  ~PathFind();
  PathFind(const PathFind &) = delete;
  void operator=(const PathFind &) = delete;

  /// Expands one cell. Returns 1 while searching, 2 when the goal is reached, 0 when
  /// the search ends without a path (or has no graph).
  int cycleOnce();
  /// The route from start to goal, start first; empty unless found.
  Path getPath() const;

  Object *getObject() const { return p_object; }
  Object *getTarget() const { return p_target; }
  Cell getStart() const { return start; }
  Cell getGoal() const { return goal; }
  bool isFound() const { return found; }
  bool hasGraph() const { return !tiles.empty(); }
  /// The cells expanded so far, in order.
  const std::vector<Cell> &getClosed() const { return closed; }
  /// Number of cells found but not expanded yet.
  int getOpenCount() const { return open_count; }

 private:
  struct Node {
    float g = 0;
    float f = 0;
    Cell parent{0, 0};
    bool in_open = false;
    bool in_closed = false;
    unsigned int open_order = 0;  // when the cell entered open: later wins ties
  };
  // An entry of the open queue. A cell's f only ever drops while it is open, so the
  // queue keeps outdated entries and skips them when they surface.
  struct OpenEntry {
    float f;
    unsigned int order;
    Cell cell;
  };
  struct LaterIsBetter {
    bool operator()(const OpenEntry &a, const OpenEntry &b) const {
      if (a.f != b.f) return a.f > b.f;
      return a.order < b.order;
    }
  };

  // The graph is kept in square tiles, each allocated when the search first touches one
  // of its cells: a search costs what it explores, however large the world.
  static constexpr int TILE_SIDE = 16;
  static constexpr std::size_t MAX_TILES = std::size_t{1} << 22;
  struct Tile {
    Node nodes[TILE_SIDE * TILE_SIDE];
  };
  /// The node of a cell inside the grid, allocating its tile on first use.
  Node &node(Cell c);
  /// The node of a cell inside the grid whose tile was already touched.
  const Node &node(Cell c) const;
  bool inGrid(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  bool isBlocked(int x, int y) const;
  /// Takes the open cell with the smallest f, the most recently added among equals.
  Cell popBest();

  Object *p_object;
  Object *p_target;
  Cell start;
  Cell goal;
  int width;
  int height;
  int tile_columns;
  std::vector<std::unique_ptr<Tile>> tiles;  // row by row of tiles; empty: no graph
  std::vector<OpenEntry> open;               // a binary heap ordered by LaterIsBetter
  int open_count;
  unsigned int next_open_order;
  std::vector<Cell> closed;
  bool found;
};

}  // namespace kx
