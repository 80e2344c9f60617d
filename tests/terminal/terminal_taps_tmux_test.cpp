// End to end: taps and a held key typed into a real tmux pane, timed as a person and a
// terminal's auto-repeat time them, reach the polling probe as a press for each tap and
// as one key down for the whole of a hold. The probe logs its presses ("probe press")
// and writes what it polls each step ("step N down KEYS pressed KEYS") on its output.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKeyboard.h"
#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

using kxtest::pause;
using kxtest::quote;
using kxtest::run;

constexpr int FRAME_MS = 33;  // the engine's default frame time

std::string readAll(const std::string &path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits up to 10 s for the file to hold `text`.
bool fileSays(const std::string &path, const std::string &text) {
  for (int waited = 0; waited < 10000; waited += 100) {
    if (readAll(path).find(text) != std::string::npos) return true;
    pause(100);
  }
  return false;
}

int count(const std::string &text, const std::string &what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The probe in a pane of a tmux server of its own.
class ProbePane {
 public:
  explicit ProbePane(const std::string &dir)
      : tmux("tmux -L kxtaps" + std::to_string(getpid()) + " -f /dev/null "),
        log(dir + "/game.log"),
        steps(dir + "/steps.txt") {
    run(tmux + "kill-server 2>/dev/null");
    run(tmux + "new-session -d -s g -x 80 -y 24 'env PS1=$ bash --norc --noprofile'");
    run(tmux + "set -g status off");
    pause(200);
    run(tmux + "send-keys -t g -l " +
        quote(std::string("env ALSOFT_DRIVERS=null KESTRIX_LOG=") + log + " " + KX_POLL_PROBE +
              " --terminal --keys --steps 100000 >" + steps + "; echo EXIT=$?"));
    run(tmux + "send-keys -t g Enter");
    started = fileSays(log, "Game engine started");
    pause(500);
  }
  ~ProbePane() { run(tmux + "kill-server 2>/dev/null"); }
  ProbePane(const ProbePane &) = delete;
  ProbePane &operator=(const ProbePane &) = delete;

  // Sends the key's byte at each of the times, in ms from now, by the steady clock (the
  // time a send takes does not add up).
  void sendAt(const std::string &key, const std::vector<int> &times) const {
    const auto start = std::chrono::steady_clock::now();
    for (int t : times) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(t));
      run(tmux + "send-keys -t g -l " + key);
    }
  }
  int presses(const std::string &key) const { return count(readAll(log), "probe press " + key); }
  // Stops the probe; true once it has said so (its step lines are then written).
  bool stop() const {
    run(tmux + "send-keys -t g C-c");
    return fileSays(log, "Game engine stopped");
  }

  const std::string tmux;
  const std::string log;
  const std::string steps;
  bool started = false;
};

TEST(TerminalTaps, EachTapIsAPressAndAHeldKeyStaysDownUntilItsRepeatsStop) {
  const kxtest::TempDirectory temp;
  ProbePane pane(temp.path());
  ASSERT_TRUE(pane.started);

  // Five taps of l at each spacing, a second apart (past the key's release).
  for (int spacing : {100, 150, 200, 300}) {
    SCOPED_TRACE("taps " + std::to_string(spacing) + " ms apart");
    const int before = pane.presses("L");
    std::vector<int> times;
    for (int i = 0; i < 5; i++) times.push_back(i * spacing);
    pane.sendAt("l", times);
    pause(1000);
    EXPECT_EQ(pane.presses("L") - before, 5);
  }

  // d held for 1.5 s as a terminal repeats it: its first byte, the terminal's delay
  // (400 ms), then a byte every 33 ms.
  constexpr int DELAY_MS = 400;
  constexpr int HOLD_MS = 1500;
  std::vector<int> hold = {0};
  for (int t = DELAY_MS; t <= DELAY_MS + HOLD_MS; t += 33) hold.push_back(t);
  pane.sendAt("d", hold);
  pause(1000);
  const int hold_presses = pane.presses("D");
  ASSERT_TRUE(pane.stop());

  // Each step the probe polled, D down or not.
  const std::string d = " " + std::to_string(kx::Keyboard::D);
  std::vector<bool> down;
  std::istringstream lines(readAll(pane.steps));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("step ", 0) != 0) continue;
    const std::size_t from = line.find(" down");
    const std::size_t to = line.find(" pressed");
    if (from == std::string::npos || to == std::string::npos) continue;
    const std::string keys = line.substr(from + 5, to - from - 5) + " ";
    down.push_back(keys.find(d + " ") != std::string::npos);
  }
  ASSERT_FALSE(down.empty());
  std::size_t first = 0;
  while (first < down.size() && !down[first]) first++;
  std::size_t last = down.size();
  while (last > first && !down[last - 1]) last--;
  ASSERT_LT(first, last) << "d was never down";
  int gaps = 0;
  for (std::size_t s = first; s < last; s++) gaps += down[s] ? 0 : 1;
  EXPECT_EQ(gaps, 0) << "d read as up during its hold";
  // Down from the first byte until the repeats stopped, released within the repeat
  // timeout (100 ms) after the last byte, give or take a frame at each end and the
  // sends' own time.
  const int down_ms = static_cast<int>(last - first) * FRAME_MS;
  const int hold_total = hold.back();
  EXPECT_GE(down_ms, hold_total - 2 * FRAME_MS);
  EXPECT_LE(down_ms, hold_total + 100 + 4 * FRAME_MS);
  // The first byte and the first repeat after the terminal's delay are a press each (the
  // repeat cannot be told from a second tap when it comes); the repeats after it none.
  EXPECT_GE(hold_presses, 1);
  EXPECT_LE(hold_presses, 3);
  std::printf("hold: %d presses, down %d ms for %d ms of bytes\n", hold_presses, down_ms,
              hold_total);
}

}  // namespace
