// The display's screen of cells in a headless engine: which cell a character lands in,
// its colour letter, what a present clears, and the text form of a whole screen.

#include "core/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/GameManager.h"
#include "core/internal/CellRule.h"
#include "graphics/DisplayManager.h"
#include "graphics/ViewObject.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"

namespace {

class ScreenTest : public kxtest::EngineFixture {
 protected:
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
};

// Rows of `text` from the character grid (before the empty line) or the colour grid.
std::string row(const std::string &text, int index, bool colours = false) {
  std::size_t pos = 0;
  const int skip = colours ? index + 25 : index;
  for (int i = 0; i < skip; i++) pos = text.find('\n', pos) + 1;
  return text.substr(pos, text.find('\n', pos) - pos);
}

struct CellCase {
  const char *name;
  float x, y;
  int column, row;  // -1: lands nowhere
};

void PrintTo(const CellCase &c, std::ostream *os) {
  *os << c.name;
}

class NearestCell : public ScreenTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(NearestCell, CharacterCountsForTheNearestCell) {
  const CellCase &c = GetParam();
  ASSERT_EQ(startEngine(), 0);
  EXPECT_EQ(dm.drawCharacter(kx::Vector(c.x, c.y), 'Q', kx::CYAN), -1) << "headless";
  int found = 0;
  for (int r = 0; r < 24; r++)
    for (int col = 0; col < 80; col++) {
      const kx::ScreenCell cell = dm.getScreenCell(col, r);
      if (!cell.drawn) continue;
      found++;
      EXPECT_EQ(col, c.column);
      EXPECT_EQ(r, c.row);
      EXPECT_EQ(cell.ch, 'Q');
      EXPECT_EQ(cell.red, 0);
      EXPECT_EQ(cell.green, 255);
      EXPECT_EQ(cell.blue, 255);
    }
  EXPECT_EQ(found, c.column < 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Rounding, NearestCell,
                         ::testing::Values(CellCase{"whole", 3, 4, 3, 4},
                                           CellCase{"just_below_half", 3.49f, 4.49f, 3, 4},
                                           CellCase{"half_goes_up", 3.5f, 4.5f, 4, 5},
                                           CellCase{"negative_half_goes_to_zero", -0.5f, -0.5f, 0,
                                                    0},
                                           CellCase{"left_of_the_window", -0.51f, 2, -1, -1},
                                           CellCase{"last_cell", 79.4f, 23.4f, 79, 23},
                                           CellCase{"right_of_the_window", 79.5f, 3, -1, -1},
                                           CellCase{"below_the_window", 5, 23.5f, -1, -1},
                                           CellCase{"far_away", 1e30f, -1e30f, -1, -1}),
                         [](const ::testing::TestParamInfo<CellCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

// The pixel-to-cell rule of the window's glyphs, against the table the browser's page is
// pinned to as well.
TEST(CellRule, PixelsGoToTheCellsOfTheSharedTable) {
  std::ifstream in(std::string(KX_TEST_DATA_DIR) + "/cell-rule.txt");
  ASSERT_TRUE(in) << "tests/data/cell-rule.txt";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string pixel;
    int pixels = 0, cells = 0, expected = 0;
    ASSERT_TRUE(words >> pixel >> pixels >> cells >> expected) << line;
    const float cell_size = static_cast<float>(pixels) / static_cast<float>(cells);
    EXPECT_EQ(kx::cellOfPixel(std::strtof(pixel.c_str(), nullptr), cell_size, cells), expected)
        << line;
    cases++;
  }
  EXPECT_GE(cases, 20);
  // In cells, as the screen takes positions: the nearest corner, -1 far off or not finite.
  EXPECT_EQ(kx::nearestCell(3.5f), 4);
  EXPECT_EQ(kx::nearestCell(-0.5f), 0);
  EXPECT_EQ(kx::nearestCell(-1.5f), -1);
  EXPECT_EQ(kx::nearestCell(2e6f), -1);
  EXPECT_EQ(kx::nearestCell(std::nanf("")), -1);
}

TEST_F(ScreenTest, LaterCharacterWinsAndColoursHaveTheirLetters) {
  ASSERT_EQ(startEngine(), 0);
  const kx::Color colours[] = {kx::BLACK, kx::RED,     kx::GREEN, kx::YELLOW,
                               kx::BLUE,  kx::MAGENTA, kx::CYAN,  kx::WHITE};
  for (int i = 0; i < 8; i++)
    dm.drawCharacter(kx::Vector(static_cast<float>(i), 0), 'a', colours[i]);
  dm.drawCharacter(kx::Vector(8, 0), 'b', 10, 20, 30);
  dm.drawCharacter(kx::Vector(9, 0), 'c', kx::CUSTOM);  // drawn in black
  dm.drawCharacter(kx::Vector(10, 0), ' ', kx::RED);    // a drawn blank has its colour
  dm.drawCharacter(kx::Vector(11, 0), '\t', kx::RED);
  dm.drawCharacter(kx::Vector(12, 0), 'x', kx::RED);
  dm.drawCharacter(kx::Vector(12, 0), 'y', kx::GREEN);  // the later one stays
  const std::string text = dm.getScreenText();
  EXPECT_EQ(row(text, 0), "aaaaaaaabc ?y" + std::string(67, ' '));
  EXPECT_EQ(row(text, 0, true), "krgybmcw*krrg" + std::string(67, ' '));
  EXPECT_EQ(kx::colorLetter(255, 255, 254), '*');
}

TEST_F(ScreenTest, TextFormHasRowsAnEmptyLineAndColourRows) {
  ASSERT_EQ(startEngine("headless:true,window_horizontal_chars:6,window_vertical_chars:3,"), 0);
  EXPECT_EQ(dm.getScreenText(), "      \n      \n      \n\n      \n      \n      \n");
  EXPECT_EQ(dm.drawText(kx::Vector(3, 1), "Hi!", kx::JUSTIFY_CENTER, kx::YELLOW), -1);
  EXPECT_EQ(dm.getScreenText(), "      \n  Hi! \n      \n\n      \n  yyy \n      \n");
  EXPECT_EQ(dm.getScreen().getColumns(), 6);
  EXPECT_EQ(dm.getScreen().getRows(), 3);
  EXPECT_FALSE(dm.getScreenCell(-1, 0).drawn);
  EXPECT_FALSE(dm.getScreenCell(6, 0).drawn);
}

TEST_F(ScreenTest, PresentClearsTheScreenAndTheLoopLeavesTheLastFrame) {
  ASSERT_EQ(startEngine(), 0);
  dm.drawCharacter(kx::Vector(1, 1), 'z', kx::WHITE);
  EXPECT_TRUE(dm.getScreenCell(1, 1).drawn);
  EXPECT_EQ(dm.presentFrame(), -1) << "headless";
  EXPECT_FALSE(dm.getScreenCell(1, 1).drawn);

  // A view object drawn by the world in the last step of the loop is still there.
  auto *points = new kx::ViewObject;
  points->setViewString("Points:");
  points->setValue(42);
  runFrames(2);
  const std::string text = dm.getScreenText();
  EXPECT_EQ(row(text, 1).substr(33, 14), "| Points: 42 |");
  EXPECT_EQ(row(text, 0).substr(34, 12), "------------");
  EXPECT_EQ(row(text, 1, true).substr(33, 14), "wwwwwwwwwwwwww");
}

TEST_F(ScreenTest, StoppedDisplayHasNoScreen) {
  ASSERT_EQ(startEngine(), 0);
  stopEngine();
  EXPECT_EQ(dm.getScreen().getColumns(), 0);
  EXPECT_EQ(dm.getScreenText(), "\n");
}

// Characters beyond ASCII keep their code point in the cell; the text form writes them in
// UTF-8, one character per cell, with controls as '?' and wide, combining and zero-width
// characters as U+FFFD.
TEST_F(ScreenTest, CellsHoldCodePointsAndTheTextFormIsUtf8) {
  ASSERT_EQ(startEngine("headless:true,window_horizontal_chars:10,window_vertical_chars:1,"), 0);
  const struct {
    char32_t drawn;
    char32_t kept;  // in the cell
  } cases[] = {
      {U'\u2500', U'\u2500'}, {U'\u00E9', U'\u00E9'},     {U'\U0001D11E', U'\U0001D11E'},
      {U'\u5B57', U'\uFFFD'}, {U'\U0001F600', U'\uFFFD'}, {char32_t{0x110000}, U'\uFFFD'},
      {U'\u0085', U'\u0085'}, {U'\u0301', U'\uFFFD'},     {U'\u200B', U'\uFFFD'},
  };
  float x = 0;
  for (const auto &c : cases) {
    dm.drawCharacter(kx::Vector(x, 0), c.drawn, kx::WHITE);
    EXPECT_EQ(dm.getScreenCell(static_cast<int>(x), 0).ch, c.kept) << x;
    x++;
  }
  // A lone byte beyond ASCII through the char call is no character: U+FFFD.
  dm.drawCharacter(kx::Vector(x, 0), '\xC3', kx::WHITE);
  EXPECT_EQ(dm.getScreenCell(static_cast<int>(x), 0).ch, U'\uFFFD');
  EXPECT_EQ(row(dm.getScreenText(), 0),
            "\u2500\u00E9\U0001D11E\uFFFD\uFFFD\uFFFD?\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(row(dm.getScreenText(), 2), "wwwwwwwwww");  // the colour row, after the empty line
}

}  // namespace
