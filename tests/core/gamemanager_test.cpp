// GameManager: start-up, the game loop and shut-down, in a headless engine.

#include "core/GameManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/LogManager.h"
#include "core/internal/Platform.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

using kxtest::countContaining;
using kxtest::countMessages;
using kxtest::EngineFixture;

// Records the step count of every step event it receives.
class StepRecorder : public kx::Object {
 public:
  // The vector belongs to the test and must outlive the stepping. With the default of -1 the
  // recorder never ends the loop, because steps count up from 0.
  explicit StepRecorder(std::vector<int> *steps_in, int game_over_at = -1)
      : p_steps(steps_in), stop_at(game_over_at) {
    registerInterest(kx::STEP_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    // The cast below is unchecked, so other event types have to be turned away first.
    if (p_e->getType() != kx::STEP_EVENT) return 0;
    const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
    p_steps->push_back(step);
    // The step is stored before game over is set, so the stopping step is part of the record.
    if (step == stop_at) kx::GameManager::getInstance().setGameOver(true);
    return 1;
  }

 private:
  std::vector<int> *p_steps;
  int stop_at;
};

// Only the first four and last two lines are fixed; whatever is logged between them may vary as
// long as it has no "Error". The size assertion keeps the iterator range and the index from the
// end valid.
TEST_F(EngineFixture, StartUpWritesTheBannerAndShutDownTheClosingLines) {
  ASSERT_EQ(startEngine(), 0);
  runFrames(3);
  stopEngine();
  const std::vector<std::string> expected = {
      "****************************************************",
      "** Kestrix version 4.21 **",
      "** Game engine started **",
      "****************************************************",
  };
  const auto lines = messages();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
  EXPECT_EQ(lines[lines.size() - 2], "****************************************************");
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
  EXPECT_EQ(countContaining(lines, "Error"), 0);
}

// The level is raised before the start because the manager lines are written during it. Managers
// stop in the reverse of their starting order. Networking is off, which keeps the network manager
// out of the list.
TEST_F(EngineFixture, VerboseStartUpAndShutDownFollowTheManagerOrder) {
  kx::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(startEngine("headless:true,random_seed:-1,networking:false,"), 0);
  stopEngine();
  kx::LogManager::getInstance().setLogLevel(0);
  const auto lines = messages();
  std::vector<std::string> order;
  for (const std::string &m : lines)
    if (m.find("manager started.") != std::string::npos ||
        m.find("Manager started.") != std::string::npos ||
        m.find("manager stopped") != std::string::npos)
      order.push_back(m);
  EXPECT_EQ(order,
            (std::vector<std::string>{
                "Log Manager started.", "Display manager started.", "Input manager started.",
                "Resource manager started.", "World manager started.", "Path manager started.",
                "Path manager stopped", "World manager stopped", "Resource manager stopped",
                "Input manager stopped", "Display manager stopped"}));
  EXPECT_EQ(countMessages(lines, "Kestrix configuration:"), 1);
  EXPECT_EQ(countMessages(lines, "  Networking: false"), 1);
  EXPECT_EQ(countMessages(lines, "Working directory:"), 1);
  EXPECT_EQ(countMessages(lines, "  " + temp.path()), 1);
  EXPECT_EQ(countMessages(lines, "GameManager successfully started."), 1);
}

// Zero counts as a real seed; only -1 means no seeding. The third case expects one seed line
// although the second start logged one too, so messages() has to cover a single run.
TEST_F(EngineFixture, SeedSettings) {
  struct Case {
    const char *config;
    bool seeded;
  };
  const Case cases[] = {
      {"random_seed:-1,", false}, {"random_seed:0,", true}, {"random_seed:1234,", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.config);
    kx::LogManager::getInstance().setLogLevel(10);
    ASSERT_EQ(startEngine(std::string("headless:true,") + c.config), 0);
    stopEngine();
    kx::LogManager::getInstance().setLogLevel(0);
    const int seed_lines =
        countContaining(messages(), "GameManager()::startUp(): srand() seed with");
    EXPECT_EQ(seed_lines, c.seeded ? 1 : 0);
  }
  // A fixed seed gives the C library generator a fixed sequence.
  ASSERT_EQ(startEngine("headless:true,random_seed:1234,"), 0);
  // This draw must come before any other call to rand(), or it would not match the first draw
  // after srand(1234).
  const int first = rand();
  stopEngine();
  srand(1234);
  EXPECT_EQ(first, rand());
}

// The refused call returns -1 and leaves the running engine to be stopped once, as usual.
TEST_F(EngineFixture, SecondStartUpIsRefused) {
  ASSERT_EQ(startEngine(), 0);
  EXPECT_EQ(kx::GameManager::getInstance().startUp(), -1);
  stopEngine();
  EXPECT_EQ(
      countMessages(messages(), "GameManager::startup(): Warning! GameManager already started."),
      1);
}

TEST_F(EngineFixture, GameOverDuringAStepFinishesThatFrame) {
  ASSERT_EQ(startEngine(), 0);
  std::vector<int> steps;
  // Stopping at step 4 still records five steps, 0 to 4, and the counter then moves on to 5.
  new StepRecorder(&steps, 4);
  kx::GameManager::getInstance().run();
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(kx::GameManager::getInstance().getStepCount(), 5)
      << "counted once more before run returns";
  // A second run starts again at step 0.
  steps.clear();
  // The recorder from the first run is still in the world and appends to the same vector, hence
  // the clear. Two frames end before step 4, so it does not set game over again.
  runFrames(2);
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
}

// Both settings are tried at level 1, where the start and stop lines are logged; with networking
// off neither may appear.
TEST_F(EngineFixture, NetworkingSettingControlsTheNetworkManager) {
  for (bool networking : {true, false}) {
    SCOPED_TRACE(networking);
    kx::LogManager::getInstance().setLogLevel(1);
    ASSERT_EQ(
        startEngine(std::string("headless:true,networking:") + (networking ? "true," : "false,")),
        0);
    runFrames(2);
    stopEngine();
    kx::LogManager::getInstance().setLogLevel(0);
    const auto lines = messages();
    EXPECT_EQ(countMessages(lines, "Network manager started."), networking ? 1 : 0);
    EXPECT_EQ(countMessages(lines, "Network manager stopped"), networking ? 1 : 0);
  }
}

TEST_F(EngineFixture, SlowFramesWarnButNotOnTheFirstFrame) {
  ASSERT_EQ(startEngine("headless:true,frame_time:5,"), 0);
  // Steps 0, 1 and 2 take longer than a frame: the first frame never warns.
  struct Slow : kx::Object {
    Slow() { registerInterest(kx::STEP_EVENT); }
    int eventHandler(const kx::Event *p_e) override {
      const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
      // Sleeping 12 ms overruns the 5 ms frame. Later steps return at once, so they add no
      // deliberate overrun.
      if (step <= 2) kx::platform::sleepMilliseconds(12);
      return 1;
    }
  };
  new Slow;
  runFrames(5);
  stopEngine();
  // Step 0 is exempt, which leaves the overruns of steps 1 and 2. Step 1 gets its own line; step 2
  // follows within a second, so it is reported when the loop ends. Matching the prefix alone
  // allows for varying split times.
  EXPECT_EQ(
      countContaining(messages(), "GameManager::run(): Can't keep up! frame_time 5 ms, split "), 2);
}

TEST_F(EngineFixture, LoopKeepsItsFramePeriod) {
  ASSERT_EQ(startEngine("headless:true,frame_time:20,"), 0);
  // Created after the start-up so that only the loop is timed. split() gives microseconds, hence
  // the division by 1000.
  kx::Clock clock;
  runFrames(10);
  const int elapsed_ms = clock.split() / 1000;
  stopEngine();
  // Ten frames of 20 ms: the loop sleeps out each frame (its precision is measured by
  // the loop benchmark, not here).
  EXPECT_GE(elapsed_ms, 190);
}

TEST(Clock, SplitLeavesTheMarkAndDeltaMovesIt) {
  kx::Clock clock;
  kx::platform::sleepMilliseconds(5);
  const int split1 = clock.split();
  EXPECT_GE(split1, 5000);
  // A second split() cannot be smaller, because the first left the mark where it was.
  EXPECT_GE(clock.split(), split1);
  const int delta = clock.delta();
  EXPECT_GE(delta, split1);
  // delta() measured from the old mark and then moved it. Had the mark stayed, this split would be
  // at least as large as delta.
  EXPECT_LT(clock.split(), delta);
}

}  // namespace
