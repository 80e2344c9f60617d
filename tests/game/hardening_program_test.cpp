// The real program, headless, ended by quit signals: each runs the normal shut-down
// (the log's closing lines) and the exit status names the signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/engine_fixture.h"
#include "support/game_process.h"

using kxtest::countContaining;
using kxtest::countMessages;

namespace {

// Waits until the log holds a line containing `part` (bounded).
bool waitForLog(const std::string &log_path, const std::string &part) {
  // Gives up after 500 looks 20 ms apart, about 10 s plus the reading time. Each look reads the
  // whole log again, so a line written before the call is found too.
  for (int i = 0; i < 500; i++) {
    if (countContaining(kxtest::logMessages(kxtest::readFile(log_path)), part) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// `name` goes into the expected log message as well as the failure trace, so it must be spelled as
// the program logs it.
struct SignalCase {
  const char *name;
  int signal_number;
  int after_ms;  // after the engine has started: 300 is in the splash, 4000 in the title
};

TEST(ProgramSignals, EachQuitSignalShutsTheGameDownCleanly) {
  const SignalCase cases[] = {
      {"SIGINT", SIGINT, 300},  {"SIGTERM", SIGTERM, 300},  {"SIGHUP", SIGHUP, 300},
      {"SIGINT", SIGINT, 4000}, {"SIGTERM", SIGTERM, 4000}, {"SIGHUP", SIGHUP, 4000},
  };
  // Each case gets its own directory, log and process, so the counts of 1 below are for a single
  // run.
  for (const SignalCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.after_ms) + " ms");
    kxtest::TempDirectory dir;
    const std::string config = dir.write("kx-config.txt", "headless:true,networking:false,\n");
    const std::string log = dir.path() + "/skyraid.log";
    kxtest::GameProcess program(log, config);
    ASSERT_GT(program.pid, 0);
    // The delay runs from this log line rather than from the launch, so a slow start does not
    // shift the signal into an earlier phase.
    ASSERT_TRUE(waitForLog(log, "** Game engine started **"));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    ASSERT_EQ(kill(program.pid, c.signal_number), 0);
    const int status = program.wait(std::chrono::seconds(20));
    ASSERT_NE(status, -1) << "the program did not end";
    // WEXITSTATUS has a meaning only after a normal exit, so this check must come first.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, without a shut-down";
    // SIGHUP (1) gives 129, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
    const auto m = kxtest::logMessages(kxtest::readFile(log));
    EXPECT_EQ(countMessages(m, std::string("GameManager::run(): Caught ") + c.name + " (" +
                                   std::to_string(c.signal_number) + "). Quitting."),
              1);
    EXPECT_EQ(countMessages(m, "** Game engine stopped **"), 1);
  }
}

TEST(ProgramWindow, ANegativeWindowSizeEndsTheStartUpCleanly) {
  // It used to end in SIGSEGV inside the window system.
  kxtest::TempDirectory dir;
  const std::string config =
      dir.write("kx-config.txt", "headless:false,networking:false,window_horizontal_pixels:-1,\n");
  const std::string log = dir.path() + "/skyraid.log";
  kxtest::GameProcess program(log, config);
  ASSERT_GT(program.pid, 0);
  // No signal is sent here: the program has to end by itself within the 20 s.
  const int status = program.wait(std::chrono::seconds(20));
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a failed start-up is reported as a failure";
  const auto m = kxtest::logMessages(kxtest::readFile(log));
  // The text stops before the height, which this configuration does not set.
  EXPECT_EQ(countContaining(m, "DisplayManager::startUp(): Error! Cannot make a window of -1 x "),
            1);
  EXPECT_EQ(countMessages(m, "Error starting game manager!"), 1);
  // The closing line is expected even though the start-up failed.
  EXPECT_EQ(countMessages(m, "** Game engine stopped **"), 1);
}

}  // namespace
