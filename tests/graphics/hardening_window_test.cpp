// Window sizes the window system cannot make end the display's start-up, and the
// engine's, with a message, before any window is asked for.

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "graphics/DisplayManager.h"
#include "support/engine_fixture.h"

using kxtest::countMessages;

namespace {

// Each row of a table becomes a configuration string for a full engine start, which has to return
// -1 and leave the display manager stopped. After stopEngine(), the log is read back for three
// messages: the refusal naming the row's width and height, the engine's start-up error and the
// stop line. One fixture serves the whole loop, so a row is stopped before the next one starts.
struct SizeCase {
  const char *name;
  int horizontal, vertical;
};

class WindowSizeTest : public kxtest::EngineFixture {};

TEST_F(WindowSizeTest, SizesNoWindowCanHaveFailTheStartUp) {
  const SizeCase cases[] = {
      {"negative width", -1, 768},
      {"negative height", 1024, -1},
      {"both 40000", 40000, 40000},
      {"one past the largest", 8193, 600},
      {"most negative", -2147483647 - 1, 10},
  };
  for (const SizeCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string config =
        "headless:false,networking:false,window_horizontal_pixels:" + std::to_string(c.horizontal) +
        ",window_vertical_pixels:" + std::to_string(c.vertical) + ",";
    EXPECT_EQ(startEngine(config), -1);
    EXPECT_FALSE(kx::DisplayManager::getInstance().isStarted());
    stopEngine();
    const auto m = messages();
    EXPECT_EQ(
        countMessages(m, "DisplayManager::startUp(): Error! Cannot make a window of " +
                             std::to_string(c.horizontal) + " x " + std::to_string(c.vertical) +
                             " pixels (each side 0 for the desktop's, or 1 to 8192)."),
        1);
    // This text is the same for every row, so a count of 1 holds only while messages() gives the
    // current run without earlier rows' lines.
    EXPECT_EQ(countMessages(m, "GameManager::startUp(): Error! Starting display manager."), 1);
    EXPECT_EQ(countMessages(m, "** Game engine stopped **"), 1);
  }
}

}  // namespace
