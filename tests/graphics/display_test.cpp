// The display without a window: headless mode, drawing before start-up, the colour
// table, the cell geometry and its conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/window/RenderWindowAccess.h"
#include "backends/window/WindowBackend.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "support/engine_fixture.h"

using kxtest::countContaining;
using kxtest::countMessages;
using kxtest::EngineFixture;

namespace {

// Every way to draw, each expected to fail with -1.
std::vector<int> drawEverything() {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  // The braces evaluate the calls from left to right: two ways to draw a character (a named
  // colour, then separate components), one text, one present. Tests count on these being four
  // calls, so a way to draw added here also changes the 4 expected in
  // DrawingWhileNotStartedFailsWithItsMessage.
  return {dm.drawCharacter(kx::Vector(1, 1), 'A', kx::RED),
          dm.drawCharacter(kx::Vector(1, 1), 'A', 1, 2, 3, 45),
          dm.drawText(kx::Vector(5, 5), "text", kx::JUSTIFY_CENTER, kx::WHITE), dm.presentFrame()};
}

}  // namespace

// Levelled lines are switched on by some tests; the next test starts from level 0.
class DisplayHeadless : public EngineFixture {
 protected:
  // The fixture's own teardown runs first, so whatever it still logs is written at the level the
  // test chose; the level drops to 0 only afterwards.
  void TearDown() override {
    EngineFixture::TearDown();
    kx::LogManager::getInstance().setLogLevel(0);
  }
};

TEST_F(DisplayHeadless, DrawsNothingAndSaysNothing) {
  // Raised before the start, so that levelled lines written during start-up would reach the log as
  // well.
  kx::LogManager::getInstance().setLogLevel(5);
  ASSERT_EQ(startEngine("headless:true,"), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  EXPECT_TRUE(dm.isStarted());
  EXPECT_EQ(kx::renderWindow(), nullptr);
  EXPECT_EQ(countMessages(messages(), "DisplayManager::startUp(): no graphics in headless mode."),
            1);
  EXPECT_EQ(countMessages(messages(), "DisplayManager::startUp(): successfully started."), 1);
  EXPECT_EQ(countContaining(messages(), "window resolution"), 0);

  // Taken after start-up, so the difference below covers just the shake, the four refused draws
  // and the three frames. The draws return -1 here without logging, unlike those on a stopped
  // display.
  const size_t before = messages().size();
  dm.shakeScreen(20, 20, 10);
  for (int result : drawEverything()) EXPECT_EQ(result, -1);
  runFrames(3);
  EXPECT_EQ(messages().size(), before + 2) << "only the game loop's start and end lines";
  // The geometry still comes from the configuration.
  EXPECT_EQ(dm.getCharColumns(), 80);
  EXPECT_EQ(dm.getCharRows(), 24);
  // The default 1024 x 768 pixels over 80 x 24 characters: 1024 / 80 = 12.8 and 768 / 24 = 32,
  // computed although no window exists.
  EXPECT_FLOAT_EQ(kx::cellWidth(), 12.8f);
  EXPECT_FLOAT_EQ(kx::cellHeight(), 32.0f);

  stopEngine();
  EXPECT_EQ(countMessages(messages(), "DisplayManager::shutDown(): successfully stopped."), 1);
}

TEST_F(DisplayHeadless, DrawingWhileNotStartedFailsWithItsMessage) {
  ASSERT_EQ(startEngine("headless:true,"), 0);
  stopEngine();
  kx::LogManager::getInstance().startUp();  // the log again, the display still stopped
  for (int result : drawEverything()) EXPECT_EQ(result, -1);
  // One line for each of the four calls in drawEverything(), presentFrame() included.
  EXPECT_EQ(countMessages(messages(), "DisplayManager not started!"), 4);
  kx::LogManager::getInstance().shutDown();
}

TEST_F(DisplayHeadless, SecondStartUpWarns) {
  ASSERT_EQ(startEngine("headless:true,"), 0);
  // The engine's start has already started the display, so this direct call is the second one and
  // must be refused with a warning.
  EXPECT_EQ(kx::DisplayManager::getInstance().startUp(), -1);
  EXPECT_EQ(countMessages(messages(),
                          "DisplayManager::startup(): Warning! DisplayManager already started."),
            1);
}

// A configuration and the cell size it must give. The text is appended to "headless:true,", so it
// is a run of name:value entries, each ended by a comma; an empty one keeps the defaults.
struct GeometryCase {
  const char *config;
  float cell_width, cell_height;
};

class DisplayGeometry : public EngineFixture, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(DisplayGeometry, CellSizeAndConversions) {
  ASSERT_EQ(startEngine(std::string("headless:true,") + GetParam().config), 0);
  EXPECT_FLOAT_EQ(kx::cellWidth(), GetParam().cell_width);
  EXPECT_FLOAT_EQ(kx::cellHeight(), GetParam().cell_height);
  // Besides the origin and a whole cell there are a fractional cell and one outside the view:
  // conversions neither round nor clamp. With cells of 12.8 x 32, (-2, -1) must become (-25.6,
  // -32).
  const kx::Vector cells[] = {kx::Vector(0, 0), kx::Vector(3, 7), kx::Vector(79.5f, 23.25f),
                              kx::Vector(-2, -1)};
  for (const kx::Vector &cell : cells) {
    SCOPED_TRACE(cell.getX());
    const kx::Vector pixels = kx::spacesToPixels(cell);
    EXPECT_FLOAT_EQ(pixels.getX(), cell.getX() * GetParam().cell_width);
    EXPECT_FLOAT_EQ(pixels.getY(), cell.getY() * GetParam().cell_height);
    // The way back gets a tolerance, since multiplying and then dividing floats need not return
    // exactly the starting value.
    const kx::Vector back = kx::pixelsToSpaces(pixels);
    EXPECT_NEAR(back.getX(), cell.getX(), 1e-4);
    EXPECT_NEAR(back.getY(), cell.getY(), 1e-4);
  }
}

// The second case changes all four settings: 800 / 100 = 8 and 600 / 30 = 20.
INSTANTIATE_TEST_SUITE_P(
    Configurations, DisplayGeometry,
    ::testing::Values(GeometryCase{"", 12.8f, 32.0f},
                      GeometryCase{"window_horizontal_pixels:800,window_vertical_pixels:600,"
                                   "window_horizontal_chars:100,window_vertical_chars:30,",
                                   8.0f, 20.0f}));

TEST_F(DisplayHeadless, ConversionsLogAtLevelThirty) {
  kx::LogManager::getInstance().setLogLevel(30);
  ASSERT_EQ(startEngine("headless:true,"), 0);
  // With default cells 2 * 12.8 = 25.60 and 3 * 32 = 96.00; the next call feeds those pixels back,
  // so the two expected lines mirror each other.
  kx::spacesToPixels(kx::Vector(2, 3));
  kx::pixelsToSpaces(kx::Vector(25.6f, 96));
  EXPECT_EQ(
      countMessages(messages(), "spacesToPixels(int): spaces (2.00,3.00) = pixels (25.60,96.00)"),
      1);
  EXPECT_EQ(
      countMessages(messages(), "pixelsToSpaces(): pixels (25.60,96.00) = spaces (2.00,3.00)"), 1);
}

TEST_F(DisplayHeadless, ColourTable) {
  kx::LogManager::getInstance().setLogLevel(5);
  ASSERT_EQ(startEngine("headless:true,"), 0);
  struct Entry {
    kx::Color color;
    unsigned char r, g, b;
  };
  const Entry table[] = {{kx::BLACK, 0, 0, 0},    {kx::RED, 255, 0, 0},
                         {kx::GREEN, 0, 255, 0},  {kx::YELLOW, 255, 255, 0},
                         {kx::BLUE, 0, 0, 255},   {kx::MAGENTA, 255, 0, 255},
                         {kx::CYAN, 0, 255, 255}, {kx::WHITE, 255, 255, 255}};
  for (const Entry &e : table) {
    SCOPED_TRACE(static_cast<int>(e.color));
    // Start values that occur nowhere in the table, whose components are 0 or 255, so a component
    // left unwritten fails the comparison.
    unsigned char r = 1, g = 2, b = 3;
    kx::colorToRGB(e.color, r, g, b);
    EXPECT_EQ(r, e.r);
    EXPECT_EQ(g, e.g);
    EXPECT_EQ(b, e.b);
    EXPECT_EQ(kx::colorToSFML(e.color), sf::Color(e.r, e.g, e.b, 255));
  }
  // CUSTOM and unknown colours leave the components alone and translate to white
  // (9 and 15 are the unnamed values the colour type can hold).
  const kx::Color others[] = {kx::CUSTOM, static_cast<kx::Color>(9), static_cast<kx::Color>(15)};
  for (kx::Color color : others) {
    unsigned char r = 1, g = 2, b = 3;
    kx::colorToRGB(color, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(kx::colorToSFML(color), sf::Color::White);
  }
  const std::vector<std::string> m = messages();
  // Each unknown value went once through each function. The exact counts of 1 also show that
  // colorToSFML() does not cause a second colorToRGB() line for the same colour.
  EXPECT_EQ(countMessages(m, "colorToSFML(): Color is CUSTOM."), 1);
  EXPECT_EQ(countMessages(m, "colorToSFML(): Color 9 not supported."), 1);
  EXPECT_EQ(countMessages(m, "colorToSFML(): Color 15 not supported."), 1);
  EXPECT_EQ(countMessages(m, "colorToRGB(): Color 9 not supported."), 1);
  EXPECT_EQ(countMessages(m, "colorToRGB(): Color 15 not supported."), 1);
  EXPECT_EQ(countContaining(m, "colorToRGB(): Color 8"), 0) << "CUSTOM is not an error";
}

TEST_F(DisplayHeadless, NoWindowSystemFailsCleanly) {
  // Without an X server to talk to, the display refuses to start instead of the
  // process ending inside the window library.
  struct Case {
    const char *display;  // nullptr: unset
  };
  // Three ways to have no server: the variable missing, empty, and naming a display on which no
  // server is expected to run.
  const Case cases[] = {{nullptr}, {""}, {":4242"}};
  const char *saved = std::getenv("DISPLAY");
  // Copied, because the setenv() and unsetenv() calls in the loop may invalidate the pointer
  // getenv() returned.
  const std::string previous = saved ? saved : "";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.display ? c.display : "(unset)");
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    // Checked with EXPECT, not ASSERT: an ASSERT would return from the test at once and skip
    // putting DISPLAY back after the loop.
    EXPECT_EQ(startEngine("headless:false,"), -1);
    EXPECT_FALSE(kx::DisplayManager::getInstance().isStarted());
    EXPECT_EQ(kx::renderWindow(), nullptr);
    EXPECT_EQ(countMessages(messages(), "DisplayManager::startUp(): Unable to allocate window!"),
              1);
    EXPECT_EQ(countMessages(messages(), "GameManager::startUp(): Error! Starting display manager."),
              1);
    // Called even though the start failed, so that the next case begins from a stopped engine.
    stopEngine();
  }
  if (saved) setenv("DISPLAY", previous.c_str(), 1);
}
