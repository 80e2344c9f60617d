// Hostile object streams against a live world: paths walked at a speed that is not a
// number, counts and values at the end of the int range, interest lists that try to
// fill the world's event table, and view strings no display can show.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/EventView.h"
#include "core/LogManager.h"
#include "graphics/Animation.h"
#include "graphics/Frame.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "graphics/ViewObject.h"
#include "paths/Path.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

// Writes a stream in the object format: little-endian raw values.
class StreamWriter {
 public:
  StreamWriter &u32(std::uint32_t v) { return raw(&v, 4); }
  StreamWriter &i32(std::int32_t v) { return raw(&v, 4); }
  StreamWriter &u64(std::uint64_t v) { return raw(&v, 8); }
  StreamWriter &f32(float v) { return raw(&v, 4); }
  StreamWriter &boolean(bool v) {
    bytes.push_back(v ? 1 : 0);
    return *this;
  }
  StreamWriter &text(const std::string &s) {
    u64(s.size());
    bytes += s;
    return *this;
  }
  std::stringstream stream() const { return std::stringstream(bytes); }
  std::string bytes;

 private:
  StreamWriter &raw(const void *p, std::size_t n) {
    bytes.append(static_cast<const char *>(p), n);
    return *this;
  }
};

class StreamTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine("headless:true,networking:false,"), 0); }
};

// A path of n waypoints at a speed that is not a finite number: one update takes the
// object to the last waypoint and ends the following, whatever n is.
struct PathCase {
  const char *name;
  float speed;
  int waypoints;
  bool ends;  // false: no waypoint is ever within reach, the object keeps aiming
};

TEST_F(StreamTest, NonFiniteSpeedEndsAHugePathInOneUpdate) {
  const PathCase cases[] = {
      {"infinite", std::numeric_limits<float>::infinity(), 2000000, true},
      {"nan", std::numeric_limits<float>::quiet_NaN(), 2000000, true},
      {"minus infinite", -std::numeric_limits<float>::infinity(), 2000000, false},
  };
  for (const PathCase &c : cases) {
    SCOPED_TRACE(c.name);
    StreamWriter w;
    w.u32(kx::POSITION | kx::SPEED | kx::FOLLOW_PATH | kx::PATH);
    w.f32(1).f32(1);  // position
    w.f32(c.speed);
    w.boolean(true);  // follow the path
    w.u64(static_cast<std::uint64_t>(c.waypoints));
    for (int i = 0; i < c.waypoints; i++) w.f32(static_cast<float>(i % 50)).f32(5);
    std::stringstream stream = w.stream();
    kx::Object *p_o = new kx::Object;
    ASSERT_EQ(p_o->deserialize(&stream), 0);
    ASSERT_TRUE(p_o->getFollowPath());
    p_o->advancePath();
    if (c.ends) {
      EXPECT_FALSE(p_o->getFollowPath());
      const float last_x = static_cast<float>((c.waypoints - 1) % 50);
      EXPECT_EQ(p_o->getPosition(), kx::Vector(last_x, 5));
      EXPECT_EQ(p_o->getDirection(), kx::Vector(0, 0));
    } else {
      EXPECT_TRUE(p_o->getFollowPath());
      EXPECT_EQ(p_o->getPath().getIndex(), 0);
    }
    kx::WorldManager::getInstance().markForDelete(p_o);
    kx::WorldManager::getInstance().update();
  }
}

TEST_F(StreamTest, AFiniteSpeedStillSnapsWaypointByWaypoint) {
  // Speed 1 reaches 0.75 cells: the first two waypoints are near, the third is not.
  kx::Object *p_o = new kx::Object;
  p_o->setPosition(kx::Vector(0, 0));
  p_o->setSpeed(1);
  kx::Path path;
  path.addWaypoint(kx::Vector(0.5f, 0));
  path.addWaypoint(kx::Vector(1.0f, 0));
  path.addWaypoint(kx::Vector(5.0f, 0));
  p_o->setPath(path);
  p_o->setFollowPath(true);
  p_o->advancePath();
  EXPECT_EQ(p_o->getPosition(), kx::Vector(1.0f, 0));
  EXPECT_EQ(p_o->getPath().getIndex(), 2);
  EXPECT_TRUE(p_o->getFollowPath());
  EXPECT_EQ(p_o->getDirection(), kx::Vector(1, 0));
}

// Animation counters from a stream at the end of the int range: drawing moves on
// without overflow (the sanitizer build checks), and the animation restarts at frame 0.
struct AnimationCase {
  const char *name;
  int index;
  int slowdown_count;
  int index_after;
  int count_after;
};

TEST_F(StreamTest, AnimationCountersAtIntMaxDoNotOverflow) {
  kx::Sprite sprite(2);
  sprite.setWidth(1);
  sprite.setHeight(1);
  sprite.setSlowdown(3);
  sprite.setLabel("two");
  sprite.pushFrame(kx::Frame(1, 1, "a"));
  sprite.pushFrame(kx::Frame(1, 1, "b"));
  const AnimationCase cases[] = {
      {"index", INT_MAX, 0, INT_MAX, 1},
      {"slowdown count", 0, INT_MAX, 1, 0},
      {"both", INT_MAX, INT_MAX, 0, 0},
      {"frozen", INT_MAX, -1, INT_MAX, -1},
  };
  for (const AnimationCase &c : cases) {
    SCOPED_TRACE(c.name);
    kx::Animation a;
    a.setSprite(&sprite);
    a.setIndex(c.index);
    a.setSlowdownCount(c.slowdown_count);
    a.draw(kx::Vector(1, 1));
    EXPECT_EQ(a.getIndex(), c.index_after);
    EXPECT_EQ(a.getSlowdownCount(), c.count_after);
  }
}

// View events on values at the end of the int range stop there.
struct ViewValueCase {
  int start;
  int event_value;
  bool delta;
  int expected;
};

TEST_F(StreamTest, ViewValuesSaturateAtTheEndsOfTheIntRange) {
  const ViewValueCase cases[] = {
      {INT_MAX, 1, true, INT_MAX},  {INT_MAX, INT_MAX, true, INT_MAX},
      {INT_MIN, -1, true, INT_MIN}, {INT_MIN, INT_MIN, true, INT_MIN},
      {INT_MAX, INT_MIN, true, -1}, {41, 1, true, 42},
      {INT_MAX, 7, false, 7},
  };
  kx::ViewObject *p_view = new kx::ViewObject;
  p_view->setViewString("Points:");
  for (const ViewValueCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.event_value));
    StreamWriter w;
    w.u32(kx::VALUE).i32(c.start);
    std::stringstream stream = w.stream();
    ASSERT_EQ(p_view->deserialize(&stream), 0);
    ASSERT_EQ(p_view->getValue(), c.start);
    const kx::EventView event("Points:", c.event_value, c.delta);
    kx::WorldManager::getInstance().onEvent(&event);
    EXPECT_EQ(p_view->getValue(), c.expected);
  }
}

// Streams that list many unknown or repeated event names leave the game room for its
// own interests: a new score display still registers and still follows view events.
struct InterestCase {
  const char *name;
  int streams;
  bool repeated;  // one name 100 times instead of 100 names
};

TEST_F(StreamTest, StreamsCannotFillTheWorldsEventTable) {
  const InterestCase cases[] = {
      {"two streams of 100 names", 2, false},
      {"five streams of 100 names", 5, false},
      {"one name 100 times", 1, true},
  };
  for (const InterestCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<kx::Object *> received;
    for (int s = 0; s < c.streams; s++) {
      StreamWriter w;
      w.u32(kx::EVENTS).i32(100);
      for (int i = 0; i < 100; i++)
        w.text(c.repeated ? std::string("again")
                          : "unknown-" + std::to_string(s) + "-" + std::to_string(i));
      std::stringstream stream = w.stream();
      kx::Object *p_o = new kx::Object;
      p_o->deserialize(&stream);
      received.push_back(p_o);
    }
    const kx::WorldManager &world = kx::WorldManager::getInstance();
    EXPECT_LE(world.getEventTypeCount(), kx::MAX_STREAM_EVENTS);
    if (c.repeated) {
      // Recorded once, so the object can still register for 99 more.
      EXPECT_EQ(received[0]->registerInterest("kx-view"), 0);
    }
    kx::ViewObject *p_view = new kx::ViewObject;
    p_view->setViewString("Score:");
    const kx::EventView event("Score:", 5, true);
    kx::WorldManager::getInstance().onEvent(&event);
    EXPECT_EQ(p_view->getValue(), 5) << "the score display does not follow its events";
    for (kx::Object *p_o : received) kx::WorldManager::getInstance().markForDelete(p_o);
    kx::WorldManager::getInstance().markForDelete(p_view);
    kx::WorldManager::getInstance().update();
  }
}

TEST_F(StreamTest, AStreamStillRegistersForTypesTheWorldAlreadyLists) {
  // Fill the streams' share with unknown names, then a stream asks for "kx-view",
  // which the world lists already (every view object registers for it).
  kx::ViewObject *p_view = new kx::ViewObject;
  for (int s = 0; s < 2; s++) {
    StreamWriter w;
    w.u32(kx::EVENTS).i32(100);
    for (int i = 0; i < 100; i++) w.text("filler-" + std::to_string(s) + "-" + std::to_string(i));
    std::stringstream stream = w.stream();
    (new kx::Object)->deserialize(&stream);
  }
  StreamWriter w;
  w.u32(kx::EVENTS).i32(1).text("kx-view");
  std::stringstream stream = w.stream();
  kx::Object *p_o = new kx::Object;
  EXPECT_EQ(p_o->deserialize(&stream), 0);
  EXPECT_EQ(p_o->unregisterInterest("kx-view"), 0) << "the interest was not registered";
  (void)p_view;
}

// View strings from a stream are bounded: a longer one is skipped with a message, the
// rest of the stream is read in place, the current label stays.
struct ViewStringCase {
  const char *name;
  std::size_t length;
  bool taken;
};

TEST_F(StreamTest, LongViewStringsFromAStreamAreRefused) {
  const ViewStringCase cases[] = {
      {"short", 7, true},
      {"at the bound", kx::MAX_VIEW_STRING, true},
      {"one past", kx::MAX_VIEW_STRING + 1, false},
      {"20 MB", 20u * 1024 * 1024, false},
  };
  for (const ViewStringCase &c : cases) {
    SCOPED_TRACE(c.name);
    kx::ViewObject *p_view = new kx::ViewObject;
    p_view->setViewString("Old:");
    StreamWriter w;
    w.u32(kx::APPEARANCE).text(std::string(c.length, 'x'));
    w.boolean(false).i32(kx::RED).i32(kx::TOP_LEFT).boolean(false);
    std::stringstream stream = w.stream();
    EXPECT_EQ(p_view->deserialize(&stream), 0);
    EXPECT_EQ(p_view->getViewString(), c.taken ? std::string(c.length, 'x') : "Old:");
    // What follows the string was read from its place.
    EXPECT_FALSE(p_view->getBorder());
    EXPECT_EQ(p_view->getColor(), kx::RED);
    EXPECT_FALSE(p_view->getDrawValue());
    kx::WorldManager::getInstance().markForDelete(p_view);
    kx::WorldManager::getInstance().update();
  }
  EXPECT_EQ(
      kxtest::countContaining(messages(), "ViewObject::deserialize(): Error! View string of "), 2);
}

// Every seed and every input that once broke the world fuzzer, run the way the fuzzer
// runs them: read into a live world with a sprite loaded, then a few frames.
TEST_F(StreamTest, EveryKnownWorldFuzzInputRunsCleanly) {
  temp.write("s.txt", "2\n3\n1\n2\ngreen\nabc\ndef\n");
  ASSERT_EQ(kx::ResourceManager::getInstance().loadSprite("s.txt", "s"), 0);
  std::vector<std::string> files;
  for (const char *dir : {"/fuzz/corpus/world_fuzz", "/fuzz/regressions/world_fuzz"}) {
    std::error_code ec;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::string(KX_SOURCE_DIR) + dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  ASSERT_GE(files.size(), 5u) << "the seeds are missing";
  kx::WorldManager &world = kx::WorldManager::getInstance();
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    const std::string data = kxtest::readFile(file);
    if (data.empty()) continue;
    std::stringstream stream(data.substr(1));
    kx::Object *p_o = data[0] % 2 == 0 ? new kx::Object : new kx::ViewObject;
    p_o->deserialize(&stream);
    const kx::ViewObject *p_view = dynamic_cast<const kx::ViewObject *>(p_o);
    const std::string tag = p_view ? p_view->getViewString() : std::string();
    for (int frame = 0; frame < 4; frame++) {
      const kx::EventView up(tag, frame % 2 ? INT_MAX : 1, true);
      world.onEvent(&up);
      const kx::EventView down(tag, frame % 2 ? INT_MIN : -1, true);
      world.onEvent(&down);
      world.update();
      world.draw();
    }
    const kx::ObjectList all = world.getAllObjects(true);
    for (int i = 0; i < all.getCount(); i++) world.markForDelete(all[i]);
    world.update();
  }
}

}  // namespace
