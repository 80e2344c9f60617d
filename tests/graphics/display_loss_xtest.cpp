// The real program's window closed or lost from outside: a close during the splash
// quits the program there; a window destroyed by another client and a connection to
// the X server that is cut each run the normal shut-down and exit with their status.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "support/engine_fixture.h"
#include "support/game_process.h"
#include "support/shell.h"

using kxtest::countContaining;
using kxtest::countMessages;

namespace {

using kxtest::runLine;

std::string findWindow() {
  for (int i = 0; i < 200; i++) {
    const std::string id = runLine("xdotool search --name '^Kestrix$' 2>/dev/null | head -1");
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The step number written before the log line that holds `part`; -1 when none.
int stepOf(const std::string &log_text, const std::string &part) {
  std::size_t at = log_text.find(part);
  if (at == std::string::npos) return -1;
  const std::size_t line = log_text.rfind('\n', at);
  const std::string start = log_text.substr(line == std::string::npos ? 0 : line + 1);
  char time[32];
  int step = -1;
  if (std::sscanf(start.c_str(), "%31s %d", time, &step) != 2) return -1;
  return step;
}

struct LossCase {
  const char *name;
  int after_ms;         // after the window appears: 300 is in the splash, 4500 in the title
  std::string command;  // what is done to the window; the id is appended
  int status;           // expected exit status
  const char *message;  // a line the log must hold
};

TEST(DisplayLoss, TheWindowClosedOrLostFromOutsideEndsTheProgramCleanly) {
  const std::string tool = KX_CLOSE_WINDOW;
  const LossCase cases[] = {
      {"close during the splash", 300, tool + " ", 0, ""},
      {"close in the title", 4500, tool + " ", 0, ""},
      {"window destroyed", 4500, tool + " --destroy ", 3,
       "DisplayManager: Error! The window system refused request"},
      {"connection killed", 4500, "xdotool windowkill ", 4,
       "DisplayManager: Error! Lost the connection to the window system. Shutting down."},
  };
  for (const LossCase &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory dir;
    const std::string log = dir.path() + "/skyraid.log";
    kxtest::GameProcess program(log);
    ASSERT_GT(program.pid, 0);
    const std::string id = findWindow();
    ASSERT_FALSE(id.empty()) << "no window";
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    std::system((c.command + id).c_str());
    const int status = program.wait(std::chrono::seconds(20));
    ASSERT_NE(status, -1) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string text = kxtest::readFile(log);
    const auto m = kxtest::logMessages(text);
    if (*c.message) {
      EXPECT_EQ(countContaining(m, c.message), 1) << text;
    }
    EXPECT_EQ(countMessages(m, "** Game engine stopped **"), 1) << text;
    if (c.after_ms < 1000) {
      // The splash's own loop was the last: no title loop ran its frames until the
      // leftover splash ended the program (about 80 frames later).
      const int step = stepOf(text, "** Game engine stopped **");
      EXPECT_GE(step, 0);
      EXPECT_LT(step, 40) << text;
    }
  }
}

}  // namespace
