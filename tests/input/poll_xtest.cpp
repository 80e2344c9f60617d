// Polling (isKeyDown, wasKeyPressed, isButtonDown, getPointer) in a real window under X
// with real input from xdotool, recorded; the replay, headless and fast, gives the same
// answers at every step as the live run did.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKeyboard.h"
#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

using kxtest::pause;
using kxtest::readFile;
using kxtest::run;

// Starts the probe with the arguments, its output in `out`; returns its pid.
pid_t launch(const std::vector<std::string> &args, const std::string &dir, const std::string &out) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!freopen(out.c_str(), "w", stdout)) _exit(125);
    setenv("KESTRIX_LOG", (dir + "/probe.log").c_str(), 1);
    unsetenv("KESTRIX_CONFIG");
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(KX_POLL_PROBE));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execv(KX_POLL_PROBE, argv.data());
    _exit(127);
  }
  return pid;
}

int waitExit(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pause(50);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

// The lines of the probe's output that mention `word` followed by ` N` for the key.
int countWith(const std::string &out, const std::string &part) {
  std::istringstream in(out);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(part) != std::string::npos;
  return count;
}

TEST(Polling, ReplayAnswersEveryStepAsTheLiveRunDid) {
  kxtest::TempDirectory temp;
  const std::string replay = temp.path() + "/probe.replay";
  const pid_t live =
      launch({"--record", replay, "--steps", "300"}, temp.path(), temp.path() + "/live.txt");
  ASSERT_GT(live, 0);
  const std::string window = kxtest::findWindow("Kestrix");
  ASSERT_FALSE(window.empty()) << "no probe window";
  run("xdotool windowfocus --sync " + window);
  pause(300);
  run("xdotool keydown w");
  pause(600);
  run("xdotool keyup w key d");
  run("xdotool mousemove --window " + window + " 512 384");
  pause(200);
  run("xdotool mousedown 1");
  pause(400);
  run("xdotool mouseup 1");
  ASSERT_EQ(waitExit(live, 30000), 0);
  const std::string live_out = readFile(temp.path() + "/live.txt");

  // The live run saw W held for several steps and pressed in exactly one, D tapped once,
  // the left button held, the pointer in the middle of the 80 x 24 view.
  const std::string w = " " + std::to_string(kx::Keyboard::W);
  const std::string d = " " + std::to_string(kx::Keyboard::D);
  EXPECT_GE(countWith(live_out, "down" + w + " pressed"), 5) << live_out;
  EXPECT_EQ(countWith(live_out, "pressed" + w + " buttons"), 1) << live_out;
  EXPECT_EQ(countWith(live_out, "pressed" + d + " buttons"), 1) << live_out;
  EXPECT_GE(countWith(live_out, "buttons 0 pointer 40.00,12.00"), 3) << live_out;

  const pid_t again = launch({"--headless", "--fast", "--replay", replay, "--steps", "300"},
                             temp.path(), temp.path() + "/replayed.txt");
  ASSERT_EQ(waitExit(again, 30000), 0);
  const std::string replayed = readFile(temp.path() + "/replayed.txt");
  EXPECT_EQ(replayed, live_out);
  EXPECT_EQ(countWith(replayed, "step "), 300);
}

}  // namespace
