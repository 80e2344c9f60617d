// The start-up splash in a started headless engine: its timeline, its objects, a key
// that skips it, and its refusal before start-up.

#include "core/Splash.h"

#include <string>
#include <vector>

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "graphics/Sprite.h"
#include "input/InputManager.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"

namespace {

// Watches the splash objects each step; optionally sends a key through the input
// manager at one step, as a key press in the window would arrive.
class SplashWatcher : public kx::Object {
 public:
  // Plain copies of what an object showed in one step, because the splash objects are gone by the
  // time the test compares them.
  struct Seen {
    int step;
    std::string type;
    kx::Vector position;
    int frame;
    int width;
    int height;
  };
  // The vector is held by reference and must outlive the watcher. A key_at of -1 never matches,
  // since steps count from 0. Being spectral keeps the watcher out of collisions with what it
  // observes.
  SplashWatcher(std::vector<Seen> &out, int key_at) : seen(out), key_step(key_at) {
    setType("SplashWatcher");
    setSolidness(kx::SPECTRAL);
    registerInterest(kx::STEP_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::STEP_EVENT) return 0;
    const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
    const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(true);
    kx::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next()) {
      kx::Object *p_o = li.currentObject();
      if (p_o->getType() != "Splash" && p_o->getType() != "SplashKestrix") continue;
      const kx::Sprite *p_s = p_o->getAnimation().getSprite();
      // An object without a sprite is recorded with size 0 by 0, so it fails the size checks
      // instead of crashing here.
      seen.push_back({step, p_o->getType(), p_o->getPosition(), p_o->getAnimation().getIndex(),
                      p_s ? p_s->getWidth() : 0, p_s ? p_s->getHeight() : 0});
    }
    // Sent after the objects are recorded, so the step in which the key arrives is still in the
    // list.
    if (step == key_step) {
      kx::EventKeyboard key;
      key.setKey(kx::Keyboard::SPACE);
      key.setKeyboardAction(kx::KEY_PRESSED);
      kx::InputManager::getInstance().onEvent(&key);
    }
    return 1;
  }

 private:
  std::vector<Seen> &seen;
  int key_step;
};

int countType(const std::string &type) {
  const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(true);
  kx::ObjectListIterator li(&all);
  int n = 0;
  // The comparison yields 0 or 1, which is added to the count.
  for (li.first(); !li.isDone(); li.next()) n += li.currentObject()->getType() == type;
  return n;
}

class SplashTest : public kxtest::EngineFixture {};

TEST_F(SplashTest, RefusesToRunBeforeTheGameManagerHasStarted) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(kx::splash(), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("splash(): Error! Cannot run splash screen until game manger is started."),
            std::string::npos);
  // Nothing was made: the world is still empty once the engine runs.
  ASSERT_EQ(startEngine(), 0);
  EXPECT_EQ(countType("Splash"), 0);
}

TEST_F(SplashTest, PlaysItsTimelineAndEndsAfterNinetySteps) {
  ASSERT_EQ(startEngine(), 0);
  std::vector<SplashWatcher::Seen> seen;
  // The watcher must exist before splash() is called, because that call runs the whole timeline
  // and returns only when it is over.
  auto *p_w = new SplashWatcher(seen, -1);
  ASSERT_EQ(kx::splash(), 0);
  // Steps 0 to 89 make ninety, so the counter stands one above the last step recorded.
  EXPECT_EQ(kx::GameManager::getInstance().getStepCount(), 90) << "game over at step 89";
  EXPECT_EQ(countType("Splash"), 0);
  EXPECT_EQ(countType("SplashKestrix"), 0);

  const kx::Box view = kx::WorldManager::getInstance().getView();
  // Filled from the letters' record of step 15 and used by the later checks, so the records must
  // be walked in the order they were made.
  float letters_x_at_stop = 0;
  bool letters_seen = false, emblem_seen = false, rest_seen = false;
  for (const auto &s : seen) {
    SCOPED_TRACE("step " + std::to_string(s.step) + " " + s.type);
    if (s.type == "Splash") {
      letters_seen = true;
      EXPECT_EQ(s.width, 47);
      EXPECT_EQ(s.height, 8);
      EXPECT_EQ(s.position.getY(), view.getVertical() / 2);
      // Seen at the start of each step: countdown 15 - step; frame 1 once it reached 0.
      EXPECT_EQ(s.frame, s.step >= 15 ? 1 : 0);
      if (s.step == 15) letters_x_at_stop = s.position.getX();
      if (s.step > 15) {
        EXPECT_EQ(s.position.getX(), letters_x_at_stop) << "the letters have stopped";
      }
    } else {
      emblem_seen = true;
      EXPECT_GE(s.step, 15) << "the emblem appears when the letters stop";
      // The emblem's place is measured from where the letters stopped. At step 60 it moves one
      // column left, from 24 to 23, together with the change to the smaller 9 by 6 sprite.
      EXPECT_EQ(s.position.getX(), s.step < 60 ? letters_x_at_stop + 24 : letters_x_at_stop + 23);
      if (s.step < 60) {
        EXPECT_EQ(s.width, 11);
        EXPECT_EQ(s.height, 7);
      } else {
        rest_seen = true;
        EXPECT_EQ(s.width, 9);
        EXPECT_EQ(s.height, 6);
      }
      // By step 46 the rise is over and the emblem rests one row below the middle; the small
      // tolerance allows for floating-point rounding.
      if (s.step >= 46) {
        EXPECT_NEAR(s.position.getY(), view.getVertical() / 2 + 1, 1e-3) << "risen to its target";
      }
    }
  }
  // Without these flags the loop would also pass with no records at all, or with one kind of
  // object missing.
  EXPECT_TRUE(letters_seen);
  EXPECT_TRUE(emblem_seen);
  EXPECT_TRUE(rest_seen);
  EXPECT_EQ(seen.back().step, 89);
  // The watcher survives the splash; the next run starts at step 0 again.
  (void)p_w;
  runFrames(2);
  EXPECT_EQ(kx::GameManager::getInstance().getStepCount(), 2);
}

TEST_F(SplashTest, AKeyEndsTheSplashWithinTheSameFrame) {
  // The keys fall in different parts of the timeline: the very first step, the letters' flight,
  // the emblem's rise, and the final rest.
  const int key_steps[] = {0, 5, 20, 70};
  ASSERT_EQ(startEngine(), 0);
  for (int key_step : key_steps) {
    SCOPED_TRACE(key_step);
    std::vector<SplashWatcher::Seen> seen;
    auto *p_w = new SplashWatcher(seen, key_step);
    ASSERT_EQ(kx::splash(), 0);
    // The step with the key is still completed, so a key at step 5 leaves the counter at 6. Each
    // splash counts from 0 again, which lets one engine serve all four cases.
    EXPECT_EQ(kx::GameManager::getInstance().getStepCount(), key_step + 1);
    EXPECT_EQ(countType("Splash"), 0);
    EXPECT_EQ(countType("SplashKestrix"), 0);
    // The watcher refers to this pass's local vector. It has to be deleted before that vector goes
    // out of scope, or the next splash would call it with a dangling reference.
    kx::WorldManager::getInstance().markForDelete(p_w);
    kx::WorldManager::getInstance().update();
  }
}

TEST_F(SplashTest, AVeryShortFrameTimeMovesTheLettersInWholeSteps) {
  struct Case {
    int frame_time;
    int h;
  };
  // h is the number of steps the letters' flight is divided into; the three shortest frame times
  // all give 1, never 0, which could not serve as a divisor.
  const Case cases[] = {{3, 1}, {2, 1}, {1, 1}, {33, 16}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame_time);
    ASSERT_EQ(startEngine("headless:true,frame_time:" + std::to_string(c.frame_time) + ","), 0);
    auto *p_s = new kx::Splash;
    const kx::Box view = kx::WorldManager::getInstance().getView();
    // The distance is half the view, half the 47-column letters and 11 more. A view 80 wide gives
    // 40 + 23.5 + 11 = 74.5, so 16 steps make -4.65625 per step, and a single step covers it all
    // at once.
    const float expected = -(view.getHorizontal() / 2 + 47.0f / 2 + 11) / static_cast<float>(c.h);
    EXPECT_FLOAT_EQ(p_s->getVelocity().getX(), expected);
    EXPECT_EQ(p_s->getVelocity().getY(), 0);
    EXPECT_EQ(p_s->getSolidness(), kx::SPECTRAL);
    EXPECT_EQ(p_s->getEventNames(), (std::vector<std::string>{kx::STEP_EVENT, kx::KEYBOARD_EVENT}));
    // The frame time is handed over at start-up, so each case needs its own engine. Stopping it
    // also deletes the splash object, which the test never frees itself.
    stopEngine();
  }
}

}  // namespace
