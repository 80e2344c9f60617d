// The display picks its front end from the configuration alone: headless, the terminal or
// the window. Each case starts the whole engine and looks at what it got.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "backends/window/WindowBackend.h"
#include "graphics/DisplayManager.h"
#include "input/InputManager.h"
#include "support/engine_fixture.h"

using kxtest::countContaining;
using kxtest::EngineFixture;

namespace {

struct Choice {
  const char *name;
  const char *config;
  bool shows_frames;
  bool has_window;
};

const Choice CHOICES[] = {
    {"headless", "headless:true,", false, false},
    {"window", "headless:false,", true, true},
    // headless wins over the terminal setting: nothing is shown and nothing is read
    {"headless over terminal", "headless:true,display:terminal,", false, false},
};

class BackendChoice : public EngineFixture, public ::testing::WithParamInterface<Choice> {};

}  // namespace

TEST_P(BackendChoice, IsMadeByTheConfiguration) {
  const Choice &choice = GetParam();
  ASSERT_EQ(startEngine(std::string(choice.config) + "font_file:" + KX_FONT_FILE + ","), 0);
  const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  EXPECT_EQ(dm.showsFrames(), choice.shows_frames);
  EXPECT_EQ(kx::renderWindow() != nullptr, choice.has_window);
  EXPECT_TRUE(kx::InputManager::getInstance().isStarted());
  // Drawing succeeds exactly where frames are shown; the screen of cells takes it anyway.
  EXPECT_EQ(dm.drawCharacter(kx::Vector(2, 1), 'K', kx::WHITE), choice.shows_frames ? 0 : -1);
  EXPECT_EQ(dm.getScreenCell(2, 1).ch, 'K');
  runFrames(2);
  stopEngine();
}

INSTANTIATE_TEST_SUITE_P(Settings, BackendChoice, ::testing::ValuesIn(CHOICES),
                         [](const ::testing::TestParamInfo<Choice> &param) {
                           std::string name = param.param.name;
                           for (char &c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// The terminal front end is chosen by its setting: without a terminal to play in (a
// process with no controlling terminal), the start-up fails with its own message and no
// window is ever made.
class TerminalChoice : public EngineFixture {};

TEST_F(TerminalChoice, WithoutATerminalFailsWithoutAWindow) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // no controlling terminal from here on
    const int result = startEngine("headless:false,display:terminal,");
    const bool said = countContaining(messages(), "No terminal to play in") == 1;
    const bool windowless = kx::renderWindow() == nullptr;
    _exit(result == -1 && said && windowless ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
