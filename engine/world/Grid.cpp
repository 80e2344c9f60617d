#include "world/Grid.h"

#include <algorithm>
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
  const float q = v / size;
  if (!(q >= -1.0f)) return -1;  // also catches NaN
  // Within [-1, 2^24) the floor is the truncation, one less for a negative fraction;
  // beyond that the library's floor decides.
  if (q < 16777216.0f) {
    int i = static_cast<int>(q);
    if (static_cast<float>(i) > q) i--;
    return i > limit ? limit : i;
  }
  const float f = std::floor(q);
  if (f > static_cast<float>(limit)) return limit;
  return static_cast<int>(f);
}

// The object's box placed at a position, as getWorldBox places it.
inline Box placed(const Object *p_o, Vector where) {
  Box box = p_o->getBox();
  box.setCorner(box.getCorner() + where);
  return box;
}

// Appends to a cell, growing it by half rather than doubling it: a cell holds a handful
// of entries, and doubling would leave a third of the grid's memory unused.
template <class T>
void append(std::vector<T> &cell, const T &entry) {
  if (cell.size() == cell.capacity()) cell.reserve(cell.size() + cell.size() / 2 + 1);
  cell.push_back(entry);
}

// Entries keep their boxes in 1/QUANTUM of a world cell: a power of two, so scaling is exact.
const float QUANTUM = 32;
const std::int16_t LOWEST = INT16_MIN;
const std::int16_t HIGHEST = INT16_MAX;

// A coordinate in 1/QUANTUM of a cell, rounded down (lower) or up (upper) and clamped to
// 16 bits; no number gives the widest value. Both are monotonic, so u <= v gives
// lower(u) <= upper(v) whatever the clamping.
std::int16_t lower(float v) {
  const float q = v * QUANTUM;
  if (!(q > -32768.0f)) return LOWEST;  // also NaN
  if (q >= 32767.0f) return HIGHEST;
  return static_cast<std::int16_t>(std::floor(q));
}
std::int16_t upper(float v) {
  const float q = v * QUANTUM;
  if (!(q < 32767.0f)) return HIGHEST;  // also NaN
  if (q <= -32768.0f) return LOWEST;
  return static_cast<std::int16_t>(std::ceil(q));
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

Grid::Range Grid::rangeOf(const Object *p_o, Vector where) const {
  return rangeOfBox(placed(p_o, where));
}

Grid::Range Grid::rangeOfBox(const Box &box) const {
  const Vector c = box.getCorner();
  const float cw = static_cast<float>(cell_width);
  const float ch = static_cast<float>(cell_height);
  Range r;
  r.c0 = cellIndex(c.getX(), cw, num_columns);
  r.r0 = cellIndex(c.getY(), ch, num_rows);
  r.c1 = cellIndex(c.getX() + box.getHorizontal(), cw, num_columns);
  r.r1 = cellIndex(c.getY() + box.getVertical(), ch, num_rows);
  r.out = r.r0 < 0 || r.c0 < 0 || r.r1 >= num_rows || r.c1 >= num_columns;
  if (r.r0 < 0) r.r0 = 0;
  if (r.c0 < 0) r.c0 = 0;
  if (r.r1 > num_rows - 1) r.r1 = num_rows - 1;
  if (r.c1 > num_columns - 1) r.c1 = num_columns - 1;
  return r;
}

Grid::Range Grid::cachedRangeOf(const Object *p_o, Vector where) const {
  const Box box = p_o->getBox();
  if (cached.p_o == p_o && cached.where == where && cached.box == box) return cached.range;
  cached.p_o = p_o;
  cached.where = where;
  cached.box = box;
  cached.range = rangeOf(p_o, where);
  return cached.range;
}

Vector Grid::cellCorner(int col, int row) const {
  if (col < 0 || row < 0) return Vector(0, 0);
  return Vector(static_cast<float>(col) * static_cast<float>(cell_width),
                static_cast<float>(row) * static_cast<float>(cell_height));
}

Grid::Entry Grid::entryOf(Object *p_o, Vector where, int col, int row) const {
  const Box box = placed(p_o, where);
  const Vector origin = cellCorner(col, row);
  const float x = box.getCorner().getX(), y = box.getCorner().getY();
  const float w = box.getHorizontal(), h = box.getVertical();
  // A box of negative (or no number for an) extent is kept as wide as can be on that
  // side, for the exact test to decide (the grid files such a box in its out-of-bounds
  // list only).
  Entry e{p_o, LOWEST, LOWEST, HIGHEST, HIGHEST};
  if (w >= 0) {
    e.x0 = lower(x - origin.getX());
    e.x1 = upper(x + w - origin.getX());
  }
  if (h >= 0) {
    e.y0 = lower(y - origin.getY());
    e.y1 = upper(y + h - origin.getY());
  }
  return e;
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

Grid::Cell *Grid::listAt(int col, int row) {
  return const_cast<Cell *>(static_cast<const Grid *>(this)->listAt(col, row));
}

const Grid::Cell *Grid::listAt(int col, int row) const {
  if (col == -1 && row == -1) return &out_of_bounds;
  if (!allocated || col < 0 || row < 0 || col >= num_columns || row >= num_rows) return nullptr;
  return &cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(num_columns) +
                static_cast<std::size_t>(col)];
}

void Grid::gather(const Box &area, std::vector<Object *> &out) const {
  if (!allocated) return;
  for (const Entry &e : out_of_bounds) out.push_back(e.p_o);
  const Range r = rangeOfBox(area);
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++)
      for (const Entry &e : *listAt(col, row)) out.push_back(e.p_o);
}

ObjectList Grid::cellObjects(int col, int row) const {
  ObjectList list;
  const Cell *p_cell = listAt(col, row);
  if (p_cell)
    for (const Entry &e : *p_cell) list.insert(e.p_o);
  return list;
}

bool Grid::eraseEntry(Cell &cell, const Object *p_o) {
  for (auto it = cell.begin(); it != cell.end(); ++it)
    if (it->p_o == p_o) {
      cell.erase(it);
      return true;
    }
  return false;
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

  const Box boundary = WorldManager::getInstance().getBoundary();
  num_columns = cellCount(boundary.getHorizontal(), static_cast<float>(cell_width));
  num_rows = cellCount(boundary.getVertical(), static_cast<float>(cell_height));
  log_manager.writeLog(5, "Grid::startUp(): m_num_cols %d, m_num_rows %d", num_columns, num_rows);

  // Rows are one block of cells, row after row.
  const std::size_t total =
      static_cast<std::size_t>(num_rows) * static_cast<std::size_t>(num_columns);
  if (num_columns > 0 &&
      total / static_cast<std::size_t>(num_columns) != static_cast<std::size_t>(num_rows)) {
    log_manager.writeLog("Grid::startUp(): Error! Unable to allocate %d grid rows.", num_rows);
    num_columns = num_rows = 0;
    return -1;
  }
  try {
    cells.resize(total);
  } catch (const std::exception &) {
    log_manager.writeLog("Grid::startUp(): Error! Unable to allocate columns.");
    cells.clear();
    cells.shrink_to_fit();
    num_columns = num_rows = 0;
    return -1;
  }
  allocated = true;
  out_of_bounds.clear();
  cached = Cached();
  return 0;
}

void Grid::shutDown() {
  if (allocated) {
    std::vector<Cell>().swap(cells);
    allocated = false;
  }
  out_of_bounds.clear();
  cached = Cached();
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
  const Vector at = p_o->getPosition();
  const Range r = rangeOf(p_o, at);
  if (r.out) append(out_of_bounds, entryOf(p_o, at, -1, -1));
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) append(*listAt(col, row), entryOf(p_o, at, col, row));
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
  if (!p_o->isSolid() || !p_o->isActive()) return 0;
  const Range r = rangeOf(p_o, p_o->getPosition());
  if (r.out) eraseEntry(out_of_bounds, p_o);
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) eraseEntry(*listAt(col, row), p_o);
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
  const Range new_range = cachedRangeOf(p_o, where);
  // Keys only in the old set leave, in key order; then keys only in the new set join.
  // In the keys of both the object keeps its place and its box follows it.
  auto apply = [&](const Range &from, const Range &other, bool insert) {
    auto one = [&](int col, int row) {
      Cell *p_cell = listAt(col, row);
      if (other.contains(col, row)) {
        if (insert || !p_cell) return;
        for (Entry &e : *p_cell)
          if (e.p_o == p_o) {
            e = entryOf(p_o, where, col, row);
            break;
          }
        return;
      }
      if (!p_cell) {
        if (insert)
          log_manager.writeLog("Error! insert Cell x,y out of bounds [%d, %d].", col, row);
        else
          log_manager.writeLog("Error! remove Cell x,y out of bounds (%d, %d).", col, row);
      } else if (insert) {
        append(*p_cell, entryOf(p_o, where, col, row));
      } else {
        eraseEntry(*p_cell, p_o);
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
  auto all = [p_o](Cell &cell) {
    while (eraseEntry(cell, p_o)) {
    }
  };
  all(out_of_bounds);
  for (Cell &cell : cells) all(cell);
  if (cached.p_o == p_o) cached = Cached();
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
  std::vector<Object *> found;
  collide(p_o, where, found);
  for (Object *p_c : found) collisions.insert(p_c);
  return collisions;
}

void Grid::collide(const Object *p_o, Vector where, std::vector<Object *> &out) const {
  if (!allocated) {
    LogManager::getInstance().writeLog("Grid::getCollisions(): Error! grid is NULL");
    return;
  }
  if (!p_o) {
    LogManager::getInstance().writeLog("Grid::getCollisions(): Error! Object is NULL");
    return;
  }
  const std::size_t start = out.size();
  const Box moved = placed(p_o, where);
  const float ax = moved.getCorner().getX(), ay = moved.getCorner().getY();
  const float aw = moved.getHorizontal(), ah = moved.getVertical();
  const Range r = cachedRangeOf(p_o, where);
  // An object lying in several of the cells appears in each: it is kept at its first
  // appearance.
  auto gather = [&](const Cell &cell, int col, int row) {
    // The moving box in the cell's units, rounded outwards; a box of negative (or no
    // number for an) extent is let through on that side, for the exact test to decide.
    const Vector origin = cellCorner(col, row);
    const std::int16_t qx0 = aw >= 0 ? lower(ax - origin.getX()) : LOWEST;
    const std::int16_t qx1 = aw >= 0 ? upper(ax + aw - origin.getX()) : HIGHEST;
    const std::int16_t qy0 = ah >= 0 ? lower(ay - origin.getY()) : LOWEST;
    const std::int16_t qy1 = ah >= 0 ? upper(ay + ah - origin.getY()) : HIGHEST;
    for (const Entry &e : cell) {
      // The kept boxes first, every comparison made (few boxes meet: one branch on the
      // result predicts well); then the inclusive test of boxIntersectsBox on the
      // object's own box.
      if (!((e.x0 <= qx1) & (qx0 <= e.x1) & (e.y0 <= qy1) & (qy0 <= e.y1)) || e.p_o == p_o)
        continue;
      const Box other = placed(e.p_o, e.p_o->getPosition());
      const float ex = other.getCorner().getX(), ey = other.getCorner().getY();
      const float ew = other.getHorizontal(), eh = other.getVertical();
      const bool x_overlap = (ex <= ax && ax <= ex + ew) || (ax <= ex && ex <= ax + aw);
      const bool y_overlap = (ey <= ay && ay <= ey + eh) || (ay <= ey && ey <= ay + ah);
      if (!(x_overlap && y_overlap)) continue;
      if (std::find(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), e.p_o) !=
          out.end())
        continue;
      out.push_back(e.p_o);
    }
  };
  if (r.out) gather(out_of_bounds, -1, -1);
  for (int row = r.r0; row <= r.r1; row++)
    for (int col = r.c0; col <= r.c1; col++) gather(*listAt(col, row), col, row);
}

}  // namespace kx
