// Box-drawing and block characters as rectangles of a cell:
//   Lines and junctions  the arms of each character, their weights and where they meet
//   Dashed lines         dashes centred in their shares of the cell
//   Blocks               halves, eighths, quadrants and shades in eighths of the cell
//   Arcs and diagonals   antialiased strokes: a path of pieces, sampled 16 times a pixel
//   Entry points         rectangles merged; cellArt, isCellArt and the missing glyph box
#include "core/CellArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

namespace kx {

namespace {

const unsigned char SOLID = 255;

/// The weight of a line leaving the cell's centre toward one of its sides.
enum Line : unsigned char { NONE, LIGHT, HEAVY, DOUBLE };

/// The arms of U+2500 to U+257F, five characters each: up, right, down, left ('.' none,
/// 'l' light, 'h' heavy, 'd' double) and a blank; "----" for the dashed lines, arcs and
/// diagonals.
const char BOX_ARMS[] =
    // 2500: ─ ━ │ ┃, dashed lines, ┌ ┍ ┎ ┏
    ".l.l .h.h l.l. h.h. ---- ---- ---- ---- "
    "---- ---- ---- ---- .ll. .hl. .lh. .hh. "
    // 2510: ┐ ┑ ┒ ┓ └ ┕ ┖ ┗ ┘ ┙ ┚ ┛ ├ ┝ ┞ ┟
    "..ll ..lh ..hl ..hh ll.. lh.. hl.. hh.. "
    "l..l l..h h..l h..h lll. lhl. hll. llh. "
    // 2520: ┠ ┡ ┢ ┣ ┤ ┥ ┦ ┧ ┨ ┩ ┪ ┫ ┬ ┭ ┮ ┯
    "hlh. hhl. lhh. hhh. l.ll l.lh h.ll l.hl "
    "h.hl h.lh l.hh h.hh .lll .llh .hll .hlh "
    // 2530: ┰ ┱ ┲ ┳ ┴ ┵ ┶ ┷ ┸ ┹ ┺ ┻ ┼ ┽ ┾ ┿
    ".lhl .lhh .hhl .hhh ll.l ll.h lh.l lh.h "
    "hl.l hl.h hh.l hh.h llll lllh lhll lhlh "
    // 2540: ╀ ╁ ╂ ╃ ╄ ╅ ╆ ╇ ╈ ╉ ╊ ╋, dashed lines
    "hlll llhl hlhl hllh hhll llhh lhhl hhlh "
    "lhhh hlhh hhhl hhhh ---- ---- ---- ---- "
    // 2550: ═ ║ ╒ ╓ ╔ ╕ ╖ ╗ ╘ ╙ ╚ ╛ ╜ ╝ ╞ ╟
    ".d.d d.d. .dl. .ld. .dd. ..ld ..dl ..dd "
    "ld.. dl.. dd.. l..d d..l d..d ldl. dld. "
    // 2560: ╠ ╡ ╢ ╣ ╤ ╥ ╦ ╧ ╨ ╩ ╪ ╫ ╬, arcs
    "ddd. l.ld d.dl d.dd .dld .ldl .ddd ld.d "
    "dl.l dd.d ldld dldl dddd ---- ---- ---- "
    // 2570: arc, diagonals, ╴ ╵ ╶ ╷ ╸ ╹ ╺ ╻ ╼ ╽ ╾ ╿
    "---- ---- ---- ---- ...l l... .l.. ..l. "
    "...h h... .h.. ..h. .h.l l.h. .l.h h.l. ";

static_assert(sizeof(BOX_ARMS) == 128 * 5 + 1, "five characters for each of U+2500 to U+257F");

/// A dashed line: its code point, direction, weight and number of dashes.
struct Dashes {
  char32_t code_point;
  bool horizontal;
  Line weight;
  int count;
};

const Dashes DASHED[] = {
    {0x2504, true, LIGHT, 3},  {0x2505, true, HEAVY, 3},  {0x2506, false, LIGHT, 3},
    {0x2507, false, HEAVY, 3}, {0x2508, true, LIGHT, 4},  {0x2509, true, HEAVY, 4},
    {0x250A, false, LIGHT, 4}, {0x250B, false, HEAVY, 4}, {0x254C, true, LIGHT, 2},
    {0x254D, true, HEAVY, 2},  {0x254E, false, LIGHT, 2}, {0x254F, false, HEAVY, 2},
};

Line lineOf(char letter) {
  switch (letter) {
    case 'l':
      return LIGHT;
    case 'h':
      return HEAVY;
    case 'd':
      return DOUBLE;
    default:
      return NONE;
  }
}

/// k / n of `length`, to the nearest whole pixel (halves up).
int share(long long length, long long k, long long n) {
  return static_cast<int>((2 * k * length + n) / (2 * n));
}

/// Collects rectangles in a frame whose first axis runs along the lines being drawn:
/// `transposed` swaps the axes back to the cell's.
class Painter {
 public:
  Painter(std::vector<CellRect> &rects, int cell_width, int cell_height)
      : out(rects), width(cell_width), height(cell_height) {}

  /// Adds [along0, along1) x [across0, across1), clipped to the cell; nothing if empty.
  void add(int along0, int along1, int across0, int across1, bool transposed,
           unsigned char coverage = SOLID) {
    const int x_limit = transposed ? height : width, y_limit = transposed ? width : height;
    along0 = std::max(along0, 0), along1 = std::min(along1, x_limit);
    across0 = std::max(across0, 0), across1 = std::min(across1, y_limit);
    if (along0 >= along1 || across0 >= across1) return;
    if (transposed)
      out.push_back({across0, along0, across1 - across0, along1 - along0, coverage});
    else
      out.push_back({along0, across0, along1 - along0, across1 - across0, coverage});
  }

 private:
  std::vector<CellRect> &out;
  int width;
  int height;
};

/// The geometry of lines across one axis of the cell.
struct Axis {
  int length;  ///< the cell's side along which positions are measured
  int light;   ///< light line thickness

  int thickness(Line line) const { return std::min(line == HEAVY ? 2 * light : light, length); }
  /// Where a line of `thickness` starts, centred on the cell's middle.
  int start(int thickness) const { return (length - thickness) / 2; }
  /// The first of the two lines of a double line (the second starts 2 * light later).
  int doubleStart() const { return start(light) - light; }
};

/// Draws the two arms that run along the first axis: `low` toward position 0 and `high`
/// toward the end, meeting whatever crosses them (`cross_low`, `cross_high`).
void drawArms(Painter &painter, Line low, Line high, Line cross_low, Line cross_high,
              const Axis &along, const Axis &across, bool transposed) {
  const bool cross_double = cross_low == DOUBLE || cross_high == DOUBLE;
  const bool cross_both_double = cross_low == DOUBLE && cross_high == DOUBLE;
  int cross_thickness = 0;
  for (const Line line : {cross_low, cross_high})
    if (line == LIGHT || line == HEAVY)
      cross_thickness = std::max(cross_thickness, along.thickness(line));
  const int lines = along.doubleStart();  // the crossing double line's first line
  const int light = along.light;
  for (const bool toward_high : {false, true}) {
    const Line arm = toward_high ? high : low;
    const Line opposite = toward_high ? low : high;
    if (arm == NONE) continue;
    // The arm covers [0, end) or [begin, length) of the along axis; each line of a double
    // arm has its own reach, `inner` when it stops at the near line of a crossing double.
    auto draw = [&](int begin, int end, int across0, int across1) {
      if (toward_high)
        painter.add(begin, along.length, across0, across1, transposed);
      else
        painter.add(0, end, across0, across1, transposed);
    };
    auto reach = [&](bool inner) {
      if (inner) return std::make_pair(lines + 2 * light, lines + light);
      return std::make_pair(lines, lines + 3 * light);
    };
    if (arm != DOUBLE) {
      const int t = across.thickness(arm), at = across.start(t);
      int begin = 0, end = 0;
      if (cross_double) {
        std::tie(begin, end) = reach(cross_both_double && opposite == NONE);
      } else {
        const int band = cross_thickness > 0 ? cross_thickness : along.thickness(arm);
        begin = along.start(band), end = begin + band;
      }
      draw(begin, end, at, at + t);
      continue;
    }
    const int first = across.doubleStart();
    for (const bool second : {false, true}) {
      int begin = along.start(light), end = begin + light;
      if (cross_double) {
        std::tie(begin, end) = reach((second ? cross_high : cross_low) == DOUBLE);
      } else if (cross_thickness > 0) {
        begin = along.start(cross_thickness), end = begin + cross_thickness;
      }
      const int at = first + (second ? 2 * light : 0);
      draw(begin, end, at, at + light);
    }
  }
}

void drawBox(Painter &painter, const char *arms, int width, int height, int light) {
  const Axis horizontal{width, light}, vertical{height, light};
  // A cell narrower or lower than three light lines has no room for a double line's gap:
  // its double lines are drawn light.
  const bool room = width >= 3 * light && height >= 3 * light;
  auto line = [room](char letter) {
    const Line weight = lineOf(letter);
    return weight == DOUBLE && !room ? LIGHT : weight;
  };
  const Line up = line(arms[0]), right = line(arms[1]), down = line(arms[2]), left = line(arms[3]);
  drawArms(painter, left, right, up, down, horizontal, vertical, false);
  drawArms(painter, up, down, left, right, vertical, horizontal, true);
}

void drawDashes(Painter &painter, const Dashes &dashes, int width, int height, int light) {
  const Axis along{dashes.horizontal ? width : height, light};
  const Axis across{dashes.horizontal ? height : width, light};
  const int t = across.thickness(dashes.weight), at = across.start(t);
  const int n = dashes.count;
  const int gap = std::max(1, share(along.length, 1, 4LL * n));
  for (int i = 0; i < n; i++) {
    const int begin = share(along.length, i, n), end = share(along.length, i + 1, n);
    if (end <= begin) continue;
    const int g = std::max(0, std::min(gap, end - begin - 1));  // a one-pixel share stays inked
    painter.add(begin + g / 2, end - (g - g / 2), at, at + t, !dashes.horizontal);
  }
}

/// The block elements U+2580 to U+259F: each as up to three rectangles in eighths of the
/// cell (x0, x1, y0, y1), then its coverage.
struct Block {
  std::int8_t parts[3][4];
  unsigned char coverage;
};

const Block BLOCKS[32] = {
    {{{0, 8, 0, 4}}, SOLID},                              // ▀
    {{{0, 8, 7, 8}}, SOLID},                              // ▁
    {{{0, 8, 6, 8}}, SOLID},                              // ▂
    {{{0, 8, 5, 8}}, SOLID},                              // ▃
    {{{0, 8, 4, 8}}, SOLID},                              // ▄
    {{{0, 8, 3, 8}}, SOLID},                              // ▅
    {{{0, 8, 2, 8}}, SOLID},                              // ▆
    {{{0, 8, 1, 8}}, SOLID},                              // ▇
    {{{0, 8, 0, 8}}, SOLID},                              // █
    {{{0, 7, 0, 8}}, SOLID},                              // ▉
    {{{0, 6, 0, 8}}, SOLID},                              // ▊
    {{{0, 5, 0, 8}}, SOLID},                              // ▋
    {{{0, 4, 0, 8}}, SOLID},                              // ▌
    {{{0, 3, 0, 8}}, SOLID},                              // ▍
    {{{0, 2, 0, 8}}, SOLID},                              // ▎
    {{{0, 1, 0, 8}}, SOLID},                              // ▏
    {{{4, 8, 0, 8}}, SOLID},                              // ▐
    {{{0, 8, 0, 8}}, 64},                                 // ░
    {{{0, 8, 0, 8}}, 128},                                // ▒
    {{{0, 8, 0, 8}}, 191},                                // ▓
    {{{0, 8, 0, 1}}, SOLID},                              // ▔
    {{{7, 8, 0, 8}}, SOLID},                              // ▕
    {{{0, 4, 4, 8}}, SOLID},                              // ▖
    {{{4, 8, 4, 8}}, SOLID},                              // ▗
    {{{0, 4, 0, 4}}, SOLID},                              // ▘
    {{{0, 4, 0, 4}, {0, 4, 4, 8}, {4, 8, 4, 8}}, SOLID},  // ▙
    {{{0, 4, 0, 4}, {4, 8, 4, 8}}, SOLID},                // ▚
    {{{0, 4, 0, 4}, {4, 8, 0, 4}, {0, 4, 4, 8}}, SOLID},  // ▛
    {{{0, 4, 0, 4}, {4, 8, 0, 4}, {4, 8, 4, 8}}, SOLID},  // ▜
    {{{4, 8, 0, 4}}, SOLID},                              // ▝
    {{{4, 8, 0, 4}, {0, 4, 4, 8}}, SOLID},                // ▞
    {{{4, 8, 0, 4}, {0, 4, 4, 8}, {4, 8, 4, 8}}, SOLID},  // ▟
};

void drawBlock(Painter &painter, const Block &block, int width, int height) {
  for (const auto &part : block.parts) {
    if (part[0] == part[1]) continue;  // an unused part
    painter.add(share(width, part[0], 8), share(width, part[1], 8), share(height, part[2], 8),
                share(height, part[3], 8), false, block.coverage);
  }
}

/// One piece of the path a curved or slanted stroke follows, in cell pixels.
struct Piece {
  enum Kind : unsigned char { SEGMENT, LINE, QUARTER };
  Kind kind;
  double ax, ay, bx, by;         ///< the ends; for a line, two of its points
  double cx = 0, cy = 0, r = 0;  ///< a quarter circle's centre and radius
  double qx = 0, qy = 0;         ///< the signs of x and y toward the quarter from its centre
};

double length(double x, double y) {
  return std::sqrt(x * x + y * y);
}

/// The distance from (x, y) to the nearest point of `piece`.
double distanceTo(const Piece &piece, double x, double y) {
  const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
  const double squared = dx * dx + dy * dy;
  switch (piece.kind) {
    case Piece::SEGMENT: {
      double s = squared > 0 ? ((x - piece.ax) * dx + (y - piece.ay) * dy) / squared : 0;
      s = std::min(1.0, std::max(0.0, s));
      return length(x - (piece.ax + s * dx), y - (piece.ay + s * dy));
    }
    case Piece::LINE:
      return std::fabs(dx * (y - piece.ay) - dy * (x - piece.ax)) / std::sqrt(squared);
    case Piece::QUARTER:
    default: {
      // The circle counts within its quarter; beyond it the nearest point is one of the
      // quarter's ends, which the straight parts of the path end in too.
      const double ox = x - piece.cx, oy = y - piece.cy;
      if (ox * piece.qx >= 0 && oy * piece.qy >= 0) return std::fabs(length(ox, oy) - piece.r);
      return std::numeric_limits<double>::infinity();
    }
  }
}

/// The path of an arc with arms toward the right or left side and toward the bottom or
/// top: a straight part from each edge it reaches to a quarter circle that joins them,
/// all on the centre lines (`cx`, `cy`) of the straight lines.
std::vector<Piece> arcPath(bool right, bool down, int width, int height, double cx, double cy) {
  const double r = std::max(0.0, std::min({cx, width - cx, cy, height - cy}) - 1);
  const double sx = right ? 1 : -1, sy = down ? 1 : -1;
  const double ox = cx + sx * r, oy = cy + sy * r;  // the circle's centre
  const double edge_x = right ? width : 0, edge_y = down ? height : 0;
  Piece across{Piece::SEGMENT, edge_x, cy, ox, cy};
  Piece quarter{Piece::QUARTER, ox, cy, cx, oy, ox, oy, r, -sx, -sy};
  Piece along{Piece::SEGMENT, cx, oy, cx, edge_y};
  return {across, quarter, along};
}

/// The path of the arcs U+256D to U+2570 and the diagonals U+2571 to U+2573, whose
/// stroke is a light line `light` pixels thick.
std::vector<Piece> curvePath(char32_t code_point, int width, int height, int light) {
  const Axis horizontal{width, light}, vertical{height, light};
  const double cx = horizontal.start(horizontal.thickness(LIGHT)) + light / 2.0;
  const double cy = vertical.start(vertical.thickness(LIGHT)) + light / 2.0;
  const Piece falling{Piece::LINE, 0, 0, static_cast<double>(width), static_cast<double>(height)};
  const Piece rising{Piece::LINE, static_cast<double>(width), 0, 0, static_cast<double>(height)};
  switch (code_point) {
    case 0x256D:  // ╭
      return arcPath(true, true, width, height, cx, cy);
    case 0x256E:  // ╮
      return arcPath(false, true, width, height, cx, cy);
    case 0x256F:  // ╯
      return arcPath(false, false, width, height, cx, cy);
    case 0x2570:  // ╰
      return arcPath(true, false, width, height, cx, cy);
    case 0x2571:  // ╱
      return {rising};
    case 0x2572:  // ╲
      return {falling};
    default:  // ╳
      return {rising, falling};
  }
}

/// The coverage of pixel (x, y) by the stroke along `path`, `half` pixels to each side:
/// the share of 16 points spread evenly over the pixel that lie within the stroke.
unsigned char strokeCoverage(const std::vector<Piece> &path, double half, int x, int y) {
  int inside = 0;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      const double sx = x + (i + 0.5) / 4, sy = y + (j + 0.5) / 4;
      for (const Piece &piece : path)
        if (distanceTo(piece, sx, sy) <= half) {
          inside++;  // once, however many pieces reach it
          break;
        }
    }
  return static_cast<unsigned char>((inside * 255 + 8) / 16);
}

/// Draws an arc or a diagonal antialiased: each run of equal coverage along a pixel row
/// becomes one rectangle.
void drawCurve(Painter &painter, char32_t code_point, int width, int height, int light) {
  const std::vector<Piece> path = curvePath(code_point, width, height, light);
  for (int y = 0; y < height; y++) {
    int begin = 0;
    unsigned char run = 0;
    for (int x = 0; x <= width; x++) {
      const unsigned char coverage = x < width ? strokeCoverage(path, light / 2.0, x, y) : 0;
      if (x < width && coverage == run) continue;
      if (run > 0) painter.add(begin, x, y, y + 1, false, run);
      begin = x, run = coverage;
    }
  }
}

/// True when `b` lies beside or over `a` along one axis with the same extent across.
bool mergeInto(CellRect &a, const CellRect &b) {
  if (a.coverage != b.coverage) return false;
  if (a.y == b.y && a.h == b.h && b.x <= a.x + a.w && a.x <= b.x + b.w) {
    const int right = std::max(a.x + a.w, b.x + b.w);
    a.x = std::min(a.x, b.x), a.w = right - a.x;
    return true;
  }
  if (a.x == b.x && a.w == b.w && b.y <= a.y + a.h && a.y <= b.y + b.h) {
    const int bottom = std::max(a.y + a.h, b.y + b.h);
    a.y = std::min(a.y, b.y), a.h = bottom - a.y;
    return true;
  }
  return false;
}

/// Joins the rectangles that make one longer rectangle (the two arms of a straight line).
void mergeRects(std::vector<CellRect> &rects) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; i++)
      for (std::size_t j = i + 1; j < rects.size() && !merged; j++)
        if (mergeInto(rects[i], rects[j])) {
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
}

}  // namespace

bool isCellArt(char32_t code_point) {
  return code_point >= 0x2500 && code_point <= 0x259F;
}

int lightLine(int cell_width) {
  return std::max(1, (cell_width + 4) / 8);
}

bool cellArt(char32_t code_point, int cell_width, int cell_height, std::vector<CellRect> &out,
             int light) {
  out.clear();
  if (!isCellArt(code_point) || cell_width < 1 || cell_height < 1) return false;
  if (light < 1) light = lightLine(cell_width);
  Painter painter(out, cell_width, cell_height);
  if (code_point >= 0x2580) {
    drawBlock(painter, BLOCKS[code_point - 0x2580], cell_width, cell_height);
    return true;
  }
  if (code_point >= 0x256D && code_point <= 0x2573) {
    drawCurve(painter, code_point, cell_width, cell_height, light);
    return true;
  }
  const char *arms = &BOX_ARMS[static_cast<std::size_t>(code_point - 0x2500) * 5];
  if (arms[0] != '-') {
    drawBox(painter, arms, cell_width, cell_height, light);
  } else {
    for (const Dashes &dashes : DASHED)
      if (dashes.code_point == code_point)
        drawDashes(painter, dashes, cell_width, cell_height, light);
  }
  mergeRects(out);
  return true;
}

void missingGlyphBox(int cell_width, int cell_height, int light, std::vector<CellRect> &out) {
  out.clear();
  if (cell_width < 1 || cell_height < 1) return;
  if (light < 1) light = lightLine(cell_width);
  Painter painter(out, cell_width, cell_height);
  // Inset by about an eighth of the cell on each side, as a letter sits in its cell.
  const int left = share(cell_width, 1, 8), right = cell_width - left;
  const int top = share(cell_height, 1, 8), bottom = cell_height - top;
  const int inner_top = std::min(top + light, bottom),
            inner_bottom = std::max(bottom - light, inner_top);
  painter.add(left, right, top, inner_top, false);
  painter.add(left, right, inner_bottom, bottom, false);
  painter.add(inner_top, inner_bottom, left, std::min(left + light, right), true);
  painter.add(inner_top, inner_bottom, std::max(right - light, left + light), right, true);
}

}  // namespace kx
