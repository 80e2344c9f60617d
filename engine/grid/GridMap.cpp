/*
 * Stores a grid as two parallel arrays, flag bits and step costs, and converts it from and to
 * text. A GridLegend turns characters into cells: codes below 256 come from a table, higher ones
 * from a map with a fallback. fromText splits and decodes the lines, checks the size, then fills a
 * local map through setCell. Cell writes end in setProperties or the single setters, which ignore
 * positions off the map.
 */
#include "grid/GridMap.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/LogManager.h"
#include "core/Utf8.h"
#include "grid/internal/GridMapArea.h"

namespace kx {

GridLegend::GridLegend(GridCell fallback) : fallback_cell(fallback) {
  cells.fill(fallback);
}

void GridLegend::set(char c, GridCell cell) {
  // Where char is signed, a character above 127 is negative; the cast turns it into a table index
  // from 128 to 255.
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

// '#' needs no entry, since the default fallback is already a wall.
GridLegend GridLegend::standard() {
  GridLegend legend;
  legend.set('.', GridCell{true, true, 1.0f});
  legend.set('+', GridCell{false, true, 1.0f});
  legend.set('~', GridCell{true, true, 2.0f});
  return legend;
}

GridMap::GridMap(int new_width, int new_height) {
  if (!gridmap::sizeAccepted(new_width, new_height)) return;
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
  // Written as !(cost > 0) so that NaN is refused too.
  if (!inside(x, y) || !(cost > 0.0f) || !std::isfinite(cost)) return;
  costs[static_cast<std::size_t>(index(x, y))] = cost;
  // These bounds only widen: a cell set to 0.5 and then back to 1 leaves the minimum at 0.5 and
  // unit_costs false. The minimum thus stays a valid lower bound for path estimates, though
  // perhaps not a tight one.
  minimum_cost = std::min(minimum_cost, cost);
  maximum_cost = std::max(maximum_cost, cost);
  if (cost != 1.0f) unit_costs = false;
}

// The flags change even when setCost refuses the cost; the cell then keeps its old one.
void GridMap::setCell(int x, int y, const GridCell &cell) {
  setProperties(x, y, cell.transparent, cell.walkable);
  setCost(x, y, cell.cost);
}

void GridMap::fill(const GridCell &cell) {
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) setCell(x, y, cell);
}

int GridMap::fromText(const std::string &text, const GridLegend &legend, GridMap *p_map) {
  // Rows of code points: a character beyond ASCII is one cell.
  std::vector<std::u32string> rows;
  std::size_t at = 0;
  // "ab\r\nc" gives the rows "ab" and "c", so a 2 by 2 map whose cell (1, 1) is filled in. A final
  // newline puts at on the text's size and adds no row, but an empty line in between does.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    // stop > at keeps an empty line from looking at a character before its own start.
    if (stop > at && text[stop - 1] == '\r') stop--;
    rows.push_back(decodeUtf8(std::string_view(text).substr(at, stop - at)));
    at = end + 1;
  }
  std::size_t longest = 0;
  for (const std::u32string &row : rows) longest = std::max(longest, row.size());
  // Checked in long long before the sizes are narrowed to int below.
  if (!gridmap::sizeAccepted(static_cast<long long>(longest),
                             static_cast<long long>(rows.size()))) {
    LogManager::getInstance().writeLog(
        "GridMap::fromText(): Error! A map of %zu x %zu cells is too large.", longest, rows.size());
    return -1;
  }
  GridMap map(static_cast<int>(longest), static_cast<int>(rows.size()));
  // Character 0 gives the legend's fallback unless the legend was given a cell of its own for it.
  const GridCell fallback = legend.get('\0');
  for (int y = 0; y < map.height; y++) {
    const std::u32string &row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < map.width; x++)
      map.setCell(x, y,
                  static_cast<std::size_t>(x) < row.size()
                      ? legend.get(row[static_cast<std::size_t>(x)])
                      : fallback);
  }
  // Assigned last, so a refused text leaves the caller's map as it was; with a null p_map the text
  // is merely checked.
  if (p_map) *p_map = std::move(map);
  return 0;
}

// Costs are not written: shallow water of cost 2 comes out as '.', and the standard legend reads
// it back at cost 1.
std::string GridMap::toText() const {
  std::string text;
  text.reserve((static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const bool see = isTransparent(x, y), walk = isWalkable(x, y);
      text += see ? (walk ? '.' : ' ') : (walk ? '+' : '#');
    }
    text += '\n';
  }
  return text;
}

}  // namespace kx
