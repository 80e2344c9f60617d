// Frames, sprites and animations drawn into a real window under Xvfb: where each cell of
// a frame goes (read from the display's screen of cells), which cells transparency skips, and, in
// the pixels, that a transparent cell lets what lies beneath show while any drawn character (a
// space too) covers it.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "core/Utf8.h"
#include "graphics/Animation.h"
#include "graphics/Frame.h"
#include "graphics/Sprite.h"
#include "graphics/display_window.h"

namespace {

using kxtest::DisplayWindow;
using kxtest::findPixels;
using kxtest::tinted;

// The cells drawn on the screen, row by row, as "c@column,row" (a NUL character as "\\0").
std::vector<std::string> drawnCells() {
  const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  std::vector<std::string> cells;
  for (int row = 0; row < dm.getScreen().getRows(); row++)
    for (int column = 0; column < dm.getScreen().getColumns(); column++) {
      const kx::ScreenCell cell = dm.getScreenCell(column, row);
      if (!cell.drawn) continue;
      EXPECT_EQ(kx::colorLetter(cell.red, cell.green, cell.blue), 'y');
      cells.push_back((cell.ch ? kx::encodeUtf8(cell.ch) : std::string("\\0")) + "@" +
                      std::to_string(column) + "," + std::to_string(row));
    }
  return cells;
}

struct FrameCase {
  const char *name;
  int width;
  int height;
  std::string characters;
  char transparency;
  float x, y;
  std::vector<std::string> cells;  // fractional positions count for the nearest cell
};

void PrintTo(const FrameCase &c, std::ostream *os) {
  *os << c.name;
}

class FrameDraw : public DisplayWindow, public ::testing::WithParamInterface<FrameCase> {
 protected:
  void TearDown() override {
    kx::LogManager::getInstance().setLogLevel(0);
    DisplayWindow::TearDown();
  }
};

TEST_P(FrameDraw, DrawsEachCellCentredOnThePosition) {
  const FrameCase &c = GetParam();
  ASSERT_EQ(startWindow(), 0);
  const kx::Frame frame(c.width, c.height, c.characters);
  EXPECT_EQ(frame.draw(kx::Vector(c.x, c.y), kx::YELLOW, c.transparency), 0);
  EXPECT_EQ(drawnCells(), c.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FrameDraw,
    ::testing::Values(
        FrameCase{
            "transparent_hash", 3, 2, "ab#xy#", '#', 5, 5, {"a@4,5", "b@5,5", "x@4,6", "y@5,6"}},
        FrameCase{"no_transparency",
                  3,
                  2,
                  "ab#xy#",
                  0,
                  5,
                  5,
                  {"a@4,5", "b@5,5", "#@6,5", "x@4,6", "y@5,6", "#@6,6"}},
        FrameCase{"even_width_lands_between_cells",
                  4,
                  1,
                  "abcd",
                  0,
                  10,
                  3,
                  {"a@9,3", "b@10,3", "c@11,3", "d@12,3"}},
        FrameCase{"space_transparency", 3, 1, "a b", ' ', 7, 2, {"a@6,2", "b@8,2"}},
        FrameCase{"nul_is_drawn_without_transparency",
                  3,
                  1,
                  std::string("a\0b", 3),
                  0,
                  1,
                  1,
                  {"a@0,1", "\\0@1,1", "b@2,1"}},
        FrameCase{"all_transparent", 2, 2, "....", '.', 4, 4, {}},
        FrameCase{
            "box_drawing_is_one_cell_a_character",
            3,
            2,
            "\u250c\u2500\u2510\u2514\u2500\u2518",
            0,
            5,
            5,
            {"\u250c@4,5", "\u2500@5,5", "\u2510@6,5", "\u2514@4,6", "\u2500@5,6", "\u2518@6,6"}},
        FrameCase{"ascii_transparency_in_a_utf8_frame",
                  3,
                  1,
                  "\u2588.\u00e9",
                  '.',
                  1,
                  1,
                  {"\u2588@0,1", "\u00e9@2,1"}},
        FrameCase{"broken_utf8_draws_the_replacement",
                  3,
                  1,
                  "a\xe2\x82"
                  "b",
                  0,
                  1,
                  1,
                  {"a@0,1", "\ufffd@1,1", "b@2,1"}},
        FrameCase{"empty_frame", 0, 0, "", 0, 4, 4, {}}),
    [](const ::testing::TestParamInfo<FrameCase> &param_info) {
      return std::string(param_info.param.name);
    });

class SpriteWindow : public DisplayWindow {};

// The cells of one row of a frame, as the display paints them.
using CellArea = kxtest::CellPixels;
const auto cellArea = kxtest::rectangleOf;

int countIn(const sf::Image &image, sf::Color colour, const CellArea &cell) {
  return findPixels(image, tinted(colour), cell.left, cell.top, cell.right, cell.bottom).count;
}

TEST_F(SpriteWindow, TransparentCellsShowWhatLiesBeneath) {
  ASSERT_EQ(startWindow(), 0);
  kx::Sprite under(1);
  under.setWidth(3);
  under.setHeight(1);
  under.setColor(kx::RED);
  ASSERT_EQ(under.pushFrame(kx::Frame(3, 1, "XXX")), 0);
  kx::Sprite over(1);
  over.setWidth(3);
  over.setHeight(1);
  over.setColor(kx::GREEN);
  ASSERT_EQ(over.pushFrame(kx::Frame(3, 1, "#O ")), 0);

  const struct {
    const char *name;
    char transparency;
    bool left_red, middle_red, right_red;
  } cases[] = {
      {"hash transparent", '#', true, false, false},
      {"space transparent", ' ', false, false, true},
      {"nothing transparent", 0, false, false, false},
  };
  // The left cell's glyph keeps the ink it reaches into the middle cell with (up to about
  // four pixels past the middle cell's corner): the middle cell is looked at past it.
  const CellArea left = cellArea(4, 5), right = cellArea(6, 5);
  CellArea middle = cellArea(5, 5);
  middle.left = static_cast<int>(5 * 12.8f) + 5;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    over.setTransparency(c.transparency);
    window().clear(kxtest::GREY);
    kx::Animation below, above;
    below.setSprite(&under);
    above.setSprite(&over);
    ASSERT_EQ(below.draw(kx::Vector(5, 5)), 0);
    ASSERT_EQ(above.draw(kx::Vector(5, 5)), 0);
    const sf::Image image = grab();
    EXPECT_EQ(countIn(image, sf::Color::Red, left) > 10, c.left_red);
    EXPECT_EQ(countIn(image, sf::Color::Red, middle) > 10, c.middle_red);
    EXPECT_EQ(countIn(image, sf::Color::Red, right) > 10, c.right_red);
    // The middle cell always holds the green O.
    EXPECT_GT(countIn(image, sf::Color::Green, middle), 10);
  }
}

TEST_F(SpriteWindow, AnimationShowsItsFramesInTurn) {
  // One cell, three frames of slowdown 2: each present shows the frame drawn before it.
  ASSERT_EQ(startWindow(), 0);
  kx::Sprite sprite(3);
  sprite.setWidth(1);
  sprite.setHeight(1);
  sprite.setSlowdown(2);
  sprite.setColor(kx::WHITE);
  ASSERT_EQ(sprite.pushFrame(kx::Frame(1, 1, "-")), 0);
  ASSERT_EQ(sprite.pushFrame(kx::Frame(1, 1, "|")), 0);
  ASSERT_EQ(sprite.pushFrame(kx::Frame(1, 1, "#")), 0);
  kx::Animation animation;
  animation.setSprite(&sprite);
  const CellArea cell = cellArea(10, 10);
  std::vector<int> inked;
  for (int i = 0; i < 7; i++) {
    window().clear(kxtest::GREY);
    ASSERT_EQ(animation.draw(kx::Vector(10, 10)), 0);
    inked.push_back(countIn(grab(), sf::Color::White, cell));
  }
  // Frames 0,0,1,1,2,2,0: equal ink for repeated frames, different ink between them.
  EXPECT_EQ(inked[0], inked[1]);
  EXPECT_EQ(inked[2], inked[3]);
  EXPECT_EQ(inked[4], inked[5]);
  EXPECT_EQ(inked[6], inked[0]);
  EXPECT_NE(inked[0], inked[2]);
  EXPECT_NE(inked[2], inked[4]);
  EXPECT_NE(inked[0], inked[4]);
}

}  // namespace
