// Delve in a real window under the X display, played with real X input through xdotool:
// SPACE held down for a second and a half, then Q, recorded with delve's key repeat. The
// held key waits a turn at its press and again at each repeat (the window's own repeat
// is off), the recording keeps the repeat settings, and its replay, headless and fast,
// under a configuration without repeat, ends on the same step and hash with the same
// turns.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

// Starts delve in its run directory (where its font is) with the configuration file and
// the arguments, its output into `out`; the process id.
pid_t launch(const std::string &config, const std::string &log, const std::string &out,
             const char *arg1, const char *arg2, const char *arg3 = nullptr,
             const char *arg4 = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(KX_DELVE_DIR) != 0) _exit(126);
    if (!freopen(out.c_str(), "w", stdout)) _exit(125);
    setenv("KESTRIX_CONFIG", config.c_str(), 1);
    setenv("KESTRIX_LOG", log.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    execl("./delve", "delve", arg1, arg2, arg3, arg4, static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

int waitExit(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kxtest::pause(50);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The turn of the log's "Delve: the end at depth D, turn T" line; -1 without one.
int turns(const std::string &log) {
  const std::size_t at = log.find("Delve: the end at depth ");
  if (at == std::string::npos) return -1;
  const std::size_t turn = log.find(", turn ", at);
  return turn == std::string::npos ? -1 : std::atoi(log.c_str() + turn + 7);
}

TEST(DelveWindow, AHeldKeyRepeatsAndTheRecordingReplaysAlike) {
  kxtest::TempDirectory temp;
  const std::string with_repeat =
      temp.write("repeat.txt", "key_repeat_delay:250,\nkey_repeat_interval:100,\n");
  const std::string without = temp.write("plain.txt", "headless:true,\n");
  const std::string replay = temp.path() + "/run.replay";
  const pid_t pid = launch(with_repeat, temp.path() + "/recorded.log",
                           temp.path() + "/recorded.out", "--record", replay.c_str());
  ASSERT_GT(pid, 0);
  const std::string window = kxtest::findWindow("Kestrix");
  if (window.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "no delve window";
  }
  kxtest::run("xdotool windowfocus --sync " + window);
  kxtest::pause(300);
  kxtest::run("xdotool keydown space");
  kxtest::pause(1500);
  kxtest::run("xdotool keyup space");
  kxtest::pause(300);
  kxtest::run("xdotool key q");
  ASSERT_EQ(waitExit(pid, 10000), 0);
  const std::string recorded = kxtest::readFile(temp.path() + "/recorded.out");
  ASSERT_EQ(recorded.rfind("steps ", 0), 0u) << recorded;
  const std::string file = kxtest::readFile(replay);
  EXPECT_NE(file.find("\nconfig key_repeat_delay 250\nconfig key_repeat_interval 100\n"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find(" press SPACE U+0020\n"), std::string::npos) << file;
  const int played = turns(kxtest::readFile(temp.path() + "/recorded.log"));
  // The press, then repeats from 250 ms on every 100 ms: about a dozen in 1.5 s (a
  // loaded machine may take fewer steps).
  EXPECT_GE(played, 4);
  EXPECT_LE(played, 20);

  const pid_t again = launch(without, temp.path() + "/replayed.log", temp.path() + "/replayed.out",
                             "--headless", "--fast", "--replay", replay.c_str());
  ASSERT_GT(again, 0);
  EXPECT_EQ(waitExit(again, 60000), 0);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/replayed.out"), recorded);
  EXPECT_EQ(turns(kxtest::readFile(temp.path() + "/replayed.log")), played);
}

}  // namespace
