// The game loop against settings and events from outside: frame times out of range,
// frames that never keep up, quit signals and quits from any state.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/Event.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/internal/Platform.h"
#include "support/engine_fixture.h"
#include "world/Object.h"

using kxtest::countContaining;
using kxtest::countMessages;

namespace {

class LoopTest : public kxtest::EngineFixture {};

struct FrameTimeCase {
  const char *setting;
  int frame_time;
  const char *warning;  // "" for none
};

TEST_F(LoopTest, FrameTimesOutOfRangeAreBounded) {
  const FrameTimeCase cases[] = {
      {"3000000", 10000,
       "GameManager::startUp(): Warning! Frame time 3000000 ms out of range, using 10000 ms."},
      {"2147483647", 10000,
       "GameManager::startUp(): Warning! Frame time 2147483647 ms out of range, using 10000 ms."},
      {"-5", 0, "GameManager::startUp(): Warning! Frame time -5 ms out of range, using 0 ms."},
      {"10000", 10000, ""},
      {"0", 0, ""},
      {"33", 33, ""},
  };
  for (const FrameTimeCase &c : cases) {
    SCOPED_TRACE(c.setting);
    ASSERT_EQ(
        startEngine(std::string("headless:true,networking:false,frame_time:") + c.setting + ","),
        0);
    EXPECT_EQ(kx::GameManager::getInstance().getFrameTime(), c.frame_time);
    stopEngine();
    EXPECT_EQ(countContaining(messages(), "out of range, using"), *c.warning ? 1 : 0);
    if (*c.warning) {
      EXPECT_EQ(countMessages(messages(), c.warning), 1);
    }
  }
}

// Every frame overruns: the log gets at most a line a second (plus one when the loop
// ends), the first in its usual form, and the lines account for every overrun.
TEST_F(LoopTest, OverrunWarningsDoNotFloodTheLog) {
  ASSERT_EQ(startEngine("headless:true,networking:false,frame_time:1,"), 0);
  struct Slow : kx::Object {
    Slow() { registerInterest(kx::STEP_EVENT); }
    int eventHandler(const kx::Event *) override {
      kx::platform::sleepMilliseconds(4);
      return 1;
    }
  };
  new Slow;
  const int frames = 400;  // at least 1.6 s
  const auto run_start = std::chrono::steady_clock::now();
  runFrames(frames);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start).count();
  stopEngine();
  const auto m = messages();
  int lines = 0, overruns = 0;
  for (const std::string &line : m) {
    if (line.rfind("GameManager::run(): Can't keep up! frame_time 1 ms, split ", 0) != 0) continue;
    lines++;
    int split = 0, count = 0;
    if (std::sscanf(line.c_str(),
                    "GameManager::run(): Can't keep up! frame_time 1 ms, split %d ms (%d frames",
                    &split, &count) == 2)
      overruns += count;
    else
      overruns += 1;
  }
  EXPECT_GE(lines, 2);
  // The first overrun's own line, then at most one a second, then the closing count: a
  // loaded machine makes the run longer, never the lines more frequent.
  EXPECT_LE(lines, static_cast<int>(seconds) + 2) << "more than a line a second";
  EXPECT_LT(lines, frames / 20);
  EXPECT_EQ(overruns, frames - 1) << "the first frame never warns; every other one overran";
  ASSERT_FALSE(m.empty());
}

// A quit signal ends the loop after the frame in progress; the normal shut-down runs
// and the exit status names the signal. A later loop does not start.
struct SignalCase {
  int signal_number;
  const char *name;
};

TEST_F(LoopTest, QuitSignalsEndTheLoopAndSetTheExitStatus) {
  const SignalCase cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const SignalCase &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(startEngine("headless:true,networking:false,frame_time:5,"), 0);
    struct Raiser : kx::Object {
      explicit Raiser(int s) : signal_number(s) { registerInterest(kx::STEP_EVENT); }
      int eventHandler(const kx::Event *p_e) override {
        if (static_cast<const kx::EventStep *>(p_e)->getStepCount() == 3) raise(signal_number);
        return 1;
      }
      int signal_number;
    };
    new Raiser(c.signal_number);
    kx::GameManager &gm = kx::GameManager::getInstance();
    gm.run();
    EXPECT_EQ(gm.getStepCount(), 4) << "the loop ends after the frame of the signal";
    EXPECT_TRUE(gm.getQuit());
    EXPECT_EQ(gm.getExitStatus(), 128 + c.signal_number);
    gm.run();  // a second loop does not start
    EXPECT_EQ(gm.getStepCount(), 0);
    stopEngine();
    const auto m = messages();
    EXPECT_EQ(countMessages(m, std::string("GameManager::run(): Caught ") + c.name + " (" +
                                   std::to_string(c.signal_number) + "). Quitting."),
              1);
    EXPECT_EQ(countMessages(m, "** Game engine stopped **"), 1);
  }
  // After the shut-down the signals have their usual handling again.
  struct sigaction now;
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(LoopTest, AQuitEndsEveryLaterLoopUntilTheNextStart) {
  ASSERT_EQ(startEngine("headless:true,networking:false,frame_time:5,"), 0);
  kx::GameManager &gm = kx::GameManager::getInstance();
  EXPECT_FALSE(gm.getQuit());
  EXPECT_EQ(gm.getExitStatus(), 0);
  gm.quit();
  EXPECT_TRUE(gm.getGameOver());
  gm.run();
  EXPECT_EQ(gm.getStepCount(), 0) << "no frame ran";
  EXPECT_EQ(gm.getExitStatus(), 0);
  stopEngine();
  ASSERT_EQ(startEngine("headless:true,networking:false,frame_time:5,"), 0);
  EXPECT_FALSE(gm.getQuit()) << "a new start forgets the quit";
  runFrames(2);
  EXPECT_EQ(gm.getStepCount(), 2);
}

}  // namespace
