// The engine started, stopped and started again in one process behaves as a fresh
// process would: the same log and the same game, except for the object ids, which go
// on counting. These tests include the engine in the prefixed form a game may use.

#include <gtest/gtest.h>
#include <kestrix/core/Config.h>
#include <kestrix/core/EventCollision.h>
#include <kestrix/core/GameManager.h>
#include <kestrix/core/LogManager.h>
#include <kestrix/world/Object.h>
#include <kestrix/world/Particle.h>
#include <kestrix/world/WorldManager.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace {

using kx::Vector;

// What one run of the little game below leaves behind.
struct Outcome {
  int start_result = -1;
  std::vector<std::string> log;  // every line, time of day blanked
  std::vector<int> ids;          // of every object the game made, in order
  std::vector<int> draws;        // of the random generator, one per step
  int objects_left = -1;         // in the world just before the shut-down
};

Outcome *p_run = nullptr;

// The log's lines with the time of day ("hh:mm:ss ") blanked; the step counts stay. A
// frame that overran on a busy machine is timing, not state: its line is left out.
std::vector<std::string> linesWithoutTime(const std::string &text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.size() >= 9 && line[2] == ':' && line[5] == ':' && line[8] == ' ')
      line.replace(0, 8, "--:--:--");
    if (line.find("Can't keep up!") == std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A box that flies right into a wall, deletes it on the first collision and bursts
// into particles; it records a random draw every step.
class Flier : public kx::Object {
 public:
  Flier() {
    setType("Flier");
    setPosition(Vector(5, 5));
    setVelocity(Vector(1, 0));
    registerInterest(kx::STEP_EVENT);
    p_run->ids.push_back(getId());
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::STEP_EVENT) {
      p_run->draws.push_back(std::rand());
      const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
      if (step >= 20) kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (p_e->getType() == kx::COLLISION_EVENT) {
      const auto *p_c = static_cast<const kx::EventCollision *>(p_e);
      kx::Object *p_other = p_c->getObject1() == this ? p_c->getObject2() : p_c->getObject1();
      if (p_other->getType() == "Wall") {
        kx::WorldManager::getInstance().markForDelete(p_other);
        for (int i = 0; i < 4; i++) {
          auto *p_spark = new kx::Particle(0.5f, 5 + std::rand() % 5, 255, kx::YELLOW);
          p_spark->setPosition(getPosition());
          const float dx = static_cast<float>(std::rand() % 3) - 1.0f;  // x first, then y
          const float dy = static_cast<float>(std::rand() % 3) - 1.0f;
          p_spark->setVelocity(Vector(dx, dy));
        }
      }
      return 1;
    }
    return 0;
  }
};

class Wall : public kx::Object {
 public:
  explicit Wall(float x) {
    setType("Wall");
    setPosition(Vector(x, 5));
    p_run->ids.push_back(getId());
  }
};

class EngineRestart : public kxtest::EngineFixture {
 protected:
  // Starts the engine with the same settings file, plays, stops, and reads the log.
  Outcome playOnce() {
    Outcome run;
    p_run = &run;
    kx::LogManager::getInstance().setLogLevel(5);
    run.start_result = startEngine("headless:true,random_seed:1234,");
    if (run.start_result == 0) {
      new Flier;
      new Wall(9);
      new Wall(30);
      kx::GameManager::getInstance().run();
      run.objects_left = kx::WorldManager::getInstance().getAllObjects(true).getCount();
    }
    stopEngine();
    run.log = linesWithoutTime(logText());
    p_run = nullptr;
    return run;
  }
};

TEST_F(EngineRestart, ASecondStartLogsAndPlaysAsTheFirst) {
  const Outcome first = playOnce();
  const Outcome second = playOnce();
  ASSERT_EQ(first.start_result, 0);
  ASSERT_EQ(second.start_result, 0);

  // The game really ran: the loop ran its 21 steps, the near wall was hit and deleted,
  // its sparks burnt out; the flier and the far wall are left.
  ASSERT_EQ(first.draws.size(), 21u);
  EXPECT_EQ(first.objects_left, 2);
  EXPECT_EQ(kxtest::countContaining(first.log, "Error"), 0);

  EXPECT_EQ(second.log, first.log);
  EXPECT_EQ(second.draws, first.draws) << "the generator is seeded the same way";
  EXPECT_EQ(second.objects_left, first.objects_left);

  // The one difference: object ids are never reused in a process, so the second run
  // numbers its objects on from where the first left off.
  ASSERT_EQ(first.ids.size(), 3u);
  EXPECT_EQ(first.ids, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(second.ids.size(), first.ids.size());
  for (std::size_t i = 0; i < first.ids.size(); i++)
    EXPECT_EQ(second.ids[i], first.ids[i] + static_cast<int>(first.ids.size())) << i;
}

// The configuration and the log's settings last one run: the shut-down restores their
// defaults, and what is set before a start-up is kept through it.
TEST_F(EngineRestart, SettingsLastOneRun) {
  kx::Config &config = kx::Config::getInstance();
  kx::LogManager &log_manager = kx::LogManager::getInstance();
  log_manager.setLogLevel(5);
  ASSERT_EQ(startEngine("headless:true,frame_time:20,window_title:First,"), 0);
  EXPECT_EQ(config.getFrameTime(), 20);
  EXPECT_EQ(config.getWindowTitle(), "First");
  EXPECT_EQ(log_manager.getLogLevel(), 5);
  stopEngine();
  EXPECT_EQ(config.getFrameTime(), 33);
  EXPECT_EQ(config.getWindowTitle(), "Kestrix");
  EXPECT_TRUE(config.getNetworking());
  EXPECT_EQ(log_manager.getLogLevel(), 0);

  // Set before the second start-up, whose file does not name it: kept.
  config.loadConfig("window_title:Second,");
  ASSERT_EQ(startEngine("headless:true,networking:false,"), 0);
  EXPECT_EQ(config.getWindowTitle(), "Second");
  EXPECT_EQ(config.getFrameTime(), 33) << "the first run's file is forgotten";
  EXPECT_EQ(kx::GameManager::getInstance().getFrameTime(), 33);
  EXPECT_FALSE(config.getNetworking());
  stopEngine();
  EXPECT_EQ(config.getWindowTitle(), "Kestrix");
}

}  // namespace
