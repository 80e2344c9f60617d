#pragma once
/// \file
/// Grid: the spatial index that answers collision queries.

#include <cstdint>
#include <vector>

#include "core/Box.h"
#include "core/ObjectList.h"
#include "core/Vector.h"

namespace kx {

class Object;

/// Divides the world from (0, 0) to the boundary's extents into equal cells and keeps,
/// per cell, the active solid objects whose boxes touch it. One more list holds every
/// object whose box reaches outside the grid. A cell key is (column, row); (-1, -1)
/// stands for that out-of-bounds list.
class Grid {
 public:
  Grid();

 private:
  // Changing the cells is the scene graph's bookkeeping alone.
  friend class SceneGraph;

  /// Allocates the cells for the world boundary of this moment. Returns 0, or -1 when
  /// the cells already exist or cannot be allocated.
  int startUp();
  /// Frees the cells and empties the out-of-bounds list.
  void shutDown();

  /// Adds the object to every cell its box touches at its position. Returns 0, or -1.
  int insertObject(Object *p_o);
  /// Removes an active solid object from the cells of its position. Returns 0, or -1.
  int removeObject(Object *p_o);
  /// Moves the object from the cells of its position to those of `where`; call it before
  /// the position changes. Returns 0, or -1.
  int updatePosition(Object *p_o, Vector where);
  /// Removes every reference to the object from every cell, without reading it.
  void drop(Object *p_o);

 public:
  /// Appends to `out` what getCollisions answers, without building a list.
  void collide(const Object *p_o, Vector where, std::vector<Object *> &out) const;
  bool isStarted() const { return allocated; }
  /// The objects in the cells the object would touch at `where` whose boxes intersect
  /// its box placed there, never the object itself, each once, in cell order.
  ObjectList getCollisions(const Object *p_o, Vector where) const;

  /// The keys of the cells an object touches at a position, in key order (row first,
  /// then column; (-1, -1) first when it reaches outside).
  struct Key {
    int col;
    int row;
    bool operator==(const Key &other) const { return col == other.col && row == other.row; }
  };
  std::vector<Key> cellsOf(const Object *p_o, Vector where) const;
  /// Appends every object filed in the cells the area touches and every object of the
  /// out-of-bounds list; an object may be appended more than once.
  void gather(const Box &area, std::vector<Object *> &out) const;
  /// A copy of one cell's list; (-1, -1) gives the out-of-bounds list. Empty for a
  /// key outside the grid.
  ObjectList cellObjects(int col, int row) const;

  int getColumns() const { return num_columns; }
  int getRows() const { return num_rows; }
  int getCellWidth() const { return cell_width; }
  int getCellHeight() const { return cell_height; }

 private:
  /// The block of cells an object covers: columns c0..c1, rows r0..r1 (clamped to the
  /// grid, possibly empty), and whether its box reaches outside.
  struct Range {
    int c0, r0, c1, r1;
    bool out;
    bool contains(int col, int row) const;
  };
  Range rangeOf(const Object *p_o, Vector where) const;
  Range rangeOfBox(const Box &box) const;
  /// One object in a cell, with its box placed at its position as it stands, so that
  /// a query reads a cell's boxes one after another and visits only the objects whose
  /// boxes may meet its own. The box is kept in 1/32 of a world cell from the
  /// grid cell's corner, rounded outwards (and clamped to what 16 bits hold), so that a
  /// test of the kept boxes never misses a pair that the exact test finds.
  struct Entry {
    Object *p_o;
    std::int16_t x0, y0, x1, y1;
  };
  using Cell = std::vector<Entry>;
  /// The corner of a cell; (0, 0) for the out-of-bounds list.
  Vector cellCorner(int col, int row) const;
  Entry entryOf(Object *p_o, Vector where, int col, int row) const;
  /// Removes the first entry of the object, keeping the order of the others.
  static bool eraseEntry(Cell &cell, const Object *p_o);
  Cell *listAt(int col, int row);
  const Cell *listAt(int col, int row) const;
  /// rangeOf for the query just answered is remembered: the move that follows a query
  /// asks for the same range again.
  Range cachedRangeOf(const Object *p_o, Vector where) const;

  std::vector<Cell> cells;  // row-major
  bool allocated;
  Cell out_of_bounds;
  struct Cached {
    const Object *p_o = nullptr;
    Vector where;
    Box box;
    Range range{};
  };
  mutable Cached cached;
  int num_columns;
  int num_rows;
  int cell_width;
  int cell_height;
};

}  // namespace kx
