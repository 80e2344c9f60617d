/*
 * Holds a level as two parallel arrays, flag bytes and step costs, and fills them from characters
 * or from the world's objects. `fromFrame` and `fromText` check the size, build a local map by
 * looking characters up in a `GridLegend`, and hand it over only once complete. `fromWorld` starts
 * with open floor and turns the cells under blocking objects into walls. The setters ignore
 * coordinates outside the map, and `setCost` also keeps the cost bounds.
 */
#include "grid/GridMap.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/LogManager.h"
#include "core/ObjectList.h"
#include "core/Utf8.h"
#include "graphics/Frame.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

bool sizeAccepted(long long width, long long height) {
  // The sides are tested before the 64-bit product, so it cannot overflow; 4096 x 1024 just fits,
  // 4096 x 1025 does not.
  return width >= 0 && height >= 0 && width <= GridMap::MAX_SIDE && height <= GridMap::MAX_SIDE &&
         width * height <= GridMap::MAX_CELLS;
}

// The first cell and the number of cells that a box edge from `low` over `extent` covers,
// matching the cells a frame of that size is drawn into.
void coveredCells(float low, float extent, long long &first, long long &count) {
  // A box of width 3 centred on 5 has its low edge at 3.5, which gives first cell 4 and count 3:
  // cells 4 to 6. Even an extent of 0 covers one cell.
  first = static_cast<long long>(std::floor(static_cast<double>(low) + 1.0));
  count = std::max(1LL, static_cast<long long>(std::lround(static_cast<double>(extent))));
}

}  // namespace

GridLegend::GridLegend(GridCell fallback) : fallback_cell(fallback) {
  cells.fill(fallback);
}

void GridLegend::set(char c, GridCell cell) {
  // `char` may be signed, so without the cast a byte above 127 could index outside the table.
  cells[static_cast<unsigned char>(c)] = cell;
}

void GridLegend::set(char32_t c, GridCell cell) {
  if (c < cells.size())
    cells[c] = cell;
  else
    others[c] = cell;
}

const GridCell &GridLegend::get(char32_t c) const {
  if (c < cells.size()) return cells[c];
  const auto found = others.find(c);
  return found == others.end() ? fallback_cell : found->second;
}

GridLegend GridLegend::standard() {
  // '#' needs no entry, since the default fallback is already a wall.
  GridLegend legend;
  legend.set('.', GridCell{true, true, 1.0f});
  legend.set('+', GridCell{false, true, 1.0f});
  legend.set('~', GridCell{true, true, 2.0f});
  return legend;
}

GridMap::GridMap(int new_width, int new_height) {
  if (!sizeAccepted(new_width, new_height)) return;
  width = new_width;
  height = new_height;
  flags.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  costs.assign(flags.size(), 1.0f);
}

GridCell GridMap::getCell(int x, int y) const {
  return GridCell{isTransparent(x, y), isWalkable(x, y), getCost(x, y)};
}

void GridMap::setTransparent(int x, int y, bool transparent) {
  if (!inside(x, y)) return;
  std::uint8_t &f = flags[static_cast<std::size_t>(index(x, y))];
  f = static_cast<std::uint8_t>(transparent ? (f | 1) : (f & ~1));
}

void GridMap::setWalkable(int x, int y, bool walkable) {
  if (!inside(x, y)) return;
  std::uint8_t &f = flags[static_cast<std::size_t>(index(x, y))];
  f = static_cast<std::uint8_t>(walkable ? (f | 2) : (f & ~2));
}

void GridMap::setProperties(int x, int y, bool transparent, bool walkable) {
  if (!inside(x, y)) return;
  flags[static_cast<std::size_t>(index(x, y))] =
      static_cast<std::uint8_t>((transparent ? 1 : 0) | (walkable ? 2 : 0));
}

void GridMap::setCost(int x, int y, float cost) {
  // Written as `!(cost > 0.0f)` so that NaN is refused too.
  if (!inside(x, y) || !(cost > 0.0f) || !std::isfinite(cost)) return;
  costs[static_cast<std::size_t>(index(x, y))] = cost;
  // The bounds only widen: after 0.5 and then 2 on the same cell they are 0.5 and 2, enclosing
  // every cost but not always tightly. Likewise `unit_costs` stays false when a cost returns to 1.
  minimum_cost = std::min(minimum_cost, cost);
  maximum_cost = std::max(maximum_cost, cost);
  if (cost != 1.0f) unit_costs = false;
}

void GridMap::setCell(int x, int y, const GridCell &cell) {
  // When `setCost` refuses the cost, the flags still change and the cell keeps its old cost.
  setProperties(x, y, cell.transparent, cell.walkable);
  setCost(x, y, cell.cost);
}

void GridMap::fill(const GridCell &cell) {
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) setCell(x, y, cell);
}

int GridMap::fromFrame(const Frame &frame, const GridLegend &legend, GridMap *p_map) {
  const int w = frame.getWidth(), h = frame.getHeight();
  if (!sizeAccepted(w, h)) {
    LogManager::getInstance().writeLog("GridMap::fromFrame(): Error! A frame of %d x %d cells.", w,
                                       h);
    return -1;
  }
  const std::u32string characters = frame.getCells();
  const std::size_t needed = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // The loops below read one character for each cell, so a shorter string would be read past its
  // end.
  if (characters.size() != needed) {
    LogManager::getInstance().writeLog(
        "GridMap::fromFrame(): Error! %zu characters for a frame of %d x %d cells.",
        characters.size(), w, h);
    return -1;
  }
  GridMap map(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      map.setCell(x, y, legend.get(characters[static_cast<std::size_t>(map.index(x, y))]));
  if (p_map) *p_map = std::move(map);
  return 0;
}

int GridMap::fromText(const std::string &text, const GridLegend &legend, GridMap *p_map) {
  // Rows of code points: a character beyond ASCII is one cell.
  std::vector<std::u32string> rows;
  std::size_t at = 0;
  // "a\n" gives one row, as the loop stops once `at` reaches the end; "a\n\nb" gives three, the
  // middle one empty. Empty text gives a 0 by 0 map and succeeds.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    // `stop > at` keeps an empty row from looking at the character before it.
    if (stop > at && text[stop - 1] == '\r') stop--;
    rows.push_back(decodeUtf8(std::string_view(text).substr(at, stop - at)));
    at = end + 1;
  }
  std::size_t longest = 0;
  for (const std::u32string &row : rows) longest = std::max(longest, row.size());
  if (!sizeAccepted(static_cast<long long>(longest), static_cast<long long>(rows.size()))) {
    LogManager::getInstance().writeLog(
        "GridMap::fromText(): Error! A map of %zu x %zu cells is too large.", longest, rows.size());
    return -1;
  }
  GridMap map(static_cast<int>(longest), static_cast<int>(rows.size()));
  // The NUL character gives the fallback unless the legend has been given a cell for it.
  const GridCell fallback = legend.get('\0');
  for (int y = 0; y < map.height; y++) {
    const std::u32string &row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < map.width; x++)
      map.setCell(x, y,
                  static_cast<std::size_t>(x) < row.size()
                      ? legend.get(row[static_cast<std::size_t>(x)])
                      : fallback);
  }
  if (p_map) *p_map = std::move(map);
  return 0;
}

GridMap GridMap::fromWorld(const Box &area, bool soft_blocks) {
  long long first_x = 0, first_y = 0, w = 0, h = 0;
  // Taking off half a cell makes a corner at 0 start at cell 0: floor(-0.5 + 1) = 0.
  coveredCells(area.getCorner().getX() - 0.5f, area.getHorizontal(), first_x, w);
  coveredCells(area.getCorner().getY() - 0.5f, area.getVertical(), first_y, h);
  if (!sizeAccepted(w, h)) return GridMap();
  GridMap map(static_cast<int>(w), static_cast<int>(h));
  map.fill(GridCell{true, true, 1.0f});
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  for (int i = 0; i < objects.getCount(); i++) {
    const Object *p_o = objects[i];
    const Solidness solid = p_o->getSolidness();
    if (solid == SPECTRAL || (solid == SOFT && !soft_blocks)) continue;
    const Box box = p_o->getBox();
    long long bx = 0, by = 0, bw = 0, bh = 0;
    coveredCells(p_o->getPosition().getX() + box.getCorner().getX(), box.getHorizontal(), bx, bw);
    coveredCells(p_o->getPosition().getY() + box.getCorner().getY(), box.getVertical(), by, bh);
    // Shifts to map cells and clips: with `first_x` 10 and `w` 5, an object on world cells 8 to 11
    // gives x0 = 0 and x1 = 2, so columns 0 and 1. An object wholly outside gives an empty range.
    const long long x0 = std::max(bx - first_x, 0LL), x1 = std::min(bx + bw - first_x, w);
    const long long y0 = std::max(by - first_y, 0LL), y1 = std::min(by + bh - first_y, h);
    for (long long y = y0; y < y1; y++)
      for (long long x = x0; x < x1; x++) map.setWall(static_cast<int>(x), static_cast<int>(y));
  }
  return map;
}

std::string GridMap::toText() const {
  std::string text;
  text.reserve((static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const bool see = isTransparent(x, y), walk = isWalkable(x, y);
      // Costs are not written, and the standard legend reads ' ' as a wall, so reading this text
      // back can give a different map.
      text += see ? (walk ? '.' : ' ') : (walk ? '+' : '#');
    }
    text += '\n';
  }
  return text;
}

}  // namespace kx
