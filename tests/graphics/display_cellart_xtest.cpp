// Characters beyond ASCII in a real window, drawn through the composed picture and
// through one quad per glyph, on the default cells (12.8 x 32 pixels) and on cells of
// fractional height too: lines of box drawing join across cells with no gap (rounded
// corners included, diagonals corner to corner), blocks fill exactly their cell (the
// pixels its background rectangle covers), shades blend, letters beyond ASCII draw from
// the font, and a code point the font lacks shows a box and is logged once.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "backends/DisplayBackend.h"
#include "backends/window/WindowBackend.h"
#include "display_window.h"

using kxtest::countContaining;
using kxtest::countMessages;
using kxtest::DisplayWindow;
using kxtest::exactly;
using kxtest::findPixels;

namespace {

struct ArtCase {
  const char *name;
  bool composed;
  const char *config;
  int columns;
  int rows;
  int width;
  int height;
};

/// The pixels of a cell: those its background rectangle covers (a tenth of a cell left
/// of the cell's corner and a fifth of a cell below it), edges included.
struct Box {
  int left, top, right, bottom;
  int width() const { return right - left + 1; }
};

const char *const MISSING_LINE = "DisplayManager: the font has no glyph for U+E000; drawing a box.";

}  // namespace

class CellArtWindow : public DisplayWindow, public ::testing::WithParamInterface<ArtCase> {
 protected:
  void SetUp() override {
    DisplayWindow::SetUp();
    const ArtCase &c = GetParam();
    ASSERT_EQ(startWindow(c.config), 0);
    kx::composeFrames(c.composed);
    dm().presentFrame();
  }
  void TearDown() override {
    kx::composeFrames(true);
    DisplayWindow::TearDown();
  }
  static kx::DisplayManager &dm() { return kx::DisplayManager::getInstance(); }
  Box cell(int column, int row) const {
    const ArtCase &c = GetParam();
    const float cw = static_cast<float>(c.width) / static_cast<float>(c.columns);
    const float ch = static_cast<float>(c.height) / static_cast<float>(c.rows);
    const float px = static_cast<float>(column) * cw - cw / 10;
    const float py = static_cast<float>(row) * ch + ch / 5;
    auto first = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
    return {first(px), first(py), first(px + cw) - 1, first(py + ch) - 1};
  }
  /// The frame drawn so far, as the window holds it (the window is not handed out, so
  /// the next frame is composed again when the composer is on). Rows 16 to 20 are filled
  /// with magenta blocks first: the composer takes only frames with enough characters.
  sf::Image picture() {
    for (int row = 16; row <= 20; row++)
      for (int column = 0; column < GetParam().columns; column++)
        draw(0x2588, column, row, kx::MAGENTA);
    const std::string path = temp.path() + "/frame.png";
    EXPECT_EQ(dm().savePicture(path), 0);
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(path));
    dm().presentFrame();
    return image;
  }
  static bool samePixels(const sf::Image &a, const sf::Image &b) {
    const sf::Uint8 *pa = a.getPixelsPtr(), *pb = b.getPixelsPtr();
    return a.getSize() == b.getSize() && std::equal(pa, pa + a.getSize().x * a.getSize().y * 4, pb);
  }
  void draw(char32_t ch, int column, int row, kx::Color color = kx::WHITE) {
    dm().drawCharacter(kx::Vector(static_cast<float>(column), static_cast<float>(row)), ch, color);
  }
};

TEST_P(CellArtWindow, RowOfLinesHasNoGapInItsMiddleRows) {
  for (int column = 10; column < 20; column++) draw(0x2500, column, 5);  // ─
  const sf::Image image = picture();
  const Box first = cell(10, 5), last = cell(19, 5);
  // The rows the line covers: every pixel from the first cell's left to the last cell's
  // right, and none beside them; the same thickness as a vertical line is wide.
  int full_rows = 0;
  for (int y = first.top; y <= first.bottom; y++) {
    const kxtest::PixelBox row =
        findPixels(image, exactly(sf::Color::White), 0, y, static_cast<int>(image.getSize().x), y);
    if (row.empty()) continue;
    EXPECT_EQ(row.count, last.right - first.left + 1) << "a gap in row " << y;
    EXPECT_EQ(row.left, first.left);
    EXPECT_EQ(row.right, last.right);
    full_rows++;
  }
  EXPECT_EQ(full_rows, 2);  // round(12.8 / 8) or round(14.1 / 8)
  // Nothing else in the picture is white.
  EXPECT_EQ(findPixels(image, exactly(sf::Color::White)).count,
            full_rows * (last.right - first.left + 1));

  draw(0x2502, 10, 4);  // │ above ┼ above │: a vertical line as long as three cells
  draw(0x253C, 10, 5);
  draw(0x2502, 10, 6);
  const sf::Image cross = picture();
  const Box top = cell(10, 4), bottom = cell(10, 6);
  int full_columns = 0;
  for (int x = top.left; x <= top.right; x++)
    if (findPixels(cross, exactly(sf::Color::White), x, 0, x, static_cast<int>(cross.getSize().y))
            .count == bottom.bottom - top.top + 1)
      full_columns++;
  EXPECT_EQ(full_columns, full_rows);
}

TEST_P(CellArtWindow, RoundedBoxJoinsItsStraightLinesWithoutSteps) {
  const std::u32string box[] = {U"╭─╮", U"│ │", U"╰─╯"};
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++)
      if (box[row][column] != U' ') draw(box[row][column], 10 + column, 5 + row);
  const sf::Image image = picture();
  // A run of pixels: '#' white (solid ink), '+' partly inked, '.' background.
  auto pixels = [&](int x0, int y0, int x1, int y1) {
    std::string s;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        s += exactly(sf::Color::White)(c) ? '#' : exactly(sf::Color::Black)(c) ? '.' : '+';
      }
    return s;
  };
  // Each pair of neighbours: the pixels on the two sides of their shared edge are the same
  // solid line, with no partly inked pixel beside it.
  const struct {
    const char *what;
    int column, row;  // the first cell; the second is right of it or below it
    bool beside;
  } joins[] = {
      {"╭ and ─", 10, 5, true},   {"─ and ╮", 11, 5, true},   {"╰ and ─", 10, 7, true},
      {"─ and ╯", 11, 7, true},   {"╭ over │", 10, 5, false}, {"│ over ╰", 10, 6, false},
      {"╮ over │", 12, 5, false}, {"│ over ╯", 12, 6, false},
  };
  for (const auto &j : joins) {
    SCOPED_TRACE(j.what);
    const Box a = cell(j.column, j.row);
    const Box b = j.beside ? cell(j.column + 1, j.row) : cell(j.column, j.row + 1);
    const std::string first = j.beside ? pixels(a.right, a.top, a.right, a.bottom)
                                       : pixels(a.left, a.bottom, a.right, a.bottom);
    const std::string second =
        j.beside ? pixels(b.left, b.top, b.left, b.bottom) : pixels(b.left, b.top, b.right, b.top);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find('#'), std::string::npos) << first;
    EXPECT_EQ(first.find('+'), std::string::npos) << first;
  }
  // The middle row of the top line runs solid from the arc into the line and on into the
  // other arc; the middle column of the left side from the arc down into the one below.
  const Box corner = cell(10, 5), line = cell(11, 5), side = cell(10, 6), end = cell(12, 5);
  const std::string across = pixels(line.left, line.top, line.left, line.bottom);
  const int middle_y = line.top + static_cast<int>((across.find('#') + across.rfind('#')) / 2);
  EXPECT_EQ(pixels(corner.right - 1, middle_y, end.left + 1, middle_y),
            std::string(static_cast<std::size_t>(end.left - corner.right + 3), '#'));
  const std::string down = pixels(side.left, side.top, side.right, side.top);
  const int middle_x = side.left + static_cast<int>((down.find('#') + down.rfind('#')) / 2);
  const Box below = cell(10, 7);
  EXPECT_EQ(pixels(middle_x, corner.bottom - 1, middle_x, below.top + 1),
            std::string(static_cast<std::size_t>(below.top - corner.bottom + 3), '#'));
  EXPECT_EQ(countContaining(messages(), "has no glyph"), 0);
}

TEST_P(CellArtWindow, DiagonalsTouchCornerToCorner) {
  for (int k = 0; k < 3; k++) {
    draw(0x2572, k, k);           // ╲ down to the right
    draw(0x2571, 10 - k, 2 + k);  // ╱ down to the left
  }
  draw(0x2573, 20, 5);  // ╳
  const sf::Image image = picture();
  auto inked = [&](int x, int y) {
    return !exactly(sf::Color::Black)(
        image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)));
  };
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    const Box falling = cell(k, k), next_falling = cell(k + 1, k + 1);
    EXPECT_TRUE(inked(falling.right, falling.bottom));
    EXPECT_TRUE(inked(next_falling.left, next_falling.top));
    const Box rising = cell(10 - k, 2 + k), next_rising = cell(9 - k, 3 + k);
    EXPECT_TRUE(inked(rising.left, rising.bottom));
    EXPECT_TRUE(inked(next_rising.right, next_rising.top));
  }
  const Box cross = cell(20, 5);
  for (const int x : {cross.left, cross.right})
    for (const int y : {cross.top, cross.bottom}) EXPECT_TRUE(inked(x, y)) << x << "," << y;
  EXPECT_EQ(countContaining(messages(), "has no glyph"), 0);
}

TEST_P(CellArtWindow, BlocksFillExactlyTheirCell) {
  draw(0x2588, 10, 5, kx::RED);    // █
  draw(0x2588, 11, 5, kx::GREEN);  // █ beside it
  draw(0x2580, 10, 7, kx::BLUE);   // ▀ over
  draw(0x2584, 10, 7, kx::BLUE);   // ▄ in the same cell: hides the ▀
  draw(0x2580, 10, 9, kx::CYAN);   // ▀ and ▄ in the cells one above the other
  draw(0x2584, 10, 8, kx::CYAN);
  const sf::Image image = picture();
  auto expectBox = [&](sf::Color color, const Box &box, int count) {
    const kxtest::PixelBox found = findPixels(image, exactly(color));
    EXPECT_EQ(found.left, box.left);
    EXPECT_EQ(found.right, box.right);
    EXPECT_EQ(found.top, box.top);
    EXPECT_EQ(found.bottom, box.bottom);
    EXPECT_EQ(found.count, count);
  };
  const Box red = cell(10, 5), green = cell(11, 5);
  {
    SCOPED_TRACE("full blocks side by side");
    expectBox(sf::Color::Red, red, red.width() * (red.bottom - red.top + 1));
    expectBox(sf::Color::Green, green, green.width() * (green.bottom - green.top + 1));
    EXPECT_EQ(red.right + 1, green.left);
  }
  {
    SCOPED_TRACE("the later half block hides the earlier");
    const Box b = cell(10, 7);
    const kxtest::PixelBox found = findPixels(image, exactly(sf::Color::Blue));
    EXPECT_EQ(found.bottom, b.bottom);
    EXPECT_GT(found.top, b.top);
    EXPECT_EQ(found.count, b.width() * (found.bottom - found.top + 1));
  }
  {
    SCOPED_TRACE("a lower half over an upper half makes one block two cells high");
    const Box upper = cell(10, 8), lower = cell(10, 9);
    const kxtest::PixelBox found = findPixels(image, exactly(sf::Color::Cyan));
    EXPECT_EQ(found.count, upper.width() * (found.bottom - found.top + 1));
    EXPECT_GT(found.top, upper.top);
    EXPECT_LT(found.bottom, lower.bottom);
  }
}

TEST_P(CellArtWindow, ShadesBlendTheColourOverTheBackground) {
  const struct {
    char32_t cp;
    int level;
  } shades[] = {{0x2591, 64}, {0x2592, 128}, {0x2593, 191}};  // ░ ▒ ▓
  for (int i = 0; i < 3; i++) draw(shades[i].cp, 10 + i, 5);
  const sf::Image image = picture();
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    const Box b = cell(10 + i, 5);
    for (int y = b.top; y <= b.bottom; y++)
      for (int x = b.left; x <= b.right; x++) {
        const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        ASSERT_NEAR(c.r, shades[i].level, 1) << x << "," << y;
        ASSERT_TRUE(c.r == c.g && c.g == c.b);
      }
  }
}

TEST_P(CellArtWindow, LettersBeyondAsciiDrawFromTheFont) {
  // Accented, Greek and Cyrillic letters and a symbol: ink in white, near their cell.
  const char32_t letters[] = {0x00E9, 0x00C5, 0x03B1, 0x03A9, 0x0416, 0x263A};
  for (const char32_t letter : letters) {
    SCOPED_TRACE(static_cast<unsigned>(letter));
    draw(letter, 10, 5);
    const sf::Image image = picture();
    const Box b = cell(10, 5);
    const kxtest::PixelBox ink = findPixels(image, kxtest::tinted(sf::Color::White));
    EXPECT_GT(ink.count, 20);
    EXPECT_GE(ink.left, b.left - 4);
    EXPECT_LE(ink.right, b.right + 8);
  }
  // Two different letters give different pictures (not one stand-in for both).
  draw(0x03B1, 10, 5);
  const sf::Image alpha = picture();
  draw(0x00E9, 10, 5);
  const sf::Image e_acute = picture();
  EXPECT_FALSE(samePixels(alpha, e_acute));
  EXPECT_EQ(countContaining(messages(), "has no glyph"), 0);
}

TEST_P(CellArtWindow, CodePointTheFontLacksShowsABoxLoggedOnce) {
  // U+E000 (private use) is not in the default font.
  for (int frame = 0; frame < 2; frame++) {
    SCOPED_TRACE(frame);
    draw(0xE000, 10, 5);
    draw(0xE000, 12, 5);
    const sf::Image image = picture();
    int inside = 0;
    for (const int column : {10, 12}) {
      const Box b = cell(column, 5);
      const kxtest::PixelBox ink =
          findPixels(image, exactly(sf::Color::White), b.left, b.top, b.right, b.bottom);
      // A ring inside the cell: clear of its edges, hollow in the middle, each side a line.
      ASSERT_FALSE(ink.empty());
      inside += ink.count;
      EXPECT_GT(ink.left, b.left);
      EXPECT_LT(ink.right, b.right);
      EXPECT_GT(ink.top, b.top);
      EXPECT_LT(ink.bottom, b.bottom);
      const int middle_y = (ink.top + ink.bottom) / 2, middle_x = (ink.left + ink.right) / 2;
      EXPECT_EQ(
          findPixels(image, exactly(sf::Color::White), ink.left, middle_y, ink.right, middle_y)
              .count,
          4);  // two sides, two pixels thick
      EXPECT_EQ(
          findPixels(image, exactly(sf::Color::White), middle_x, ink.top, middle_x, ink.bottom)
              .count,
          4);
    }
    EXPECT_EQ(findPixels(image, exactly(sf::Color::White)).count, inside) << "ink outside";
  }
  EXPECT_EQ(countMessages(messages(), MISSING_LINE), 1);
}

TEST_P(CellArtWindow, WideCharactersDrawTheReplacementGlyph) {
  draw(0xFFFD, 10, 5);
  const sf::Image replacement = picture();
  for (const char32_t wide : {char32_t{0x4E00}, char32_t{0x1F600}}) {  // 一 and an emoji
    SCOPED_TRACE(static_cast<unsigned>(wide));
    draw(wide, 10, 5);
    EXPECT_TRUE(samePixels(picture(), replacement));
  }
  EXPECT_GT(findPixels(replacement, kxtest::tinted(sf::Color::White)).count, 20);
  EXPECT_EQ(countContaining(messages(), "has no glyph"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CellArtWindow,
    ::testing::Values(ArtCase{"Composed", true, "", 80, 24, 1024, 768},
                      ArtCase{"Quads", false, "", 80, 24, 1024, 768},
                      ArtCase{"ComposedFractionalCells", true,
                              "window_horizontal_pixels:1001,window_vertical_pixels:703,"
                              "window_horizontal_chars:71,window_vertical_chars:23,",
                              71, 23, 1001, 703},
                      ArtCase{"QuadsFractionalCells", false,
                              "window_horizontal_pixels:1001,window_vertical_pixels:703,"
                              "window_horizontal_chars:71,window_vertical_chars:23,",
                              71, 23, 1001, 703}),
    [](const ::testing::TestParamInfo<ArtCase> &paths) { return std::string(paths.param.name); });
