/*
 * Turns world boxes into blocks of fixed-size cells, so that a collision query tests only the
 * objects filed near the box in question. `startUp` has to succeed first; until then inserting,
 * removing, moving and querying log an error and change nothing. These operations get their block
 * from `rangeOf`, which recomputes it from the object's box, so no object remembers its cells and
 * the lists must be updated before a box or position changes. A box reaching past the edge is also
 * filed in `out_of_bounds`, which a query searches only when its own box reaches outside.
 */
#include "world/Grid.h"

#include <cmath>
#include <new>

#include "core/Config.h"
#include "core/LogManager.h"
#include "core/utility.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

const int DEFAULT_CELL_WIDTH = 20;
const int DEFAULT_CELL_HEIGHT = 8;

// floor(v / size) as a cell index, kept within [-1, limit] so that far-away or
// non-finite positions never overflow the integer conversion.
int cellIndex(float v, float size, int limit) {
  // With size 20, v = 45 gives 2 and v = -0.5 gives -1. With limit 4, v = 1000 gives 50, cut to 4.
  // Both -1 and limit lie one step outside the grid, which is how `rangeOf` recognises a box that
  // leaves it.
  const float f = std::floor(v / size);
  if (!(f >= -1.0f)) return -1;  // also catches NaN
  if (f > static_cast<float>(limit)) return limit;
  return static_cast<int>(f);
}

// ceil(extent / size) as a count of cells, never negative, within what a grid can hold.
int cellCount(float extent, float size) {
  // Rounds up so that a partial cell at the far edge is still covered: an extent of 100 with size
  // 8 gives 12.5, hence 13 cells reaching to 104.
  const float f = std::ceil(extent / size);
  if (!(f > 0.0f)) return 0;
  if (f > 1.0e9f) return 1000000000;
  return static_cast<int>(f);
}

}  // namespace

Grid::Grid()
    : allocated(false),
      num_columns(0),
      num_rows(0),
      cell_width(DEFAULT_CELL_WIDTH),
      cell_height(DEFAULT_CELL_HEIGHT) {}

bool Grid::Range::contains(int col, int row) const {
  // The out-of-bounds key needs its own answer, because the clamped columns and rows never include
  // -1.
  if (col == -1 && row == -1) return out;
  return c0 <= col && col <= c1 && r0 <= row && row <= r1;
}

// Example with 20 x 8 cells in a grid of 4 columns and 3 rows: a box with corner (-5, 3) and
// extents 30 x 10 spans columns -1..1 and rows 0..1. It is marked out, then clamped to columns
// 0..1, so it belongs to four cells and the out-of-bounds list.
Grid::Range Grid::rangeOf(const Object *p_o, Vector where) const {
  const Box box = getWorldBox(p_o, where);
  const Vector c = box.getCorner();
  const float cw = static_cast<float>(cell_width);
  const float ch = static_cast<float>(cell_height);
  Range r;
  r.c0 = cellIndex(c.getX(), cw, num_columns);
  r.r0 = cellIndex(c.getY(), ch, num_rows);
  // The far edge is inclusive: a box from x = 0 to x = 20 also takes column 1 when cells are 20
  // wide, so boxes that merely touch across a cell border still share a cell.
  r.c1 = cellIndex(c.getX() + box.getHorizontal(), cw, num_columns);
  r.r1 = cellIndex(c.getY() + box.getVertical(), ch, num_rows);
  // This must be decided before the clamping below, which erases the evidence.
  r.out = r.r0 < 0 || r.c0 < 0 || r.r1 >= num_rows || r.c1 >= num_columns;
  // A box wholly outside ends with its first index above its last, for example columns 4..3 in a
  // grid of 4 columns, so loops over the block run zero times and only `out` remains.
  if (r.r0 < 0) r.r0 = 0;
  if (r.c0 < 0) r.c0 = 0;
  if (r.r1 > num_rows - 1) r.r1 = num_rows - 1;
  if (r.c1 > num_columns - 1) r.c1 = num_columns - 1;
  return r;
}

std::vector<Grid::Key> Grid::cellsOf(const Object *p_o, Vector where) const {
  std::vector<Key> keys;
  if (!p_o) return keys;
  const Range r = rangeOf(p_o, where);
  if (r.out) keys.push_back(Key{-1, -1});
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) keys.push_back(Key{col, row});
  return keys;
}

ObjectList *Grid::listAt(int col, int row) {
  return const_cast<ObjectList *>(static_cast<const Grid *>(this)->listAt(col, row));
}

const ObjectList *Grid::listAt(int col, int row) const {
  // Answered before the `allocated` test, so this list can be reached even without cells.
  if (col == -1 && row == -1) return &out_of_bounds;
  if (!allocated || col < 0 || row < 0 || col >= num_columns || row >= num_rows) return nullptr;
  return &cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

ObjectList Grid::cellObjects(int col, int row) const {
  const ObjectList *p_list = listAt(col, row);
  return p_list ? *p_list : ObjectList();
}

int Grid::startUp() {
  LogManager &log_manager = LogManager::getInstance();
  if (allocated) {
    log_manager.writeLog("Grid::startUp(): Warning! Grid allocated. Not proceeding.");
    return -1;
  }
  // The cell size is read here rather than when the world manager is built, so that
  // it follows the configuration loaded by this start of the engine. A size below one
  // cell would divide by zero: it falls back to the default.
  const Config &config = Config::getInstance();
  cell_width = config.getGridWidth() >= 1 ? config.getGridWidth() : DEFAULT_CELL_WIDTH;
  cell_height = config.getGridHeight() >= 1 ? config.getGridHeight() : DEFAULT_CELL_HEIGHT;

  // The boundary is sampled once; a later change to it does not resize the grid until the next
  // shut-down and start.
  const Box boundary = WorldManager::getInstance().getBoundary();
  num_columns = cellCount(boundary.getHorizontal(), static_cast<float>(cell_width));
  num_rows = cellCount(boundary.getVertical(), static_cast<float>(cell_height));
  log_manager.writeLog(5, "Grid::startUp(): m_num_cols %d, m_num_rows %d", num_columns, num_rows);

  try {
    cells.resize(static_cast<std::size_t>(num_rows));
  } catch (const std::exception &) {
    log_manager.writeLog("Grid::startUp(): Error! Unable to allocate %d grid rows.", num_rows);
    cells.clear();
    // The counts go back to zero with the cells, so that they never describe rows or columns that
    // do not exist.
    num_columns = num_rows = 0;
    return -1;
  }
  try {
    for (std::vector<ObjectList> &row : cells) row.resize(static_cast<std::size_t>(num_columns));
  } catch (const std::exception &) {
    log_manager.writeLog("Grid::startUp(): Error! Unable to allocate columns.");
    cells.clear();
    cells.shrink_to_fit();
    num_columns = num_rows = 0;
    return -1;
  }
  // Set only after both allocation stages succeed, since the other methods index `cells` on the
  // strength of this flag.
  allocated = true;
  out_of_bounds.clear();
  return 0;
}

void Grid::shutDown() {
  if (allocated) {
    // Swapping with an empty temporary releases the memory, whereas `clear` would keep the outer
    // vector's capacity.
    std::vector<std::vector<ObjectList>>().swap(cells);
    allocated = false;
  }
  out_of_bounds.clear();
}

int Grid::insertObject(Object *p_o) {
  LogManager &log_manager = LogManager::getInstance();
  if (!allocated) {
    log_manager.writeLog("Grid::insertObject(): Error! grid is NULL");
    return -1;
  }
  if (!p_o) {
    log_manager.writeLog("Grid::insertObject(): Error! Object is NULL");
    return -1;
  }
  const Range r = rangeOf(p_o, p_o->getPosition());
  if (r.out) out_of_bounds.insert(p_o);
  // The block is clamped and the grid is allocated, so `listAt` cannot return null in this loop.
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) listAt(col, row)->insert(p_o);
  return 0;
}

int Grid::removeObject(Object *p_o) {
  LogManager &log_manager = LogManager::getInstance();
  if (!allocated) {
    log_manager.writeLog("Grid::removeObject(): Error! grid is NULL");
    return -1;
  }
  if (!p_o) {
    log_manager.writeLog("Grid::removeObject(): Error! Object is NULL");
    return -1;
  }
  // Such an object counts as not filed, so there is nothing to remove and the call succeeds. A
  // caller that is switching the object off must therefore call this while the flags still hold
  // their old values.
  if (!p_o->isSolid() || !p_o->isActive()) return 0;
  // The cells are found from the present box and position, which must be the ones the object was
  // filed under.
  const Range r = rangeOf(p_o, p_o->getPosition());
  if (r.out) out_of_bounds.remove(p_o);
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) listAt(col, row)->remove(p_o);
  return 0;
}

int Grid::updatePosition(Object *p_o, Vector where) {
  LogManager &log_manager = LogManager::getInstance();
  if (!allocated) {
    log_manager.writeLog("Grid::updatePosition(): Error! grid is NULL");
    return -1;
  }
  if (!p_o) {
    log_manager.writeLog("Grid::updatePosition(): Error! Object is NULL");
    return -1;
  }
  const Range old_range = rangeOf(p_o, p_o->getPosition());
  const Range new_range = rangeOf(p_o, where);
  // Keys only in the old set leave, in key order; then keys only in the new set join.
  auto apply = [&](const Range &from, const Range &other, bool insert) {
    auto one = [&](int col, int row) {
      // Cells in both blocks are left alone. Moving from columns 0..1 to 1..2 in one row removes
      // the object from column 0 and adds it to column 2, while its place in column 1's list, and
      // so in query order, is kept.
      if (other.contains(col, row)) return;
      ObjectList *p_list = listAt(col, row);
      if (!p_list) {
        if (insert)
          log_manager.writeLog("Error! insert Cell x,y out of bounds [%d, %d].", col, row);
        else
          log_manager.writeLog("Error! remove Cell x,y out of bounds (%d, %d).", col, row);
      } else if (insert) {
        p_list->insert(p_o);
      } else {
        p_list->remove(p_o);
      }
    };
    if (from.out) one(-1, -1);
    for (int row = from.r0; row <= from.r1; row++)
      for (int col = from.c0; col <= from.c1; col++) one(col, row);
  };
  apply(old_range, new_range, false);
  apply(new_range, old_range, true);
  return 0;
}

void Grid::drop(Object *p_o) {
  // Repeats until the list reports failure, so duplicate entries go too. Scanning every list makes
  // this slower than `removeObject`, but it does not depend on where the object was filed.
  while (out_of_bounds.remove(p_o) == 0) {
  }
  for (std::vector<ObjectList> &row : cells)
    for (ObjectList &cell : row)
      while (cell.remove(p_o) == 0) {
      }
}

ObjectList Grid::getCollisions(const Object *p_o, Vector where) const {
  ObjectList collisions;
  LogManager &log_manager = LogManager::getInstance();
  if (!allocated) {
    log_manager.writeLog("Grid::getCollisions(): Error! grid is NULL");
    return collisions;
  }
  if (!p_o) {
    log_manager.writeLog("Grid::getCollisions(): Error! Object is NULL");
    return collisions;
  }
  // Only the queried object is placed at `where`; the others are tested at their current
  // positions.
  const Box moved = getWorldBox(p_o, where);
  const Range r = rangeOf(p_o, where);
  // Each intersecting object is kept at its first appearance; an object lying in several
  // of the cells appears again later and is then already among the kept ones.
  auto gather = [&](const ObjectList &list) {
    const int n = list.getCount();
    for (int i = 0; i < n; i++) {
      Object *p_c = list[i];
      if (p_c == p_o) continue;
      // Sharing a cell only makes an object a candidate, as two small boxes can lie in one cell
      // without meeting.
      if (!boxIntersectsBox(getWorldBox(p_c), moved)) continue;
      bool seen = false;
      for (int j = 0; j < collisions.getCount() && !seen; j++) seen = collisions[j] == p_c;
      if (!seen) collisions.insert(p_c);
    }
  };
  if (r.out) gather(out_of_bounds);
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) gather(*listAt(col, row));
  return collisions;
}

}  // namespace kx
