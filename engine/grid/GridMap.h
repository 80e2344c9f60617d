#pragma once
/// \file
/// GridMap: the cells of a dungeon level, what light and walkers can cross, and what a
/// step costs; built by hand, from a sprite frame or text, or from the world's objects.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Box.h"
#include "core/CharacterCode.h"
#include "grid/GridPoint.h"

namespace kx {

class Frame;

/// What one cell is like.
struct GridCell {
  bool transparent = false;  ///< lets light (and sight) through
  bool walkable = false;     ///< can be walked onto
  float cost = 1.0f;         ///< the cost of a step onto the cell, above 0
};

/// Which neighbours a step reaches: the 4 beside a cell, or the 8 around it.
enum Connectivity { FOUR = 4, EIGHT = 8 };

/// The table from characters to cells that `GridMap::fromFrame` and `fromText` read:
/// every character the game does not name is the fallback cell (a wall by default).
class GridLegend {
 public:
  /// Every character gives `fallback`.
  explicit GridLegend(GridCell fallback = GridCell());
  /// The character `c` gives `cell`.
  void set(char c, GridCell cell);
  /// The character `c`, a code point beyond ASCII as well, gives `cell`.
  void set(char32_t c, GridCell cell);
  /// The cell for `c`.
  const GridCell &get(char c) const { return cells[static_cast<unsigned char>(c)]; }
  /// The cell for the code point `c`.
  const GridCell &get(char32_t c) const;
  /// The character given as an integer character code (CharacterCode.h) gives `cell`:
  /// from -128 to 127 as `set(char)` with the `char` of that value (`'0' + n`), from 128
  /// on as `set(char32_t)` with that code point. A code that names no character (below
  /// -128, above 0xFFFFFFFF) changes nothing.
  template <typename Code, std::enable_if_t<IsCharacterCode<Code>::value, int> = 0>
  void set(Code c, GridCell cell) {
    switch (readCharacterCode(c)) {
      case CodeReading::AS_CHAR:
        set(static_cast<char>(c), cell);
        break;
      case CodeReading::AS_CODE_POINT:
        set(static_cast<char32_t>(c), cell);
        break;
      case CodeReading::NO_CHARACTER:
        break;
    }
  }
  /// The cell for an integer character code, read as `set` reads it; the fallback cell
  /// for a code that names no character.
  template <typename Code, std::enable_if_t<IsCharacterCode<Code>::value, int> = 0>
  const GridCell &get(Code c) const {
    switch (readCharacterCode(c)) {
      case CodeReading::AS_CHAR:
        return get(static_cast<char>(c));
      case CodeReading::AS_CODE_POINT:
        return get(static_cast<char32_t>(c));
      case CodeReading::NO_CHARACTER:
        break;
    }
    return fallback_cell;
  }
  /// '#' a wall, '.' floor, '+' a closed door (walkable, opaque), '~' shallow water
  /// (cost 2), everything else a wall.
  static GridLegend standard();

 private:
  GridCell fallback_cell;
  std::array<GridCell, 256> cells;
  /// Code points beyond the table, set one by one.
  std::map<char32_t, GridCell> others;
};

/// A rectangle of cells, each transparent or not, walkable or not, with a move cost.
///
/// Cells start as walls (neither transparent nor walkable) with cost 1. Reads outside
/// the map answer "wall"; writes outside it are ignored.
class GridMap {
 public:
  /// The largest width or height accepted.
  static const int MAX_SIDE = 4096;
  /// The largest number of cells accepted.
  static const int MAX_CELLS = 1 << 22;

  /// An empty map, 0 by 0.
  GridMap() = default;
  /// A map of walls; a size below 0, a side above MAX_SIDE or more than MAX_CELLS cells
  /// gives the empty map.
  GridMap(int width, int height);

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  /// True when (x, y) is a cell of the map.
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool inside(GridPoint p) const { return inside(p.x, p.y); }

  bool isTransparent(int x, int y) const { return inside(x, y) && (flags[at(x, y)] & 1) != 0; }
  bool isWalkable(int x, int y) const { return inside(x, y) && (flags[at(x, y)] & 2) != 0; }
  bool isWalkable(GridPoint p) const { return isWalkable(p.x, p.y); }
  /// The cost of a step onto the cell (1 unless set).
  float getCost(int x, int y) const { return inside(x, y) ? costs[at(x, y)] : 1.0f; }
  /// The cell as a whole.
  GridCell getCell(int x, int y) const;

  void setTransparent(int x, int y, bool transparent);
  void setWalkable(int x, int y, bool walkable);
  /// Both flags at once.
  void setProperties(int x, int y, bool transparent, bool walkable);
  /// A cost above 0 (others are ignored) for stepping onto the cell.
  void setCost(int x, int y, float cost);
  void setCell(int x, int y, const GridCell &cell);
  /// Every cell becomes `cell`.
  void fill(const GridCell &cell);
  /// Open floor: transparent and walkable.
  void setFloor(int x, int y) { setProperties(x, y, true, true); }
  /// A wall: neither.
  void setWall(int x, int y) { setProperties(x, y, false, false); }

  /// The lowest cost set on any cell so far (never above 1): path searches take it as the
  /// price of a step in their estimates.
  float getMinimumCost() const { return minimum_cost; }
  /// The highest cost set on any cell so far (never below 1).
  float getMaximumCost() const { return maximum_cost; }
  /// True while no cell has been given a cost other than 1.
  bool hasUnitCosts() const { return unit_costs; }
  /// The cells' flags in index order, bit 0 transparent and bit 1 walkable, for loops
  /// that visit many cells.
  const std::uint8_t *getFlags() const { return flags.data(); }
  /// The cells' move costs in index order.
  const float *getCosts() const { return costs.data(); }
  /// Cell index y * width + x.
  int index(int x, int y) const { return y * width + x; }
  /// index() as a vector subscript (for a cell inside the map).
  std::size_t at(int x, int y) const { return static_cast<std::size_t>(index(x, y)); }

  /// The map of a frame: its width and height, each character through the legend.
  /// Returns 0, or -1 after a log line when the frame's characters do not fill it or
  /// its size is out of range (the map is then left unchanged). Provided by the graphics
  /// layer (Kestrix::graphics, graphics/GridMapFrame.cpp), which has the frames: a program
  /// that links Kestrix::grid alone cannot call it.
  static int fromFrame(const Frame &frame, const GridLegend &legend, GridMap *p_map);
  /// The map of lines of text (rows separated by "\n", "\r\n" accepted, a last newline
  /// optional): as wide as the longest line, short lines filled with the fallback of the
  /// legend. Returns 0, or -1 after a log line when it is too large.
  static int fromText(const std::string &text, const GridLegend &legend, GridMap *p_map);
  /// The map of the world's cells in `area` (its corner is cell (0, 0), a cell per world
  /// cell): every cell floor, except those covered by the box of an active object that
  /// blocks: HARD objects, and SOFT ones too when `soft_blocks`. SPECTRAL objects never
  /// block. Returns the empty map when the area is too large. Provided by the world layer
  /// (Kestrix::world, world/GridMapWorld.cpp), which has the objects: a program that links
  /// Kestrix::grid alone cannot call it.
  static GridMap fromWorld(const Box &area, bool soft_blocks = true);

  /// The map as text: '#' walls, '.' floor, '+' walkable but opaque, ' ' transparent but
  /// not walkable; rows end in "\n".
  std::string toText() const;

 private:
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> flags;  // bit 0 transparent, bit 1 walkable
  std::vector<float> costs;
  float minimum_cost = 1.0f;
  float maximum_cost = 1.0f;
  bool unit_costs = true;
};

}  // namespace kx
