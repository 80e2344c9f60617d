// End to end: keys typed into a real tmux pane reach a small game (the polling probe,
// logging its presses) as themselves: the key, the character typed and the modifiers.
// tmux sends each key as its terminal would; -H sends raw bytes of other terminals. The
// run is recorded, and its replay gives the same presses and the recorded hash.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

using kxtest::pause;
using kxtest::quote;
using kxtest::run;

// Waits up to 10 s for the game's log to hold `text`.
bool logSays(const std::string &log, const std::string &text) {
  for (int waited = 0; waited < 10000; waited += 100) {
    std::ifstream in(log);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.find(text) != std::string::npos) return true;
    pause(100);
  }
  return false;
}

// The probe's press lines in a log, from "probe press " on.
std::vector<std::string> pressesLogged(const std::string &log) {
  std::vector<std::string> logged;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("probe press ");
    if (at != std::string::npos) logged.push_back(line.substr(at + 12));
  }
  return logged;
}

TEST(TerminalKeys, EachKeyTypedInAPaneReachesTheGameAsItself) {
  const kxtest::TempDirectory temp;
  const std::string tmux = "tmux -L kxkeys" + std::to_string(getpid()) + " -f /dev/null ";
  run(tmux + "kill-server 2>/dev/null");
  run(tmux + "new-session -d -s g -x 80 -y 24 'env PS1=$ bash --norc --noprofile'");
  run(tmux + "set -g status off");
  pause(200);
  const std::string log = temp.path() + "/game.log";
  const std::string replay = temp.path() + "/keys.replay";
  run(tmux + "send-keys -t g -l " +
      quote(std::string("env ALSOFT_DRIVERS=null KESTRIX_LOG=") + log + " " + KX_POLL_PROBE +
            " --terminal --keys --steps 100000 --record " + replay + "; echo EXIT=$?"));
  run(tmux + "send-keys -t g Enter");
  ASSERT_TRUE(logSays(log, "Game engine started"));
  pause(500);

  const struct {
    const char *send;  // send-keys arguments
    const char *logged;
  } cases[] = {
      {"-l '>'", "UNDEFINED_KEY U+003E"},
      {"-l '?'", "UNDEFINED_KEY U+003F"},
      {"C-x", "X ctrl"},
      {"M-x", "X U+0078 alt"},
      {"-l A", "A U+0041 shift"},
      {"Home", "HOME"},
      {"NPage", "PAGE_DOWN"},
      {"F5", "F5"},
      // The Linux console's F1 and rxvt's Ctrl+Page Up, as raw bytes.
      {"-H 1b 5b 5b 41", "F1"},
      {"-H 1b 5b 35 5e", "PAGE_UP ctrl"},
      {"-l 'é'", "UNDEFINED_KEY U+00E9"},
      // The keypad's 7 as a terminal in application keypad mode sends it (no character:
      // the sequence names the key alone).
      {"-H 1b 4f 77", "NUMPAD7"},
  };
  // Apart by more than the terminal's tap hold (500 ms): Ctrl+X and Alt+X are the same key.
  for (const auto &c : cases) {
    run(tmux + "send-keys -t g " + c.send);
    pause(700);
  }
  run(tmux + "send-keys -t g C-c");
  const bool stopped = logSays(log, "Game engine stopped");
  run(tmux + "kill-server 2>/dev/null");
  ASSERT_TRUE(stopped);

  std::vector<std::string> expected;
  for (const auto &c : cases) expected.emplace_back(c.logged);
  EXPECT_EQ(pressesLogged(log), expected);

  // The recording keeps the characters and the modifiers, and replays them.
  const std::string recorded = kxtest::readFile(replay);
  EXPECT_NE(recorded.find(" press X U+0078 alt\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(" press UNDEFINED_KEY U+00E9\n"), std::string::npos) << recorded;
  const std::string replay_log = temp.path() + "/replay.log";
  int status = -1;
  run(std::string("env KESTRIX_LOG=") + replay_log + " " + KX_POLL_PROBE +
          " --headless --fast --replay " + replay + " >/dev/null",
      &status);
  EXPECT_EQ(status, 0) << "the replay ends with the recorded hash";
  EXPECT_EQ(pressesLogged(replay_log), expected);
}

}  // namespace
