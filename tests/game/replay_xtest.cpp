// Record and replay end to end: the real skyraid in a real window under the X display,
// played with real X input through xdotool (title, controls, P, moves, fire, bomb, Q,
// Q), recorded; then replayed headless and fast. The replay prints the recorded run's
// "steps N hash H" line and draws the same screens at every step snapshotted. Both runs
// report the snapshots asked for past the run's end. A flood of X input in one step is
// taken over several steps, at most as many a step as a replay file may hold, so the
// recording replays.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

using kxtest::readFile;

using kxtest::pause;
using kxtest::run;

// The program's own lines of a standard error text (the window library adds its own).
std::string ownLines(const std::string &text) {
  std::string own;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, 9, "skyraid: ") == 0) own += text.substr(at, end - at);
    at = end;
  }
  return own;
}

// Snapshots every 5 steps up to step 3000, into `dir`.
std::vector<std::string> snapshotArgs(const std::string &dir) {
  std::vector<std::string> args;
  for (int step = 0; step <= 3000; step += 5) {
    args.push_back("--snapshot");
    args.push_back(std::to_string(step) + ":" + dir + "/" + std::to_string(step) + ".txt");
  }
  return args;
}

class RecordReplay : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Starts skyraid in its run directory with the arguments, standard output to `out` and
  // standard error to `out` + ".err".
  void launch(const std::vector<std::string> &args, const std::string &out) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(KX_GAME_DIR) != 0) _exit(126);
      if (!freopen(out.c_str(), "w", stdout)) _exit(125);
      if (!freopen((out + ".err").c_str(), "w", stderr)) _exit(125);
      setenv("KESTRIX_LOG", (temp.path() + "/skyraid.log").c_str(), 1);
      if (driver)
        setenv("ALSOFT_DRIVERS", driver, 1);
      else
        unsetenv("ALSOFT_DRIVERS");
      std::vector<char *> argv;
      argv.push_back(const_cast<char *>("skyraid"));
      for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
      argv.push_back(nullptr);
      execv("./skyraid", argv.data());
      _exit(127);
    }
  }

  int waitExit(int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pause(50);
    }
    return -1;
  }

  void xdo(const std::string &args) {
    int status = 0;
    run("xdotool " + args, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args;
  }

  // Finds the skyraid window: its X id, or "".
  kxtest::TempDirectory temp;
  pid_t pid = -1;
  const char *driver = "null";  // ALSOFT_DRIVERS of the programs launched; none when null
};

TEST_F(RecordReplay, WindowedRunRecordedWithXInputReplaysHeadlessAlike) {
  const std::string replay = temp.path() + "/run.replay";
  mkdir((temp.path() + "/recorded").c_str(), 0755);
  mkdir((temp.path() + "/replayed").c_str(), 0755);

  std::vector<std::string> args = {"--record", replay};
  for (const std::string &arg : snapshotArgs(temp.path() + "/recorded")) args.push_back(arg);
  launch(args, temp.path() + "/recorded.out");
  const std::string window = kxtest::findWindow("Kestrix");
  ASSERT_FALSE(window.empty()) << "no skyraid window";
  xdo("windowfocus --sync " + window);
  pause(300);

  xdo("key Return");  // skips the splash
  pause(1500);
  xdo("keydown Tab");
  pause(700);
  xdo("keyup Tab");
  pause(500);
  xdo("key p");
  pause(1000);
  xdo("keydown d keydown w");
  pause(500);
  xdo("keyup d keyup w");
  xdo("mousemove --window " + window + " 900 200");
  pause(100);
  xdo("click 1");
  pause(150);
  xdo("key space");
  pause(700);
  xdo("key q");  // gives up: the game-over screen, then the title
  // Q again until the title is back and takes it (the game-over screen ignores it).
  int status = -1;
  for (int tries = 0; tries < 20 && status == -1; tries++) {
    pause(1500);
    xdo("key q");
    status = waitExit(1000);
  }
  if (status == -1) status = waitExit(10000);
  // The snapshots reach past the run's end: the run says so and fails, having recorded.
  ASSERT_EQ(status, 1);
  const std::string recorded = readFile(temp.path() + "/recorded.out");
  ASSERT_EQ(recorded.rfind("steps ", 0), 0u) << recorded;
  const std::string steps = recorded.substr(6, recorded.find(' ', 6) - 6);
  const std::string recorded_err = ownLines(readFile(temp.path() + "/recorded.out.err"));
  EXPECT_EQ(recorded_err.rfind("skyraid: snapshot at step ", 0), 0u) << recorded_err;
  EXPECT_NE(recorded_err.find(" was not taken: the run ended at step " + steps + " ("),
            std::string::npos)
      << recorded_err;

  // The file holds the input as it came: presses with what they typed, held keys, a
  // click, the button held.
  const std::string file = readFile(replay);
  for (const char *line : {" press ENTER\n", " press TAB\n", " release TAB\n", " press P U+0070\n",
                           " press D U+0064\n", " press W U+0077\n", " click LEFT ",
                           " press SPACE U+0020\n", " press Q U+0071\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;

  std::vector<std::string> replay_args = {"--headless", "--fast", "--replay", replay};
  for (const std::string &arg : snapshotArgs(temp.path() + "/replayed")) replay_args.push_back(arg);
  launch(replay_args, temp.path() + "/replayed.out");
  ASSERT_EQ(waitExit(60000), 1);
  EXPECT_EQ(readFile(temp.path() + "/replayed.out"), recorded);
  // The replay's own end check passed: its one complaint is the same late snapshot.
  std::string expected_err = recorded_err;
  expected_err.replace(expected_err.find("/recorded/"), 10, "/replayed/");
  EXPECT_EQ(ownLines(readFile(temp.path() + "/replayed.out.err")), expected_err);

  int compared = 0, playing = 0, title = 0;
  for (int step = 0; step <= 3000; step += 5) {
    const std::string name = "/" + std::to_string(step) + ".txt";
    const std::string shot = readFile(temp.path() + "/recorded" + name);
    EXPECT_EQ(readFile(temp.path() + "/replayed" + name), shot) << "step " << step;
    if (shot.empty()) continue;
    compared++;
    playing += shot.find("Points:") != std::string::npos;
    title += shot.find("P  play") != std::string::npos;
  }
  EXPECT_GT(compared, 50);
  EXPECT_GT(playing, 5) << "snapshots during play";
  EXPECT_GT(title, 5) << "snapshots of the title";

  // Replayed without an audio device (a driver that does not exist, and none named):
  // the same run.
  const struct {
    const char *name;
    const char *driver;
  } no_device[] = {{"no such driver", "nosuchdriver"}, {"no driver named", nullptr}};
  for (const auto &c : no_device) {
    SCOPED_TRACE(c.name);
    driver = c.driver;
    launch({"--headless", "--fast", "--replay", replay}, temp.path() + "/silent.out");
    ASSERT_EQ(waitExit(60000), 0);
    EXPECT_EQ(readFile(temp.path() + "/silent.out"), recorded);
  }
}

// Closing the window while a replay plays ends the program there, during the start-up
// splash too (which the replay below never skips); the cut replay is still checked
// against its recording and says where it stopped.
TEST_F(RecordReplay, ClosingTheWindowDuringAReplayQuits) {
  const std::string kept = readFile(std::string(KX_TEST_DATA_DIR) + "/replay/skyraid-game.replay");
  // The kept replay's header (every line before the first step's), and no input.
  std::string header;
  for (std::size_t at = 0;
       at < kept.size() && !std::isdigit(static_cast<unsigned char>(kept[at]));) {
    const std::size_t next = kept.find('\n', at) + 1;
    header += kept.substr(at, next - at);
    at = next;
  }
  const std::string replay = temp.write("idle.replay", header + "end 900 hash 0123456789abcdef\n");
  launch({"--replay", replay}, temp.path() + "/replayed.out");
  const std::string window = kxtest::findWindow("Kestrix");
  ASSERT_FALSE(window.empty()) << "no skyraid window";
  pause(300);
  ASSERT_EQ(std::system((std::string(KX_CLOSE_WINDOW) + " " + window).c_str()), 0);
  // The replay still ends with its line and its check, which says where it stopped.
  EXPECT_EQ(waitExit(2000), 1) << "still running, or the cut replay was not checked";
  const std::string out = readFile(temp.path() + "/replayed.out");
  EXPECT_EQ(out.rfind("steps ", 0), 0u) << out;
  EXPECT_NE(readFile(temp.path() + "/replayed.out.err")
                .find("the recording ended at step 900 with hash 0123456789abcdef"),
            std::string::npos);
}

// A flood of key events that reaches the game in one step (the game stopped while the X
// server queues them) is taken 256 events a step, the bound a replay file keeps to: the
// recording holds steps full to that bound and none beyond, and replays to the same end.
TEST_F(RecordReplay, FloodOfXInputInOneStepIsSpreadAndTheRecordingReplays) {
  const std::string replay = temp.path() + "/flood.replay";
  launch({"--record", replay}, temp.path() + "/recorded.out");
  const std::string window = kxtest::findWindow("Kestrix");
  ASSERT_FALSE(window.empty()) << "no skyraid window";
  xdo("windowfocus --sync " + window);
  pause(300);
  xdo("key Return");  // skips the splash: the title ignores X and Y
  pause(1500);
  // 400 presses and 400 releases, X and Y in turn, all queued while the game is stopped.
  // A key pressed again within 2 ms of its release looks like the keyboard's own repeat
  // to the window library, which drops both: 4 ms between keys keeps them apart.
  std::string keys = "key --delay 4";
  for (int n = 0; n < 400; n++) keys += n % 2 ? " y" : " x";
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  xdo(keys);
  pause(300);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  pause(1000);
  xdo("key q");  // the title takes it: the program ends
  ASSERT_EQ(waitExit(20000), 0);
  const std::string recorded = readFile(temp.path() + "/recorded.out");
  ASSERT_EQ(recorded.rfind("steps ", 0), 0u) << recorded;

  // The events of each step: X's and Y's presses and releases.
  std::map<int, int> per_step;
  std::istringstream lines(readFile(replay));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int step = 0;
    std::string kind, key;
    if (!(words >> step >> kind >> key)) continue;
    if ((kind == "press" || kind == "release") && (key == "X" || key == "Y")) per_step[step]++;
  }
  int most = 0, all = 0;
  for (const auto &entry : per_step) {
    most = std::max(most, entry.second);
    all += entry.second;
  }
  EXPECT_EQ(all, 800);
  EXPECT_EQ(most, 256) << "the flood was not taken over steps full to the bound";
  EXPECT_GE(per_step.size(), 4u);

  launch({"--headless", "--fast", "--replay", replay}, temp.path() + "/replayed.out");
  ASSERT_EQ(waitExit(60000), 0) << readFile(temp.path() + "/replayed.out.err");
  EXPECT_EQ(readFile(temp.path() + "/replayed.out"), recorded);
}

}  // namespace
