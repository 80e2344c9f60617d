// The display in a real window: characters land in their cells in their colours,
// later characters hide earlier ones, text is justified, the shake moves glyphs only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Box.h"
#include "core/EngineRandom.h"
#include "display_window.h"
#include "world/WorldManager.h"

using kxtest::anythingBut;
using kxtest::CellPixels;
using kxtest::DisplayWindow;
using kxtest::exactly;
using kxtest::findPixels;
using kxtest::GREY;
using kxtest::PixelBox;
using kxtest::rectangleOf;
using kxtest::tinted;

TEST_F(DisplayWindow, DefaultWindowGeometry) {
  ASSERT_EQ(startWindow(), 0);
  const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  EXPECT_EQ(window().getSize(), sf::Vector2u(1024, 768));
  EXPECT_EQ(dm.getCharColumns(), 80);
  EXPECT_EQ(dm.getCharRows(), 24);
  EXPECT_FLOAT_EQ(kx::cellWidth(), 12.8f);
  EXPECT_FLOAT_EQ(kx::cellHeight(), 32.0f);
}

TEST_F(DisplayWindow, ConfiguredSizeSetsWindowAndCells) {
  ASSERT_EQ(startWindow("window_horizontal_pixels:640,window_vertical_pixels:480,"
                        "window_horizontal_chars:40,window_vertical_chars:20,window_title:Other,"),
            0);
  EXPECT_EQ(window().getSize(), sf::Vector2u(640, 480));
  // The X server knows the window by the configured title.
  const std::string command =
      "xdotool getwindowname " +
      std::to_string(static_cast<unsigned long>(window().getSystemHandle()));
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char title[64] = {};
  ASSERT_NE(fgets(title, sizeof(title), pipe), nullptr);
  pclose(pipe);
  EXPECT_STREQ(title, "Other\n");
  EXPECT_FLOAT_EQ(kx::cellWidth(), 16.0f);
  EXPECT_FLOAT_EQ(kx::cellHeight(), 24.0f);
  // A character in the last cell is still inside the smaller window.
  window().clear(GREY);
  ASSERT_EQ(kx::DisplayManager::getInstance().drawCharacter(kx::Vector(39, 19), 'M', kx::WHITE), 0);
  const PixelBox glyph = findPixels(grab(), exactly(sf::Color::White));
  ASSERT_FALSE(glyph.empty());
  EXPECT_GE(glyph.left, 39 * 16);
  EXPECT_GE(glyph.top, 19 * 24);
}

// A character drawn at a cell lands in that cell in its colour, over its background rectangle.
struct CellCase {
  const char *name;
  float column, row;
  char ch;
  bool custom;
  kx::Color color;
  sf::Color rgb;
};

class CharacterInCell : public DisplayWindow, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CharacterInCell, LandsInItsCellInItsColour) {
  const CellCase &c = GetParam();
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  window().clear(GREY);
  const int result =
      c.custom ? dm.drawCharacter(kx::Vector(c.column, c.row), c.ch, c.rgb.r, c.rgb.g, c.rgb.b)
               : dm.drawCharacter(kx::Vector(c.column, c.row), c.ch, c.color);
  ASSERT_EQ(result, 0);
  const sf::Image image = grab();

  // The cell's background rectangle, exactly where the cell geometry puts it.
  const CellPixels cell = rectangleOf(c.column, c.row);
  const PixelBox painted = findPixels(image, anythingBut(GREY));
  const PixelBox background = findPixels(image, exactly(sf::Color::Black));
  EXPECT_EQ(background.left, std::max(cell.left, 0));
  EXPECT_EQ(background.right, cell.right);
  EXPECT_EQ(background.top, cell.top);
  EXPECT_EQ(background.bottom, cell.bottom);

  // The glyph: its colour is there, and everything drawn stays at this cell (the glyph
  // may overhang the rectangle by a few pixels to the right, as the font's advance is
  // wider than a cell).
  const PixelBox glyph = findPixels(image, exactly(c.rgb));
  EXPECT_GT(glyph.count, 10);
  const float px = c.column * 12.8f, py = c.row * 32.0f;
  EXPECT_GE(painted.left, static_cast<int>(px) - 2);
  EXPECT_LE(painted.right, static_cast<int>(px + 12.8f * 1.3f));
  EXPECT_GE(painted.top, static_cast<int>(py));
  EXPECT_LE(painted.bottom, static_cast<int>(py + 32.0f + 6.4f));
  const PixelBox hue = findPixels(image, tinted(c.rgb));
  EXPECT_GE(hue.left, static_cast<int>(px));
  EXPECT_GE(hue.top, static_cast<int>(py));
  EXPECT_LE(hue.bottom, static_cast<int>(py + 32.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CharacterInCell,
    ::testing::Values(
        CellCase{"RedMiddle", 10, 5, 'M', false, kx::RED, sf::Color(255, 0, 0)},
        CellCase{"GreenCorner", 0, 0, '#', false, kx::GREEN, sf::Color(0, 255, 0)},
        CellCase{"YellowLastCell", 79, 22, 'W', false, kx::YELLOW, sf::Color(255, 255, 0)},
        CellCase{"MagentaFractional", 20.5f, 7.5f, '@', false, kx::MAGENTA, sf::Color(255, 0, 255)},
        CellCase{"CustomRgb", 33, 12, 'H', true, kx::CUSTOM, sf::Color(10, 200, 30)}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST_F(DisplayWindow, CellAtViewCornerDrawsAtOrigin) {
  // The rectangle of the view's corner cell starts at (-1.28, 6.4); with a moved view the
  // corner cell is the view's corner, not the world's.
  ASSERT_EQ(startWindow("window_background_color:blue,"), 0);
  kx::WorldManager::getInstance().setView(kx::Box(kx::Vector(30, 10), 80, 24));
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  window().clear(GREY);
  ASSERT_EQ(dm.drawCharacter(kx::Vector(30, 10), 'M', kx::WHITE), 0);
  const sf::Image image = grab();
  const PixelBox rectangle = findPixels(image, exactly(sf::Color::Blue));
  EXPECT_EQ(rectangle.left, 0);
  EXPECT_EQ(rectangle.right, 11);
  EXPECT_EQ(rectangle.top, 6);
  EXPECT_EQ(rectangle.bottom, 37);
  const PixelBox glyph = findPixels(image, tinted(sf::Color::White));
  EXPECT_GE(glyph.left, 0);
  EXPECT_LE(glyph.right, 16);
  EXPECT_LE(glyph.bottom, 32);
}

TEST_F(DisplayWindow, LaterCharacterHidesEarlierInSameCell) {
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  struct Pair {
    char first;
    kx::Color first_color;
    sf::Color first_rgb;
    char second;
    kx::Color second_color;
    sf::Color second_rgb;
  };
  const Pair pairs[] = {
      {'M', kx::RED, sf::Color::Red, '.', kx::GREEN, sf::Color::Green},
      {'#', kx::CYAN, sf::Color::Cyan, 'i', kx::YELLOW, sf::Color::Yellow},
      {'W', kx::WHITE, sf::Color::White, ' ', kx::GREEN, sf::Color::Black},
  };
  const CellPixels cell = rectangleOf(12, 6);
  for (const Pair &p : pairs) {
    SCOPED_TRACE(std::string(1, p.first) + " then '" + p.second + "'");
    window().clear(GREY);
    ASSERT_EQ(dm.drawCharacter(kx::Vector(12, 6), p.first, p.first_color), 0);
    ASSERT_GT(
        findPixels(grab(), tinted(p.first_rgb), cell.left, cell.top, cell.right, cell.bottom).count,
        10);
    ASSERT_EQ(dm.drawCharacter(kx::Vector(12, 6), p.second, p.second_color), 0);
    const sf::Image image = grab();
    EXPECT_EQ(
        findPixels(image, tinted(p.first_rgb), cell.left, cell.top, cell.right, cell.bottom).count,
        0)
        << "the first character shows through";
    EXPECT_GT(findPixels(image, exactly(p.second_rgb), cell.left, cell.top, cell.right, cell.bottom)
                  .count,
              0);
  }
}

// drawText: the columns a string covers for each justification, read from the cells'
// background rectangles (blue here), and each character's glyph in its own cell.
struct TextCase {
  const char *name;
  std::string text;
  kx::Justification justification;
  float x;
  int first_column;  // -1: nothing drawn
};

class DrawText : public DisplayWindow, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DrawText, CoversTheJustifiedColumns) {
  const TextCase &c = GetParam();
  ASSERT_EQ(startWindow("window_background_color:blue,"), 0);
  window().clear(GREY);
  ASSERT_EQ(kx::DisplayManager::getInstance().drawText(kx::Vector(c.x, 8), c.text, c.justification,
                                                       kx::YELLOW),
            0);
  const sf::Image image = grab();
  const PixelBox rectangles = findPixels(image, exactly(sf::Color::Blue));
  if (c.first_column < 0) {
    EXPECT_TRUE(findPixels(image, anythingBut(GREY)).empty());
    return;
  }
  const int last_column = c.first_column + static_cast<int>(c.text.size()) - 1;
  EXPECT_EQ(rectangles.left, rectangleOf(static_cast<float>(c.first_column), 8).left);
  EXPECT_EQ(rectangles.right, rectangleOf(static_cast<float>(last_column), 8).right);
  // Every non-blank character shows yellow in its own cell.
  for (size_t i = 0; i < c.text.size(); i++) {
    if (c.text[i] == ' ') continue;
    const CellPixels cell =
        rectangleOf(static_cast<float>(c.first_column + static_cast<int>(i)), 8);
    EXPECT_GT(
        findPixels(image, exactly(sf::Color::Yellow), cell.left, cell.top, cell.right, cell.bottom)
            .count,
        0)
        << "character " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Justifications, DrawText,
    ::testing::Values(TextCase{"LeftFive", "HELLO", kx::JUSTIFY_LEFT, 10, 10},
                      TextCase{"CenterFive", "HELLO", kx::JUSTIFY_CENTER, 10, 8},
                      TextCase{"CenterFour", "ABCD", kx::JUSTIFY_CENTER, 10, 8},
                      TextCase{"CenterOne", "X", kx::JUSTIFY_CENTER, 10, 10},
                      TextCase{"RightFive", "HELLO", kx::JUSTIFY_RIGHT, 10, 5},
                      TextCase{"UnknownIsLeft", "HEY", static_cast<kx::Justification>(7), 10, 10},
                      TextCase{"Empty", "", kx::JUSTIFY_CENTER, 10, -1}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// Shake: the offsets of the glyph are the ones the random generator gives, the rectangles
// never move, and a shake lasts exactly its duration.
class Shake : public DisplayWindow {
 protected:
  // Presents, then draws 'M' at (30, 10) and returns the glyph's and the rectangle's boxes.
  void presentAndDraw(PixelBox &glyph, PixelBox &rectangle) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    ASSERT_EQ(dm.presentFrame(), 0);
    window().clear(GREY);
    ASSERT_EQ(dm.drawCharacter(kx::Vector(30, 10), 'M', kx::WHITE), 0);
    const sf::Image image = grab();
    glyph = findPixels(image, exactly(sf::Color::White));
    rectangle = findPixels(image, exactly(sf::Color::Blue));
  }
  // The offsets the next present will choose, with the engine's generator seeded as given
  // (its sequence is the C library's).
  static std::pair<int, int> expectedOffsets(unsigned seed, int scale_x, int scale_y) {
    std::srand(seed);
    const int x = scale_x + 1 - 2 * (std::rand() % (scale_x + 1));
    const int y = scale_y + 1 - 2 * (std::rand() % (scale_y + 1));
    return {x, y};
  }
};

TEST_F(Shake, MovesGlyphsNotRectanglesForItsDuration) {
  ASSERT_EQ(startWindow("window_background_color:blue,"), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  PixelBox still_glyph, still_rectangle;
  presentAndDraw(still_glyph, still_rectangle);
  ASSERT_FALSE(still_glyph.empty());

  dm.shakeScreen(20, 20, 3);
  const unsigned seeds[] = {1, 77, 4242};
  for (unsigned seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::pair<int, int> offset = expectedOffsets(seed, 20, 20);
    kx::engineSeed(seed);
    PixelBox glyph, rectangle;
    presentAndDraw(glyph, rectangle);
    EXPECT_EQ(rectangle.left, still_rectangle.left);
    EXPECT_EQ(rectangle.top, still_rectangle.top);
    EXPECT_EQ(rectangle.right, still_rectangle.right);
    EXPECT_EQ(rectangle.bottom, still_rectangle.bottom);
    // The glyph is whole (drawn over grey where it leaves its rectangle) and shifted.
    EXPECT_EQ(glyph.count, still_glyph.count);
    EXPECT_EQ(glyph.left - still_glyph.left, offset.first);
    EXPECT_EQ(glyph.top - still_glyph.top, offset.second);
    EXPECT_NE(offset.first % 2, 0);
  }
  // The fourth present ends the shake.
  PixelBox glyph, rectangle;
  presentAndDraw(glyph, rectangle);
  EXPECT_EQ(glyph.left, still_glyph.left);
  EXPECT_EQ(glyph.top, still_glyph.top);
}

TEST_F(Shake, AdditiveShakeExtendsAndGrows) {
  ASSERT_EQ(startWindow("window_background_color:blue,"), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  PixelBox still_glyph, still_rectangle;
  presentAndDraw(still_glyph, still_rectangle);

  dm.shakeScreen(4, 0, 1);
  dm.shakeScreen(6, 8, 2, true);  // now 10 by 8 for 3 presents
  for (int present = 0; present < 3; present++) {
    SCOPED_TRACE("present " + std::to_string(present));
    const std::pair<int, int> offset = expectedOffsets(100 + present, 10, 8);
    kx::engineSeed(100 + present);
    PixelBox glyph, rectangle;
    presentAndDraw(glyph, rectangle);
    EXPECT_EQ(glyph.left - still_glyph.left, offset.first);
    EXPECT_EQ(glyph.top - still_glyph.top, offset.second);
  }
  PixelBox glyph, rectangle;
  presentAndDraw(glyph, rectangle);
  EXPECT_EQ(glyph.left, still_glyph.left);

  // A replacing shake drops what was left of an earlier one.
  dm.shakeScreen(20, 20, 10);
  dm.shakeScreen(2, 2, 1);
  presentAndDraw(glyph, rectangle);
  presentAndDraw(glyph, rectangle);
  EXPECT_EQ(glyph.left, still_glyph.left);
  EXPECT_EQ(glyph.top, still_glyph.top);
}

TEST_F(DisplayWindow, PresentClearsToTheBackgroundColour) {
  ASSERT_EQ(startWindow("window_background_color:cyan,"), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  window().clear(GREY);
  ASSERT_EQ(dm.drawText(kx::Vector(1, 1), "cleared", kx::JUSTIFY_LEFT, kx::RED), 0);
  ASSERT_EQ(dm.presentFrame(), 0);
  const PixelBox not_cyan = findPixels(grab(), anythingBut(sf::Color::Cyan));
  EXPECT_TRUE(not_cyan.empty());
}
