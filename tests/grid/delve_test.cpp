// The delve example, headless and fast, played by replay files written here: a script of
// key presses plays its turns, and replays of it end on the same step with the same world
// hash every time; different scripts end elsewhere; bad options are refused.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/engine_fixture.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err, log;
};

Outcome delve(const std::string &args, const std::string &dir) {
  const std::string command =
      "cd '" + dir + "' && KESTRIX_LOG=delve.log '" KX_DELVE "' " + args + " >out.txt 2>err.txt";
  Outcome run;
  const int rc = std::system(command.c_str());
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  run.out = kxtest::readFile(dir + "/out.txt");
  run.err = kxtest::readFile(dir + "/err.txt");
  run.log = kxtest::readFile(dir + "/delve.log");
  return run;
}

// A replay file of the default configuration whose steps press and release the keys of
// `keys` (one letter each: W A S D, or ' ' for SPACE), three steps apart, ending with
// `end_hash`.
std::string script(const std::string &keys, const std::string &end_hash, int &end_step) {
  std::string text =
      "kestrix-replay 1\nengine 4.21\nseed 12345\nconfig frame_time 33\n"
      "config window_horizontal_chars 80\nconfig window_vertical_chars 24\n"
      "config window_horizontal_pixels 1024\nconfig window_vertical_pixels 768\n"
      "config font_scale 2\nconfig grid_width 20\nconfig grid_height 8\nconfig networking true\n";
  int step = 5;
  for (char k : keys) {
    const std::string key = k == ' ' ? "SPACE" : std::string(1, k);
    text += std::to_string(step) + " press " + key + "\n";
    text += std::to_string(step + 1) + " release " + key + "\n";
    step += 3;
  }
  end_step = step + 5;
  return text + "end " + std::to_string(end_step) + " hash " + end_hash + "\n";
}

// The turn of the log's "Delve: the end at depth D, turn T" line; -1 without one.
int turns(const std::string &log) {
  const std::size_t at = log.find("Delve: the end at depth ");
  if (at == std::string::npos) return -1;
  const std::size_t turn = log.find(", turn ", at);
  if (turn == std::string::npos) return -1;
  return std::atoi(log.c_str() + turn + 7);
}

// The step count and hash of a "steps N hash H" line that is the whole output.
bool parseSummary(const std::string &out, int &steps, std::string &hash) {
  char hex[17] = {};
  int used = 0;
  if (std::sscanf(out.c_str(), "steps %d hash %16[0-9a-f]%n", &steps, hex, &used) != 2)
    return false;
  hash = hex;
  return hash.size() == 16 && out.substr(static_cast<std::size_t>(used)) == "\n";
}

struct Script {
  const char *name;
  const char *keys;
};
const Script kScripts[] = {
    {"square", "DDDDSSSSAAAAWWWW"},
    {"wander", "DDDDDDSSSSSSAAAAAAWWWWWWDDSSDDSS    "},
    {"waits", "          "},
};

TEST(DelveReplay, ScriptsPlayTheirTurnsAndReplayToTheSameHash) {
  std::string first_summary;
  for (const Script &s : kScripts) {
    SCOPED_TRACE(s.name);
    kxtest::TempDirectory temp;
    temp.write("kx-config.txt", "headless:true,\n");
    int end_step = 0;
    // The first run learns the hash at the end: it departs from the made-up one.
    temp.write("run.replay", script(s.keys, "0000000000000000", end_step));
    const Outcome learn =
        delve("--headless --fast --replay run.replay --snapshot 20:shot.txt", temp.path());
    // The screen of step 20: the HUD's row, the hero once, walls and floor in sight.
    const std::string shot = kxtest::readFile(temp.path() + "/shot.txt");
    const std::string screen = shot.substr(0, shot.find("\n\n"));
    EXPECT_NE(screen.find("Health"), std::string::npos) << shot;
    EXPECT_NE(screen.find("Depth 1"), std::string::npos) << shot;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '@'), 1) << shot;
    EXPECT_NE(screen.find('#'), std::string::npos) << shot;
    EXPECT_NE(screen.find('.'), std::string::npos) << shot;
    EXPECT_EQ(learn.status, 1) << learn.err;
    int steps = -1;
    std::string hash;
    ASSERT_TRUE(parseSummary(learn.out, steps, hash)) << learn.out << learn.err;
    EXPECT_EQ(steps, end_step);
    EXPECT_GT(turns(learn.log), 0) << learn.log;  // the presses made turns
    temp.write("run.replay", script(s.keys, hash, end_step));
    for (int again = 0; again < 2; again++) {
      const Outcome replay = delve("--headless --fast --replay run.replay", temp.path());
      EXPECT_EQ(replay.status, 0) << replay.err;
      EXPECT_EQ(replay.out, learn.out);
      EXPECT_EQ(turns(replay.log), turns(learn.log));
    }
    EXPECT_NE(learn.out, first_summary);  // each script ends somewhere else
    if (first_summary.empty()) first_summary = learn.out;
  }
}

TEST(DelveOptions, BadOptionsAreRefused) {
  kxtest::TempDirectory temp;
  const char *const bad[] = {
      "--seed", "--seed -4", "--seed x", "--bogus", "--replay none.replay", "--snapshot 12"};
  for (const char *args : bad) {
    SCOPED_TRACE(args);
    const Outcome run = delve(std::string(args) + " --headless", temp.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("delve: ", 0), 0u) << run.err;
  }
}

}  // namespace
