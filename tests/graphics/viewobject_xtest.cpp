// View objects drawn in a real window (under Xvfb), pixels read back: the text on its
// row, the dashes above and below, the bars beside it, in the object's colour, at the
// same screen place whatever the view's corner.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "display_window.h"
#include "graphics/ViewObject.h"
#include "world/WorldManager.h"

using kxtest::DisplayWindow;
using kxtest::GREY;

namespace {

// With the default geometry a cell is 12.8 x 32 pixels; every drawn character first
// paints its cell's background rectangle, placed a tenth of a cell left and a fifth of a
// cell down from the cell's corner.
const float CELL_W = 12.8f, CELL_H = 32.0f;

bool cellPainted(const sf::Image &image, int column, int row) {
  const float cx = static_cast<float>(column) * CELL_W - CELL_W / 10 + CELL_W / 2;
  const float cy = static_cast<float>(row) * CELL_H + CELL_H / 5 + CELL_H / 2;
  const sf::Color c = image.getPixel(static_cast<unsigned>(cx), static_cast<unsigned>(cy));
  return !(c.r == GREY.r && c.g == GREY.g && c.b == GREY.b);
}

// True when some pixel of the cell carries the colour's hue. Glyphs are wider than their
// cell and keep the ink that reaches into the next one (up to about four pixels past
// its corner), so the cell is looked at from five pixels past its corner to the right
// edge of its rectangle.
bool cellHasGlyph(const sf::Image &image, int column, int row, sf::Color color) {
  const float left = static_cast<float>(column) * CELL_W;
  const int x0 = static_cast<int>(left) + 5;
  const int x1 = static_cast<int>(left + CELL_W - CELL_W / 10) - 1;
  const int y0 = static_cast<int>(static_cast<float>(row) * CELL_H + CELL_H / 5) + 1;
  return !kxtest::findPixels(image, kxtest::tinted(color), x0, y0, x1, y0 + 29).empty();
}

std::set<int> range(int first, int last) {
  std::set<int> s;
  for (int i = first; i <= last; i++) s.insert(i);
  return s;
}

struct DrawCase {
  const char *name;
  const char *label;
  int value;
  bool border, draw_value;
  float x, y;
  kx::Color color;
  sf::Color rgb;
  std::set<int> text_columns;   // painted on the object's row (bars included)
  std::set<int> blank_columns;  // painted but without a glyph (spaces)
  std::set<int> dash_columns;   // painted on the rows above and below
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const DrawCase &c, std::ostream *os) {
  *os << c.name;
}

class ViewObjectDrawing : public DisplayWindow, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ViewObjectDrawing, TextBorderAndBarsLandInTheirColumns) {
  const DrawCase &c = GetParam();
  ASSERT_EQ(startWindow(), 0);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  kx::ViewObject *v = new kx::ViewObject;
  v->setViewString(c.label);
  v->setValue(c.value);
  v->setBorder(c.border);
  v->setDrawValue(c.draw_value);
  v->setColor(c.color);
  v->setPosition(kx::Vector(c.x, c.y));
  const int row = static_cast<int>(c.y);

  // The same picture with the view at the origin and with the view moved.
  for (kx::Vector corner : {kx::Vector(0, 0), kx::Vector(15, 7)}) {
    SCOPED_TRACE(corner.toString());
    world.setBoundary(kx::Box(kx::Vector(0, 0), 200, 100));
    world.setView(kx::Box(corner, 80, 24));
    window().clear(GREY);
    EXPECT_EQ(v->draw(), 0);
    const sf::Image image = grab();
    for (int col = 0; col < 80; col++) {
      SCOPED_TRACE("column " + std::to_string(col));
      EXPECT_EQ(cellPainted(image, col, row), c.text_columns.count(col) == 1);
      EXPECT_EQ(cellPainted(image, col, row - 1), c.dash_columns.count(col) == 1);
      EXPECT_EQ(cellPainted(image, col, row + 1), c.dash_columns.count(col) == 1);
      if (c.text_columns.count(col)) {
        EXPECT_EQ(cellHasGlyph(image, col, row, c.rgb), c.blank_columns.count(col) == 0);
      }
      if (c.dash_columns.count(col)) {
        EXPECT_TRUE(cellHasGlyph(image, col, row - 1, c.rgb));
        EXPECT_TRUE(cellHasGlyph(image, col, row + 1, c.rgb));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewObjectDrawing,
    ::testing::Values(
        // " Points: 42 " centred at 40: text 34..45, bars 33 and 46, dashes 34..45.
        DrawCase{"PointsWithBorder",
                 "Points:",
                 42,
                 true,
                 true,
                 40,
                 5,
                 kx::GREEN,
                 sf::Color(0, 255, 0),
                 range(33, 46),
                 {34, 42, 45},
                 range(34, 45)},
        // " Health: 7 " (11 characters) centred at 20: text 15..25, bars 14 and 26.
        DrawCase{"OddLengthWithBorder",
                 "Health:",
                 7,
                 true,
                 true,
                 20,
                 10,
                 kx::YELLOW,
                 sf::Color(255, 255, 0),
                 range(14, 26),
                 {15, 23, 25},
                 range(15, 25)},
        // " Ready " without the value: text 57..63, bars 56 and 64.
        DrawCase{"BorderWithoutValue",
                 "Ready",
                 3,
                 true,
                 false,
                 60,
                 15,
                 kx::CYAN,
                 sf::Color(0, 255, 255),
                 range(56, 64),
                 {57, 63},
                 range(57, 63)},
        // "Go 5" without border: text 58..61 only, nothing above or below.
        DrawCase{"ValueWithoutBorder",
                 "Go",
                 5,
                 false,
                 true,
                 60,
                 20,
                 kx::RED,
                 sf::Color(255, 0, 0),
                 range(58, 61),
                 {60},
                 {}},
        // "Go" alone: columns 59 and 60.
        DrawCase{"LabelOnly",
                 "Go",
                 5,
                 false,
                 false,
                 60,
                 20,
                 kx::MAGENTA,
                 sf::Color(255, 0, 255),
                 range(59, 60),
                 {},
                 {}}),
    [](const ::testing::TestParamInfo<DrawCase> &param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(DisplayWindow, WorldDrawsViewObjectsWhereverTheViewIs) {
  ASSERT_EQ(startWindow(), 0);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  world.setBoundary(kx::Box(kx::Vector(0, 0), 200, 100));
  world.setView(kx::Box(kx::Vector(100, 50), 80, 24));
  // The view object's box lies far outside the view in world cells: still drawn.
  kx::ViewObject *v = new kx::ViewObject;
  v->setViewString("Top");
  v->setDrawValue(false);
  v->setBorder(false);
  v->setPosition(kx::Vector(40, 2));  // "Top" covers columns 39..41 of row 2
  window().clear(GREY);
  world.draw();
  const sf::Image image = grab();
  EXPECT_TRUE(cellPainted(image, 39, 2));
  EXPECT_TRUE(cellPainted(image, 41, 2));
  EXPECT_TRUE(cellHasGlyph(image, 40, 2, sf::Color::White));
}

}  // namespace
