// Box-drawing and block characters as rectangles, in eight groups, each at the cell sizes of
// the usual fonts (and, for the first and the arcs, at tiny and large ones):
//   Every code point  the two ranges give rectangles inside the cell; everything else false
//   Thickness         light lines are round(width / 8) thick, heavy twice, double two
//                     light lines a light line apart, on the cell's centre lines
//   Unions            junctions are exactly their arms; blocks exactly their parts
//   Partitions        complementary blocks cover each pixel exactly once
//   Joins             every edge a line leaves by looks like a plain line's edge; whole
//                     boxes drawn over several cells are closed rings
//   Dashes, eighths   dashes are separate runs on the plain line; eighths are nearest
//   Arcs, diagonals   antialiased strokes: known coverages, arcs ending in the straight
//                     lines' edges, mirror images, diagonals reaching the corners, ╳ a union
//   Missing glyphs    the box drawn instead: a hollow ring inside the cell, each pixel once

#include "core/CellArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using kx::CellRect;

struct Size {
  int w;
  int h;
};

std::string hex(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

/// Pixels of several cells, each holding how many rectangles cover it (coverage apart).
struct Canvas {
  int cw;
  int ch;
  int columns;
  int rows;
  std::vector<int> count;
  std::vector<int> coverage;
  int light = 0;  ///< the light line thickness passed to `cellArt` (0: its own)

  Canvas(Size cell, int cols = 1, int rws = 1)
      : cw(cell.w),
        ch(cell.h),
        columns(cols),
        rows(rws),
        count(static_cast<std::size_t>(cell.w * cols * cell.h * rws)),
        coverage(count.size()) {}
  int width() const { return cw * columns; }
  int height() const { return ch * rows; }
  int &at(int x, int y) { return count[static_cast<std::size_t>(y * width() + x)]; }
  int coverageAt(int x, int y) const { return coverage[static_cast<std::size_t>(y * width() + x)]; }
  bool ink(int x, int y) const { return count[static_cast<std::size_t>(y * width() + x)] > 0; }

  /// Draws the character into cell (column, row); fails the test when it draws nothing.
  void put(char32_t cp, int column = 0, int row = 0) {
    std::vector<CellRect> rects;
    ASSERT_TRUE(kx::cellArt(cp, cw, ch, rects, light)) << hex(cp);
    for (const CellRect &r : rects)
      for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
          const int px = column * cw + x, py = row * ch + y;
          at(px, py)++;
          coverage[static_cast<std::size_t>(py * width() + px)] = r.coverage;
        }
  }
  /// Draws rows of characters, a space leaving its cell empty.
  void put(const std::vector<std::u32string> &lines) {
    for (std::size_t r = 0; r < lines.size(); r++)
      for (std::size_t c = 0; c < lines[r].size(); c++)
        if (lines[r][c] != U' ') put(lines[r][c], static_cast<int>(c), static_cast<int>(r));
  }
  std::vector<bool> mask() const {
    std::vector<bool> m;
    for (const int n : count) m.push_back(n > 0);
    return m;
  }
  /// The inked pixels along row y (or column x when `column`), as a string of '#' and '.'.
  std::string line(int at_index, bool column) const {
    std::string s;
    const int n = column ? height() : width();
    for (int i = 0; i < n; i++) s += (column ? ink(at_index, i) : ink(i, at_index)) ? '#' : '.';
    return s;
  }
  /// The number of 4-connected groups of inked pixels.
  int components() const {
    std::vector<bool> seen(count.size());
    int groups = 0;
    for (int start = 0; start < width() * height(); start++) {
      if (seen[static_cast<std::size_t>(start)] || count[static_cast<std::size_t>(start)] == 0)
        continue;
      groups++;
      std::vector<int> todo{start};
      seen[static_cast<std::size_t>(start)] = true;
      while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        const int x = p % width(), y = p / width();
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto &n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= width() || n[1] >= height()) continue;
          const auto q = static_cast<std::size_t>(n[1] * width() + n[0]);
          if (seen[q] || count[q] == 0) continue;
          seen[q] = true;
          todo.push_back(static_cast<int>(q));
        }
      }
    }
    return groups;
  }
};

std::string sizeName(const testing::TestParamInfo<Size> &info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

/// The light line thickness the characters should have at this cell width.
int lightThickness(int w) {
  return std::max(1, static_cast<int>(std::lround(w / 8.0)));
}

/// The run of inked positions along a line string: first index and length; (-1, 0) when
/// empty. Fails when the ink is not one run.
std::pair<int, int> oneRun(const std::string &line) {
  const auto first = line.find('#');
  if (first == std::string::npos) return {-1, 0};
  const auto last = line.rfind('#');
  EXPECT_EQ(line.find('.', first), last + 1 == line.size() ? std::string::npos : last + 1) << line;
  return {static_cast<int>(first), static_cast<int>(last - first + 1)};
}

// ---------------------------------------------------------------------------------------
// Every code point

class EveryCodePoint : public testing::TestWithParam<Size> {};

TEST_P(EveryCodePoint, GivesRectanglesInsideTheCell) {
  const Size cell = GetParam();
  for (char32_t cp = 0x2500; cp <= 0x259F; cp++) {
    SCOPED_TRACE(hex(cp));
    std::vector<CellRect> rects{{9, 9, 9, 9, 9}};
    EXPECT_TRUE(kx::isCellArt(cp));
    ASSERT_TRUE(kx::cellArt(cp, cell.w, cell.h, rects));
    // In a cell of a few pixels an eighth or a quadrant may round to nothing.
    EXPECT_TRUE(!rects.empty() || cell.w < 8 || cell.h < 8);
    for (const CellRect &r : rects) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_GE(r.w, 1);
      EXPECT_GE(r.h, 1);
      EXPECT_LE(r.x + r.w, cell.w);
      EXPECT_LE(r.y + r.h, cell.h);
      EXPECT_GT(r.coverage, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryCodePoint,
                         testing::Values(Size{1, 1}, Size{2, 3}, Size{3, 2}, Size{5, 9},
                                         Size{8, 16}, Size{11, 21}, Size{18, 36}, Size{40, 80},
                                         Size{33, 7}),
                         sizeName);

TEST(CellArt, OtherCodePointsAndEmptyCellsAreNotDrawn) {
  const struct {
    char32_t cp;
    int w;
    int h;
  } cases[] = {
      {U'A', 11, 21},   {0x24FF, 11, 21}, {0x25A0, 11, 21}, {0xFFFD, 11, 21}, {0x10FFFF, 11, 21},
      {0x0000, 11, 21}, {0x2500, 0, 21},  {0x2588, 11, 0},  {0x2588, -3, 21}, {0x2550, 11, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(hex(c.cp) + " in " + std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<CellRect> rects{{0, 0, 1, 1, 255}};
    EXPECT_FALSE(kx::cellArt(c.cp, c.w, c.h, rects));
    EXPECT_TRUE(rects.empty());
  }
}

// ---------------------------------------------------------------------------------------
// Thickness, centre lines, unions, partitions, joins, dashes and eighths, at the cell
// sizes of the usual fonts: an odd and an even one.

class CellArtAt : public testing::TestWithParam<Size> {
 protected:
  Size cell = GetParam();
  Canvas of(char32_t cp) {
    Canvas canvas(cell);
    canvas.put(cp);
    return canvas;
  }
};

INSTANTIATE_TEST_SUITE_P(FontCells, CellArtAt,
                         testing::Values(Size{11, 21}, Size{18, 36}, Size{12, 32}), sizeName);

/// The runs of ink along a line string, as (first, length).
std::vector<std::pair<int, int>> runsOf(const std::string &line) {
  std::vector<std::pair<int, int>> runs;
  for (std::size_t i = 0; i < line.size(); i++) {
    if (line[i] != '#') continue;
    if (i == 0 || line[i - 1] != '#') runs.push_back({static_cast<int>(i), 0});
    runs.back().second++;
  }
  return runs;
}

TEST_P(CellArtAt, LinesHaveTheirThicknessOnTheCellsCentreLines) {
  const int t = lightThickness(cell.w);
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const Canvas light = of(horizontal ? 0x2500 : 0x2502);  // ─ │
    const Canvas heavy = of(horizontal ? 0x2501 : 0x2503);  // ━ ┃
    const Canvas twice = of(horizontal ? 0x2550 : 0x2551);  // ═ ║
    const int across = horizontal ? cell.h : cell.w, along = horizontal ? cell.w : cell.h;
    // The same profile everywhere along the line: it runs the full cell.
    for (const Canvas *c : {&light, &heavy, &twice})
      for (int i = 0; i < along; i++)
        ASSERT_EQ(c->line(i, horizontal), c->line(0, horizontal)) << "at " << i;
    const auto l = runsOf(light.line(0, horizontal));
    const auto h = runsOf(heavy.line(0, horizontal));
    const auto d = runsOf(twice.line(0, horizontal));
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(h.size(), 1u);
    ASSERT_EQ(d.size(), 2u);
    // Light: round(width / 8) thick, centred to half a pixel.
    EXPECT_EQ(l[0].second, t);
    EXPECT_LE(std::abs(l[0].first - (across - l[0].first - t)), 1);
    // Heavy: twice that, over the light line.
    EXPECT_EQ(h[0].second, 2 * t);
    EXPECT_LE(h[0].first, l[0].first);
    EXPECT_GE(h[0].first + h[0].second, l[0].first + t);
    // Double: two light lines, the gap between them just where the light line is.
    EXPECT_EQ(d[0].second, t);
    EXPECT_EQ(d[1].second, t);
    EXPECT_EQ(d[0].first + t, l[0].first);
    EXPECT_EQ(d[1].first, l[0].first + t);
  }
}

TEST_P(CellArtAt, JunctionsAreTheirArmsAndBlocksTheirParts) {
  const struct {
    char32_t cp;
    std::u32string parts;
  } cases[] = {
      {0x253C, U"\u2500\u2502"},        // ┼ = ─ │
      {0x254B, U"\u2501\u2503"},        // ╋ = ━ ┃
      {0x253F, U"\u2501\u2502"},        // ┿ = ━ │
      {0x2542, U"\u2500\u2503"},        // ╂ = ─ ┃
      {0x256A, U"\u2550\u2502"},        // ╪ = ═ │
      {0x256B, U"\u2551\u2500"},        // ╫ = ║ ─
      {0x251C, U"\u2502\u2576"},        // ├ = │ ╶
      {0x2524, U"\u2502\u2574"},        // ┤ = │ ╴
      {0x252C, U"\u2500\u2577"},        // ┬ = ─ ╷
      {0x2534, U"\u2500\u2575"},        // ┴ = ─ ╵
      {0x250C, U"\u2576\u2577"},        // ┌ = ╶ ╷
      {0x2510, U"\u2574\u2577"},        // ┐ = ╴ ╷
      {0x2514, U"\u2576\u2575"},        // └ = ╶ ╵
      {0x2518, U"\u2574\u2575"},        // ┘ = ╴ ╵
      {0x250F, U"\u257A\u257B"},        // ┏ = ╺ ╻
      {0x2523, U"\u2503\u257A"},        // ┣ = ┃ ╺
      {0x2500, U"\u2574\u2576"},        // ─ = ╴ ╶
      {0x2503, U"\u2579\u257B"},        // ┃ = ╹ ╻
      {0x257C, U"\u2574\u257A"},        // ╼ = ╴ ╺
      {0x257F, U"\u2579\u2577"},        // ╿ = ╹ ╷
      {0x2588, U"\u2580\u2584"},        // █ = ▀ ▄
      {0x2599, U"\u2598\u2596\u2597"},  // ▙ = ▘ ▖ ▗
      {0x259B, U"\u2598\u259D\u2596"},  // ▛ = ▘ ▝ ▖
      {0x259C, U"\u2598\u259D\u2597"},  // ▜ = ▘ ▝ ▗
      {0x259F, U"\u259D\u2596\u2597"},  // ▟ = ▝ ▖ ▗
      {0x259A, U"\u2598\u2597"},        // ▚ = ▘ ▗
      {0x259E, U"\u259D\u2596"},        // ▞ = ▝ ▖
      {0x258C, U"\u2598\u2596"},        // ▌ = ▘ ▖
      {0x2590, U"\u259D\u2597"},        // ▐ = ▝ ▗
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(hex(c.cp));
    Canvas parts(cell);
    for (const char32_t part : c.parts) parts.put(part);
    EXPECT_EQ(of(c.cp).mask(), parts.mask());
  }
  // Half lines reach over the centre square where the two lines of their weight cross.
  const std::u32string halves[] = {U"\u2574\u2575\u2576\u2577", U"\u2578\u2579\u257A\u257B"};
  for (int heavy = 0; heavy < 2; heavy++) {
    const Canvas across = of(heavy ? 0x2501 : 0x2500), down = of(heavy ? 0x2503 : 0x2502);
    for (const char32_t half : halves[heavy]) {
      SCOPED_TRACE(hex(half));
      const Canvas h = of(half);
      for (std::size_t i = 0; i < h.count.size(); i++)
        ASSERT_TRUE(h.count[i] > 0 || across.count[i] == 0 || down.count[i] == 0) << i;
    }
  }
}

TEST_P(CellArtAt, ComplementaryBlocksCoverEachPixelExactlyOnce) {
  const std::u32string groups[] = {
      U"\u2588",                    // █
      U"\u2580\u2584",              // ▀ ▄
      U"\u258C\u2590",              // ▌ ▐
      U"\u2598\u259D\u2596\u2597",  // ▘ ▝ ▖ ▗
      U"\u259A\u259E",              // ▚ ▞
      U"\u2599\u259D",              // ▙ ▝
      U"\u259B\u2597",              // ▛ ▗
      U"\u259C\u2596",              // ▜ ▖
      U"\u259F\u2598",              // ▟ ▘
      U"\u2594\u2587",              // ▔ ▇
      U"\u2589\u2595",              // ▉ ▕
      U"\u2591",                    // ░
      U"\u2592",                    // ▒
      U"\u2593",                    // ▓
  };
  for (const std::u32string &group : groups) {
    SCOPED_TRACE(hex(group[0]));
    Canvas canvas(cell);
    for (const char32_t cp : group) canvas.put(cp);
    for (const int n : canvas.count) ASSERT_EQ(n, 1);
  }
  // A full block in a row of three fills its own cell and not a pixel of the neighbours.
  Canvas row(cell, 3, 1);
  row.put(0x2588, 1, 0);
  for (int y = 0; y < row.height(); y++)
    for (int x = 0; x < row.width(); x++)
      ASSERT_EQ(row.at(x, y), x >= cell.w && x < 2 * cell.w ? 1 : 0) << x << "," << y;
  // The shades are the whole cell, lighter to darker.
  const int shades[] = {of(0x2591).coverage[0], of(0x2592).coverage[0], of(0x2593).coverage[0]};
  EXPECT_EQ(shades[0], 64);
  EXPECT_EQ(shades[1], 128);
  EXPECT_EQ(shades[2], 191);
  EXPECT_EQ(of(0x2588).coverage[0], 255);
}

TEST_P(CellArtAt, EveryEdgeALineLeavesByMatchesAPlainLine) {
  // What a neighbour shows at the shared edge: a plain line of one of the weights.
  const Canvas horizontal[] = {of(0x2500), of(0x2501), of(0x2550)};
  const Canvas vertical[] = {of(0x2502), of(0x2503), of(0x2551)};
  const std::string none_v(static_cast<std::size_t>(cell.h), '.');
  const std::string none_h(static_cast<std::size_t>(cell.w), '.');
  auto weight = [&](const std::string &edge, bool side) {
    const std::string &none = side ? none_v : none_h;
    if (edge == none) return '.';
    const char letters[] = {'l', 'h', 'd'};
    for (int k = 0; k < 3; k++)
      if (edge == (side ? horizontal[k].line(0, true) : vertical[k].line(0, false)))
        return letters[k];
    return '?';
  };
  // The arms, up, right, down, left ('.' none, 'l' light, 'h' heavy, 'd' double), of
  // every character that mixes weights, and of a few of one weight. Every other box
  // character must show a plain line's edge (not '?') wherever it shows ink.
  const struct {
    char32_t cp;
    const char *arms;
  } expected[] = {
      {0x2554, ".dd."}, {0x255D, "d..d"}, {0x256C, "dddd"}, {0x2513, "..hh"}, {0x2534, "ll.l"},
      {0x2574, "...l"}, {0x2579, "h..."}, {0x250D, ".hl."}, {0x250E, ".lh."}, {0x2511, "..lh"},
      {0x2512, "..hl"}, {0x2515, "lh.."}, {0x2516, "hl.."}, {0x2519, "l..h"}, {0x251A, "h..l"},
      {0x251D, "lhl."}, {0x251E, "hll."}, {0x251F, "llh."}, {0x2520, "hlh."}, {0x2521, "hhl."},
      {0x2522, "lhh."}, {0x2525, "l.lh"}, {0x2526, "h.ll"}, {0x2527, "l.hl"}, {0x2528, "h.hl"},
      {0x2529, "h.lh"}, {0x252A, "l.hh"}, {0x252D, ".llh"}, {0x252E, ".hll"}, {0x252F, ".hlh"},
      {0x2530, ".lhl"}, {0x2531, ".lhh"}, {0x2532, ".hhl"}, {0x2535, "ll.h"}, {0x2536, "lh.l"},
      {0x2537, "lh.h"}, {0x2538, "hl.l"}, {0x2539, "hl.h"}, {0x253A, "hh.l"}, {0x253D, "lllh"},
      {0x253E, "lhll"}, {0x253F, "lhlh"}, {0x2540, "hlll"}, {0x2541, "llhl"}, {0x2542, "hlhl"},
      {0x2543, "hllh"}, {0x2544, "hhll"}, {0x2545, "llhh"}, {0x2546, "lhhl"}, {0x2547, "hhlh"},
      {0x2548, "lhhh"}, {0x2549, "hlhh"}, {0x254A, "hhhl"}, {0x2552, ".dl."}, {0x2553, ".ld."},
      {0x2555, "..ld"}, {0x2556, "..dl"}, {0x2558, "ld.."}, {0x2559, "dl.."}, {0x255B, "l..d"},
      {0x255C, "d..l"}, {0x255E, "ldl."}, {0x255F, "dld."}, {0x2561, "l.ld"}, {0x2562, "d.dl"},
      {0x2564, ".dld"}, {0x2565, ".ldl"}, {0x2567, "ld.d"}, {0x2568, "dl.l"}, {0x256A, "ldld"},
      {0x256B, "dldl"}, {0x257C, ".h.l"}, {0x257D, "l.h."}, {0x257E, ".l.h"}, {0x257F, "h.l."},
      {0x256D, ".ll."}, {0x256E, "..ll"}, {0x256F, "l..l"}, {0x2570, "ll.."},  // ╭ ╮ ╯ ╰
  };
  for (char32_t cp = 0x2500; cp <= 0x257F; cp++) {
    if (cp >= 0x2571 && cp <= 0x2573) continue;  // diagonals leave by the corners (below)
    SCOPED_TRACE(hex(cp));
    const Canvas c = of(cp);
    const std::string arms = {
        weight(c.line(0, false), false), weight(c.line(cell.w - 1, true), true),
        weight(c.line(cell.h - 1, false), false), weight(c.line(0, true), true)};
    EXPECT_EQ(arms.find('?'), std::string::npos) << arms;
    for (const auto &e : expected)
      if (e.cp == cp) {
        EXPECT_EQ(arms, e.arms);
      }
  }
}

TEST_P(CellArtAt, BoxesOverSeveralCellsAreClosedRings) {
  // The number of separate pieces of ink: one for a box of single lines (with or without
  // inner junctions), the outer and inner ring of a double box, and so on.
  const struct {
    const char *name;
    std::vector<std::u32string> rows;
    int pieces;
  } cases[] = {
      {"light grid", {U"┌─┬─┐", U"│ │ │", U"├─┼─┤", U"└─┴─┘"}, 1},
      {"heavy box", {U"┏━━┓", U"┃  ┃", U"┗━━┛"}, 1},
      {"light corners, heavy sides", {U"┍━┑", U"│ │", U"┕━┙"}, 1},
      {"heavy corners, light sides", {U"┎─┒", U"┃ ┃", U"┖─┚"}, 1},
      {"double box", {U"╔══╗", U"║  ║", U"╚══╝"}, 2},
      {"double grid", {U"╔═╦═╗", U"║ ║ ║", U"╠═╬═╣", U"║ ║ ║", U"╚═╩═╝"}, 5},
      {"single down, double across", {U"╒═╤═╕", U"│ │ │", U"╘═╧═╛"}, 1},
      {"double down, single across", {U"╓─╥─╖", U"║ ║ ║", U"╙─╨─╜"}, 1},
      {"double box with a single bar", {U"╔═╗", U"╟─╢", U"╚═╝"}, 2},
      {"single box with a double bar", {U"┌─┐", U"╞═╡", U"└─┘"}, 1},
      {"single through double", {U" │ ", U"═╪═", U" │ "}, 1},
      {"double through single", {U" ║ ", U"─╫─", U" ║ "}, 1},
      {"mixed weights in a row", {U"─━─╼━╾─"}, 1},
      {"half lines meeting", {U"╶╴"}, 1},
      {"rounded box", {U"╭──╮", U"│  │", U"╰──╯"}, 1},
      {"rounded grid", {U"╭─┬─╮", U"├─┼─┤", U"╰─┴─╯"}, 1},
      {"rounded corners alone", {U"╭╮", U"╰╯"}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(cell, static_cast<int>(c.rows[0].size()), static_cast<int>(c.rows.size()));
    canvas.put(c.rows);
    EXPECT_EQ(canvas.components(), c.pieces);
  }
  // ╔ joins ═ to its right and ║ below it, edge for edge.
  Canvas corner(cell, 2, 2);
  corner.put({U"╔═", U"║ "});
  for (int y = 0; y < cell.h; y++) EXPECT_EQ(corner.ink(cell.w - 1, y), corner.ink(cell.w, y));
  for (int x = 0; x < cell.w; x++) EXPECT_EQ(corner.ink(x, cell.h - 1), corner.ink(x, cell.h));
  // A row of ─ has no gap in its middle row.
  Canvas row(cell, 10, 1);
  row.put({U"──────────"});
  EXPECT_EQ(row.line(cell.h / 2, false), std::string(static_cast<std::size_t>(row.width()), '#'));
}

TEST_P(CellArtAt, DashesAreSeparateRunsOnThePlainLine) {
  const struct {
    char32_t cp;
    char32_t plain;
    bool horizontal;
    int dashes;
  } cases[] = {
      {0x2504, 0x2500, true, 3},  {0x2505, 0x2501, true, 3},  {0x2506, 0x2502, false, 3},
      {0x2507, 0x2503, false, 3}, {0x2508, 0x2500, true, 4},  {0x2509, 0x2501, true, 4},
      {0x250A, 0x2502, false, 4}, {0x250B, 0x2503, false, 4}, {0x254C, 0x2500, true, 2},
      {0x254D, 0x2501, true, 2},  {0x254E, 0x2502, false, 2}, {0x254F, 0x2503, false, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(hex(c.cp));
    // Three in a row: the rhythm goes on over the cells' edges.
    Canvas dashed(c.horizontal ? cell : cell, c.horizontal ? 3 : 1, c.horizontal ? 1 : 3);
    Canvas plain(cell, c.horizontal ? 3 : 1, c.horizontal ? 1 : 3);
    for (int k = 0; k < 3; k++) {
      dashed.put(c.cp, c.horizontal ? k : 0, c.horizontal ? 0 : k);
      plain.put(c.plain, c.horizontal ? k : 0, c.horizontal ? 0 : k);
    }
    // On the plain line's pixels only, and across its whole thickness.
    for (std::size_t i = 0; i < dashed.count.size(); i++)
      ASSERT_FALSE(dashed.count[i] > 0 && plain.count[i] == 0);
    const int middle = c.horizontal ? dashed.height() / 2 : dashed.width() / 2;
    const std::string along = dashed.line(middle, !c.horizontal);
    int runs = 0;
    for (std::size_t i = 0; i < along.size(); i++)
      if (along[i] == '#' && (i == 0 || along[i - 1] == '.')) runs++;
    EXPECT_EQ(runs, 3 * c.dashes) << along;
  }
}

TEST_P(CellArtAt, EighthsAreCutAtTheNearestPixel) {
  for (int k = 1; k <= 8; k++) {
    SCOPED_TRACE(k);
    // Lower k eighths U+2581.. (█ for 8), left k eighths U+258F down to U+2589 (█ for 8).
    const Canvas lower = of(k == 8 ? 0x2588 : static_cast<char32_t>(0x2580 + k));
    const Canvas left = of(k == 8 ? 0x2588 : static_cast<char32_t>(0x2590 - k));
    const auto height = oneRun(lower.line(0, true));
    const auto width = oneRun(left.line(0, false));
    EXPECT_EQ(height.first + height.second, cell.h);  // from the bottom up
    EXPECT_EQ(width.first, 0);                        // from the left
    EXPECT_LE(std::fabs(height.second - k * cell.h / 8.0), 0.5);
    EXPECT_LE(std::fabs(width.second - k * cell.w / 8.0), 0.5);
    // Each fills its whole extent: every column of the lower block, every row of the left.
    for (int x = 0; x < cell.w; x++) EXPECT_EQ(lower.line(x, true), lower.line(0, true));
    for (int y = 0; y < cell.h; y++) EXPECT_EQ(left.line(y, false), left.line(0, false));
  }
}

TEST_P(CellArtAt, AGivenLineThicknessHoldsForEveryLine) {
  // A window of cells of unequal widths draws all of them with one thickness.
  for (const int light : {1, 3}) {
    SCOPED_TRACE(light);
    std::vector<CellRect> rects;
    ASSERT_TRUE(kx::cellArt(0x253C, cell.w, cell.h, rects, light));  // ┼
    Canvas cross(cell);
    for (const CellRect &r : rects)
      for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) cross.at(x, y)++;
    EXPECT_EQ(runsOf(cross.line(0, true)),
              (std::vector<std::pair<int, int>>{{(cell.h - light) / 2, light}}));
    EXPECT_EQ(runsOf(cross.line(0, false)),
              (std::vector<std::pair<int, int>>{{(cell.w - light) / 2, light}}));
  }
  EXPECT_EQ(kx::lightLine(cell.w), lightThickness(cell.w));
}

// ---------------------------------------------------------------------------------------
// Arcs and diagonals: antialiased strokes along the straight lines' centre lines.

const char32_t ARCS[] = {0x256D, 0x256E, 0x256F, 0x2570};   // ╭ ╮ ╯ ╰
const char32_t CURVES[] = {0x256D, 0x256E, 0x256F, 0x2570,  // ╭ ╮ ╯ ╰
                           0x2571, 0x2572, 0x2573};         // ╱ ╲ ╳

TEST(CellArt, ArcsAndDiagonalsHaveTheirSampledCoverage) {
  // Worked by hand: the share of 16 points, a quarter pixel apart and an eighth in from
  // the pixel's sides, within half a light line of the path, as round(n * 255 / 16).
  const struct {
    const char *what;
    char32_t cp;
    Size cell;
    int x;
    int y;
    int coverage;
  } cases[] = {
      // 11 x 21, light line 1: centre lines x = 5.5, y = 10.5, radius 4.5, so ╭'s circle
      // is centred at (10, 15).
      {"the straight part at the right edge", 0x256D, {11, 21}, 10, 10, 255},
      {"the straight part at the bottom edge", 0x256D, {11, 21}, 5, 20, 255},
      {"just outside the straight part", 0x256D, {11, 21}, 10, 11, 0},
      {"on the circle, 13 of 16 points", 0x256D, {11, 21}, 6, 12, 207},
      {"the same point of ╯", 0x256F, {11, 21}, 4, 8, 207},
      {"where the circle meets the vertical", 0x256D, {11, 21}, 5, 14, 255},
      {"the inner side of the bend, 5 of 16 points", 0x256D, {11, 21}, 6, 13, 80},
      {"inside the bend", 0x256D, {11, 21}, 7, 14, 0},
      // 8 x 8: the line y = x; points with |i - j| <= 2 count (14), then i - j in -2, -3 (3).
      {"╲ in its corner", 0x2572, {8, 8}, 0, 0, 223},
      {"╲ beside its corner", 0x2572, {8, 8}, 1, 0, 48},
      {"╲ at the far corner", 0x2572, {8, 8}, 7, 7, 223},
      {"╱ in its corner", 0x2571, {8, 8}, 7, 0, 223},
      {"╱ beside its corner", 0x2571, {8, 8}, 6, 0, 48},
      {"╳ on one line only", 0x2573, {8, 8}, 1, 0, 48},
      {"╲ off the line", 0x2572, {8, 8}, 3, 0, 0},
      // 8 x 8, the browser's case too: centre lines at 3.5, radius 2.5 about (6, 6).
      {"╭ of 8 x 8 on its bend, 10 of 16 points", 0x256D, {8, 8}, 4, 4, 159},
      {"╭ of 8 x 8 at its arm's edge", 0x256D, {8, 8}, 7, 3, 255},
      {"╭ of 8 x 8 below its arm", 0x256D, {8, 8}, 7, 4, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(c.cell);
    canvas.put(c.cp);
    EXPECT_EQ(canvas.coverageAt(c.x, c.y), c.coverage);
    EXPECT_EQ(canvas.at(c.x, c.y), c.coverage > 0 ? 1 : 0);
  }
}

class Curves : public testing::TestWithParam<Size> {
 protected:
  Size cell = GetParam();
  Canvas of(char32_t cp, int light = 0) {
    Canvas canvas(cell);
    canvas.light = light;
    canvas.put(cp);
    return canvas;
  }
  /// The coverage along row y (or column x when `column`), 0 where there is no ink.
  static std::vector<int> profile(const Canvas &c, int at_index, bool column) {
    std::vector<int> p;
    const int n = column ? c.height() : c.width();
    for (int i = 0; i < n; i++) {
      const int x = column ? at_index : i, y = column ? i : at_index;
      p.push_back(c.ink(x, y) ? c.coverageAt(x, y) : 0);
    }
    return p;
  }
};

INSTANTIATE_TEST_SUITE_P(Sizes, Curves,
                         testing::Values(Size{1, 1}, Size{2, 3}, Size{3, 2}, Size{5, 9},
                                         Size{8, 16}, Size{11, 21}, Size{12, 32}, Size{18, 36},
                                         Size{40, 80}, Size{33, 7}),
                         sizeName);

TEST_P(Curves, AreRowRunsOfCoverageCoveringEachPixelOnce) {
  for (const char32_t cp : CURVES) {
    SCOPED_TRACE(hex(cp));
    std::vector<CellRect> rects;
    ASSERT_TRUE(kx::cellArt(cp, cell.w, cell.h, rects));
    EXPECT_FALSE(rects.empty());
    for (const CellRect &r : rects) {
      EXPECT_TRUE(r.x >= 0 && r.w >= 1 && r.x + r.w <= cell.w) << r.x << "+" << r.w;
      EXPECT_TRUE(r.y >= 0 && r.y < cell.h) << r.y;
      EXPECT_EQ(r.h, 1);  // one pixel row each
      EXPECT_GT(r.coverage, 0);
      // Runs are whole: the next run along the row differs or leaves a gap.
      for (const CellRect &n : rects)
        EXPECT_FALSE(n.y == r.y && n.x == r.x + r.w && n.coverage == r.coverage) << r.x;
    }
    for (const int n : of(cp).count) ASSERT_LE(n, 1) << "a pixel drawn twice";
  }
}

TEST_P(Curves, ArcsEndInTheStraightLinesEdges) {
  const struct {
    char32_t cp;
    bool right;
    bool down;
  } arcs[] = {
      {0x256D, true, true}, {0x256E, false, true}, {0x256F, false, false}, {0x2570, true, false}};
  for (const int light : {0, 1, 3}) {
    if (light > cell.w || light > cell.h) continue;
    const Canvas across = of(0x2500, light), down = of(0x2502, light), both = of(0x253C, light);
    // Where the straight lines keep clear of the sides, an arm's last column (row) is the
    // straight line's, solid; an edge the straight line touches shows the crossing too.
    const auto band_across = runsOf(across.line(0, true)).at(0);
    const auto band_down = runsOf(down.line(0, false)).at(0);
    const bool across_clear =
        band_across.first >= 1 && band_across.first + band_across.second < cell.h;
    const bool down_clear = band_down.first >= 1 && band_down.first + band_down.second < cell.w;
    for (const auto &a : arcs) {
      SCOPED_TRACE(hex(a.cp) + " light " + std::to_string(light));
      const Canvas arc = of(a.cp, light);
      const int arm_column = a.right ? cell.w - 1 : 0, bare_column = cell.w - 1 - arm_column;
      const int arm_row = a.down ? cell.h - 1 : 0, bare_row = cell.h - 1 - arm_row;
      if (down_clear) {
        EXPECT_EQ(profile(arc, arm_column, true), profile(across, arm_column, true));
        for (const int v : profile(arc, arm_column, true)) EXPECT_TRUE(v == 0 || v == 255) << v;
      }
      if (across_clear) {
        EXPECT_EQ(profile(arc, arm_row, false), profile(down, arm_row, false));
        for (const int v : profile(arc, arm_row, false)) EXPECT_TRUE(v == 0 || v == 255) << v;
      }
      // The sides with no arm show nothing the straight lines do not.
      for (int y = 0; y < cell.h; y++)
        EXPECT_TRUE(!arc.ink(bare_column, y) || both.ink(bare_column, y)) << "row " << y;
      for (int x = 0; x < cell.w; x++)
        EXPECT_TRUE(!arc.ink(x, bare_row) || both.ink(x, bare_row)) << "column " << x;
    }
  }
}

TEST_P(Curves, AreMirrorImagesOfEachOther) {
  // ╲ and ╱ at every size; the arcs where the centre lines sit in the cell's middle.
  const int t = lightThickness(cell.w);
  const bool centred = (cell.w - t) % 2 == 0 && (cell.h - t) % 2 == 0;
  const struct {
    char32_t from;
    char32_t to;
    bool flip_x;
    bool flip_y;
    bool always;
  } pairs[] = {
      {0x2572, 0x2571, true, false, true},  {0x2572, 0x2571, false, true, true},
      {0x2573, 0x2573, true, false, true},  {0x2573, 0x2573, false, true, true},
      {0x256D, 0x256E, true, false, false}, {0x256D, 0x2570, false, true, false},
      {0x256D, 0x256F, true, true, false},  {0x256F, 0x2570, true, false, false},
      {0x256E, 0x256F, false, true, false},
  };
  for (const auto &p : pairs) {
    if (!p.always && !centred) continue;
    SCOPED_TRACE(hex(p.from) + " to " + hex(p.to));
    const Canvas from = of(p.from), to = of(p.to);
    for (int y = 0; y < cell.h; y++)
      for (int x = 0; x < cell.w; x++) {
        const int mx = p.flip_x ? cell.w - 1 - x : x, my = p.flip_y ? cell.h - 1 - y : y;
        ASSERT_EQ(from.ink(x, y), to.ink(mx, my)) << x << "," << y;
        if (from.ink(x, y)) {
          ASSERT_EQ(from.coverageAt(x, y), to.coverageAt(mx, my)) << x << "," << y;
        }
      }
  }
}

TEST_P(Curves, DiagonalsReachTheCornersAndCrossAsAUnion) {
  const Canvas falling = of(0x2572), rising = of(0x2571), both = of(0x2573);
  const int right = cell.w - 1, bottom = cell.h - 1;
  EXPECT_TRUE(falling.ink(0, 0) && falling.ink(right, bottom));
  EXPECT_TRUE(rising.ink(right, 0) && rising.ink(0, bottom));
  // Neighbours along a diagonal touch corner to corner.
  Canvas steps(cell, 3, 3), stairs(cell, 3, 3);
  steps.put({U"╲  ", U" ╲ ", U"  ╲"});
  stairs.put({U"  ╱", U" ╱ ", U"╱  "});
  for (const int k : {1, 2}) {
    EXPECT_TRUE(steps.ink(k * cell.w - 1, k * cell.h - 1) && steps.ink(k * cell.w, k * cell.h));
    EXPECT_TRUE(stairs.ink(3 * cell.w - k * cell.w, k * cell.h - 1) &&
                stairs.ink(3 * cell.w - k * cell.w - 1, k * cell.h));
  }
  // ╳ covers each pixel at least as much as either line, and no more than both together.
  for (int y = 0; y < cell.h; y++)
    for (int x = 0; x < cell.w; x++) {
      const int a = falling.ink(x, y) ? falling.coverageAt(x, y) : 0;
      const int b = rising.ink(x, y) ? rising.coverageAt(x, y) : 0;
      const int ab = both.ink(x, y) ? both.coverageAt(x, y) : 0;
      ASSERT_GE(ab, std::max(a, b)) << x << "," << y;
      ASSERT_LE(ab, std::min(255, a + b + 1)) << x << "," << y;
    }
}

class MissingGlyph : public testing::TestWithParam<Size> {};

TEST_P(MissingGlyph, IsAHollowRingInsideTheCell) {
  const Size cell = GetParam();
  std::vector<CellRect> rects{{0, 0, 1, 1, 1}};
  kx::missingGlyphBox(cell.w, cell.h, 0, rects);
  Canvas box(cell);
  for (const CellRect &r : rects) {
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w >= 1 && r.h >= 1);
    ASSERT_TRUE(r.x + r.w <= cell.w && r.y + r.h <= cell.h);
    EXPECT_EQ(r.coverage, 255);
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++) box.at(x, y)++;
  }
  for (const int n : box.count) ASSERT_LE(n, 1) << "a pixel drawn twice";
  if (cell.w < 8 || cell.h < 8) return;  // no room for more than some ink
  EXPECT_EQ(box.components(), 1);
  // Clear of every edge, so that boxes side by side stay apart; hollow in the middle.
  const std::string top = box.line(0, false), left = box.line(0, true);
  EXPECT_EQ(top.find('#'), std::string::npos);
  EXPECT_EQ(left.find('#'), std::string::npos);
  EXPECT_EQ(box.line(cell.h - 1, false).find('#'), std::string::npos);
  EXPECT_EQ(box.line(cell.w - 1, true).find('#'), std::string::npos);
  EXPECT_FALSE(box.ink(cell.w / 2, cell.h / 2));
  // Each side a line: the middle row crosses the ring twice, the middle column too.
  EXPECT_EQ(runsOf(box.line(cell.h / 2, false)).size(), 2u);
  EXPECT_EQ(runsOf(box.line(cell.w / 2, true)).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MissingGlyph,
                         testing::Values(Size{1, 1}, Size{3, 5}, Size{8, 8}, Size{11, 21},
                                         Size{13, 32}, Size{18, 36}),
                         sizeName);

}  // namespace
