// Object in a started (headless) engine: identity, defaults, setters and the modified
// mask, interest routing and its limit, path following and acceleration, the state kept
// apart until first used, shared type names and the animation's frame.
#include "world/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "input/InputManager.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"
#include "world_helpers.h"

using kx::Object;
using kx::Vector;
using kxtest::countMessages;
using kxtest::Recorder;

namespace {

// Exercises game objects inside a running engine, since constructing one files it with the world
// and its setters reach the world's lists and the event managers. A test creates objects with new
// and leaves them to the world; where one has to go before the test ends, markForDelete() queues
// it and the next world update deletes it. That same update moves objects, applies acceleration
// and advances paths, so tests step time by calling it directly. The checks compare getters, the
// modified mask and the logged messages with values worked out from a new object's defaults.
class ObjectTest : public kxtest::EngineFixture {
 protected:
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against an
  // engine that did not start.
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  kx::WorldManager &world() { return kx::WorldManager::getInstance(); }
};

TEST_F(ObjectTest, IdsCountUpAndSetIdOnlyRaisesTheCounter) {
  Object *a = new Object;
  Object *b = new Object;
  EXPECT_EQ(b->getId(), a->getId() + 1);
  // With a at id n, b is n + 1 and high is n + 11. Raising a to high pulls the counter along, so c
  // gets n + 12; lowering b leaves the counter alone, so d gets n + 13, which is high + 2.
  const int high = b->getId() + 10;
  a->setId(high);
  EXPECT_EQ(a->getId(), high);
  Object *c = new Object;
  EXPECT_EQ(c->getId(), high + 1);
  b->setId(5);  // below the counter: the counter stays
  Object *d = new Object;
  EXPECT_EQ(d->getId(), high + 2);
}

TEST_F(ObjectTest, NewObjectHasTheDocumentedDefaults) {
  Object *o = new Object;
  EXPECT_EQ(o->getType(), "(Undefined)");
  EXPECT_TRUE(o->isActive());
  EXPECT_TRUE(o->isVisible());
  EXPECT_EQ(o->getPosition(), Vector(1, 1));
  // The box is relative to the position: at (1, 1) it spans 0.5 to 1.49 on both axes.
  EXPECT_EQ(o->getBox(), kx::Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  EXPECT_EQ(o->getDirection(), Vector(0, 0));
  EXPECT_EQ(o->getSpeed(), 0.0f);
  EXPECT_EQ(o->getAcceleration(), Vector(0, 0));
  EXPECT_EQ(o->getAltitude(), 2);
  EXPECT_EQ(o->getSolidness(), kx::HARD);
  EXPECT_TRUE(o->isSolid());
  EXPECT_FALSE(o->getNoSoft());
  EXPECT_FALSE(o->getAvoidCollisions());
  EXPECT_FALSE(o->getFollowPath());
  EXPECT_EQ(o->getEventCount(), 0);
  // 0x3FFFF is the low 18 bits set: a new object counts as modified throughout. Tests that look at
  // single bits therefore clear the mask first.
  EXPECT_EQ(o->getModified(), 0x3FFFFu);
  EXPECT_EQ(o->getShape().getType(), kx::UNDEFINED_SHAPE);
  EXPECT_EQ(o->getAnimation().getSprite(), nullptr);
  EXPECT_TRUE(o->getPath().isDone());
  // A plain object without sprite or shape draws nothing and succeeds.
  EXPECT_EQ(o->draw(), 0);
}

// Each setter stores its value and records exactly its own bit.
struct SetterCase {
  const char *name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*apply)(Object *);
  // The whole mask expected afterwards, not just a bit that must be present; 0 means the call
  // leaves no mark.
  unsigned int bits;
};

// The "unchanged" rows repeat the defaults of a new object: type "(Undefined)", position (1, 1),
// HARD, altitude 2. They must change together with those defaults. Setting the same type still
// marks it, whereas an equal position, solidness, altitude or box does not.
const SetterCase SETTER_CASES[] = {
    {"type", [](Object *o) { o->setType("Ship"); }, kx::TYPE},
    {"type unchanged still marks", [](Object *o) { o->setType("(Undefined)"); }, kx::TYPE},
    {"position", [](Object *o) { o->setPosition(Vector(5, 6)); }, kx::POSITION},
    {"position unchanged", [](Object *o) { o->setPosition(Vector(1, 1)); }, 0},
    {"solidness", [](Object *o) { o->setSolidness(kx::SOFT); }, kx::SOLIDNESS},
    {"solidness unchanged", [](Object *o) { o->setSolidness(kx::HARD); }, 0},
    {"altitude", [](Object *o) { o->setAltitude(4); }, kx::ALTITUDE},
    {"altitude unchanged", [](Object *o) { o->setAltitude(2); }, 0},
    {"avoid collisions", [](Object *o) { o->setAvoidCollisions(true); }, kx::AVOID_COLLISIONS},
    {"direction marks nothing", [](Object *o) { o->setDirection(Vector(3, 4)); }, 0},
    {"velocity", [](Object *o) { o->setVelocity(Vector(3, 4)); }, kx::SPEED | kx::DIRECTION},
    {"speed", [](Object *o) { o->setSpeed(2); }, kx::SPEED},
    {"acceleration", [](Object *o) { o->setAcceleration(Vector(0, 1)); }, kx::ACCELERATION},
    {"active", [](Object *o) { o->setActive(false); }, kx::ACTIVE},
    {"visible", [](Object *o) { o->setVisible(false); }, kx::VISIBLE},
    {"box", [](Object *o) { o->setBox(kx::Box(Vector(-1, -1), 2, 2)); }, kx::BOX},
    {"box unchanged", [](Object *o) { o->setBox(o->getBox()); }, 0},
    {"animation", [](Object *o) { o->setAnimation(kx::Animation(), false); }, kx::ANIMATION},
    {"shape", [](Object *o) { o->setShape(kx::Shape()); }, kx::SHAPE},
    {"path", [](Object *o) { o->setPath(kx::Path()); }, kx::PATH},
    {"follow path", [](Object *o) { o->setFollowPath(true); }, kx::FOLLOW_PATH},
    {"interest", [](Object *o) { o->registerInterest("Custom"); }, kx::EVENTS},
    {"id", [](Object *o) { o->setId(o->getId() + 100); }, kx::ID},
};

TEST_F(ObjectTest, EachSetterMarksItsOwnBit) {
  for (const SetterCase &c : SETTER_CASES) {
    SCOPED_TRACE(c.name);
    Object *o = new Object;
    // Without this the bits set at construction would hide whatever the setter adds.
    o->setModified(0);
    EXPECT_FALSE(o->isModified());
    c.apply(o);
    EXPECT_EQ(o->getModified(), c.bits);
    // Marking only queues the object; the update that follows deletes it, so o must not be used
    // after that and the next case starts with a new one.
    world().markForDelete(o);
    world().update();
  }
}

struct VelocityCase {
  Vector velocity;
  float speed;
  Vector direction;
};

// Setting a velocity stores its length as the speed and the vector divided by that length as the
// direction: (3, 4) gives 5 and (0.6, 0.8). The zero vector has no direction to divide out and
// must give (0, 0).
TEST_F(ObjectTest, VelocitySplitsIntoSpeedAndUnitDirection) {
  const VelocityCase cases[] = {
      {Vector(3, 4), 5, Vector(0.6f, 0.8f)},
      {Vector(0, 0), 0, Vector(0, 0)},
      {Vector(-2, 0), 2, Vector(-1, 0)},
  };
  Object *o = new Object;
  for (const VelocityCase &c : cases) {
    SCOPED_TRACE(c.velocity.toString());
    // The same object goes through the cases in order, so the zero velocity also has to wipe the
    // direction left by (3, 4).
    o->setVelocity(c.velocity);
    EXPECT_FLOAT_EQ(o->getSpeed(), c.speed);
    EXPECT_FLOAT_EQ(o->getDirection().getX(), c.direction.getX());
    EXPECT_FLOAT_EQ(o->getDirection().getY(), c.direction.getY());
    EXPECT_FLOAT_EQ(o->getVelocity().getX(), c.velocity.getX());
    EXPECT_FLOAT_EQ(o->getVelocity().getY(), c.velocity.getY());
  }
  // A direction is kept as given, so the velocity is that vector times the speed.
  o->setSpeed(2);
  o->setDirection(Vector(3, 4));
  EXPECT_EQ(o->getDirection(), Vector(3, 4));
  EXPECT_EQ(o->getVelocity(), Vector(6, 8));
  // The prediction adds the velocity to the position, here still the default: (1, 1) + (6, 8) =
  // (7, 9). It does not move the object.
  EXPECT_EQ(o->predictPosition(), Vector(7, 9));
}

// Out-of-range altitudes and solidness values log their message and change nothing,
// neither on the object nor in the world's lists.
TEST_F(ObjectTest, OutOfRangeValuesAreRefusedWithTheirMessage) {
  struct Case {
    const char *name;
    int (*apply)(Object *);
    const char *message;
  } const cases[] = {
      {"altitude 5", [](Object *o) { return o->setAltitude(5); },
       "Object::setAltitude(): Altitude 5 not in range [0,4].  Ignored."},
      {"altitude -1", [](Object *o) { return o->setAltitude(-1); },
       "Object::setAltitude(): Altitude -1 not in range [0,4].  Ignored."},
      {"solidness 3", [](Object *o) { return o->setSolidness(static_cast<kx::Solidness>(3)); },
       "Object::setSolidness(): Solidness 3 not one of HARD, SOFT or SPECTRAL."},
      {"solidness -1", [](Object *o) { return o->setSolidness(static_cast<kx::Solidness>(-1)); },
       "Object::setSolidness(): Solidness -1 not one of HARD, SOFT or SPECTRAL."},
  };
  // One object serves the whole table. That works only because a refused call leaves it at
  // altitude 2 and HARD, which the checks below confirm after each case.
  Object *o = new Object;
  kx::SceneGraph &graph = world().getSceneGraph();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    o->setModified(0);
    EXPECT_EQ(c.apply(o), -1);
    EXPECT_EQ(o->getAltitude(), 2);
    EXPECT_EQ(o->getSolidness(), kx::HARD);
    EXPECT_EQ(o->getModified(), 0u);
    // The list membership is checked besides the fields, since a setter that took the object out
    // of its old list before testing the range would leave it unlisted with its fields intact.
    EXPECT_TRUE(kxtest::holds(graph.visibleObjects(2), o));
    EXPECT_TRUE(kxtest::holds(graph.solidObjects(), o));
    // The refused value is part of the text, so each case has a message of its own and the count
    // stays 1 although earlier cases have logged theirs.
    EXPECT_EQ(countMessages(messages(), c.message), 1);
  }
}

// Records the types of the events it receives, in order of arrival, so a test can tell which
// managers reached it.
class Counter : public Object {
 public:
  int eventHandler(const kx::Event *p_e) override {
    received.push_back(p_e->getType());
    return 1;
  }
  std::vector<std::string> received;
};

TEST_F(ObjectTest, InterestsGoToTheManagerThatOwnsTheEventType) {
  Counter *o = new Counter;
  // The object passes the registration on by event type: the step goes to the game manager, the
  // keyboard to the input manager, and a name neither of them owns to the world manager.
  EXPECT_EQ(o->registerInterest(kx::STEP_EVENT), 0);
  EXPECT_EQ(o->registerInterest(kx::KEYBOARD_EVENT), 0);
  EXPECT_EQ(o->registerInterest("BombEvent"), 0);

  const kx::EventStep step(3);
  // The result of onEvent() matches the number of registered objects: 1 here, and 0 further down
  // once the interest is gone.
  EXPECT_EQ(kx::GameManager::getInstance().onEvent(&step), 1);
  kx::EventKeyboard key;
  EXPECT_EQ(kx::InputManager::getInstance().onEvent(&key), 1);
  kx::Event bomb;
  // The type string alone decides who gets the event, so a plain Event with this name reaches
  // whoever registered for "BombEvent".
  bomb.setType("BombEvent");
  EXPECT_EQ(world().onEvent(&bomb), 1);
  EXPECT_EQ(o->received, (std::vector<std::string>{"kx-step", "kx-keyboard", "BombEvent"}));

  // The world manager refuses the events it delivers by itself.
  EXPECT_EQ(o->registerInterest(kx::COLLISION_EVENT), -1);
  EXPECT_EQ(o->registerInterest(kx::OUT_EVENT), -1);
  // The refused registrations take up no place: the count is still the three accepted ones.
  EXPECT_EQ(o->getEventCount(), 3);
  const auto log = messages();
  EXPECT_EQ(
      countMessages(log, "WorldManager::isValid(): Event kx-collision handled automatically."), 1);
  EXPECT_EQ(countMessages(log,
                          "Manager(WorldManager)::registerInterest(): Event 'kx-collision' not "
                          "valid for this Manager"),
            1);

  // Unregistering an event not registered is refused with a message.
  EXPECT_EQ(o->unregisterInterest("Nothing"), -1);
  EXPECT_EQ(
      countMessages(messages(),
                    "Object::unregisterInterest(): event 'Nothing' not previously registered"),
      1);
  EXPECT_EQ(o->unregisterInterest(kx::KEYBOARD_EVENT), 0);
  EXPECT_EQ(kx::InputManager::getInstance().onEvent(&key), 0);
  // Removing the middle entry keeps the other names in the order they were registered.
  EXPECT_EQ(o->getEventNames(), (std::vector<std::string>{"kx-step", "BombEvent"}));

  // Deleting the object unregisters everything it still holds.
  world().markForDelete(o);
  world().update();
  // If the deleted object were still listed with a manager, this call would reach freed memory; 0
  // shows that it has been taken out.
  EXPECT_EQ(kx::GameManager::getInstance().onEvent(&step), 0);
  EXPECT_EQ(world().onEvent(&bomb), 0);
}

TEST_F(ObjectTest, TheHundredAndFirstInterestIsRefused) {
  Counter *o = new Counter;
  // 99 distinct game events and the step fill the object's 100 places.
  for (int i = 0; i < 99; i++) ASSERT_EQ(o->registerInterest("Event" + std::to_string(i)), 0);
  // The step brings the count from 99 to exactly 100, which is still accepted; the limit bites on
  // the next one.
  ASSERT_EQ(o->registerInterest(kx::STEP_EVENT), 0);
  EXPECT_EQ(o->getEventCount(), 100);
  // The input manager would take this one: the refusal is the object's own.
  EXPECT_EQ(o->registerInterest(kx::KEYBOARD_EVENT), -1);
  EXPECT_EQ(o->getEventCount(), 100);
  EXPECT_EQ(countMessages(messages(),
                          "Object::registerInterest(): maximum (100) reached, cannot register for "
                          "event 'kx-keyboard'"),
            1);
  kx::EventKeyboard key;
  // The refusal happens before the input manager keeps anything, so the event finds no receiver.
  EXPECT_EQ(kx::InputManager::getInstance().onEvent(&key), 0);
  // After giving one up there is room again.
  EXPECT_EQ(o->unregisterInterest("Event7"), 0);
  EXPECT_EQ(o->registerInterest(kx::KEYBOARD_EVENT), 0);
  EXPECT_EQ(kx::InputManager::getInstance().onEvent(&key), 1);
}

// The reach is 0.75 times the speed, so 0.75 units at speed 1. It is tested after the move, and an
// object within reach is put exactly on the waypoint, which keeps it from overshooting and turning
// back.
TEST_F(ObjectTest, PathFollowingSnapsWithinThreeQuartersOfTheSpeed) {
  Object *o = new Object;
  o->setSolidness(kx::SPECTRAL);
  o->setSpeed(1);
  kx::Path path;
  path.addWaypoint(Vector(1.7f, 1));  // within 0.75 of the start
  path.addWaypoint(Vector(5, 1));
  path.addWaypoint(Vector(5, 4));
  o->setPath(path);
  o->setFollowPath(true);
  // The aim is taken before any update, and being 0.7 from the first waypoint does not skip it:
  // snapping is left to the world's step.
  EXPECT_EQ(o->getDirection(), Vector(1, 0));

  // One step: move to (2, 1), then (1.7, 1) is within reach: snap onto it and aim at (5, 1).
  world().update();
  EXPECT_EQ(o->getPosition(), Vector(1.7f, 1));
  EXPECT_EQ(o->getPath().getIndex(), 1);
  EXPECT_EQ(o->getDirection(), Vector(1, 0));
  // From 1.7 the object passes 2.7 and 3.7, and at 4.7 it is 0.3 away and snaps to (5, 1). Then it
  // goes down through y 2 and 3 to 4. The cap of 20 only stops the loop if following fails to end.
  for (int i = 0; i < 20 && o->getFollowPath(); i++) world().update();
  // The end of the path stops the object and ends following.
  EXPECT_EQ(o->getPosition(), Vector(5, 4));
  EXPECT_EQ(o->getDirection(), Vector(0, 0));
  EXPECT_FALSE(o->getFollowPath());
  EXPECT_TRUE(o->getPath().isDone());
}

TEST_F(ObjectTest, FollowPathFalseStillTurnsTowardTheCurrentWaypoint) {
  Object *o = new Object;
  kx::Path path;
  path.addWaypoint(Vector(1, 9));
  o->setPath(path);
  o->setFollowPath(false);
  EXPECT_EQ(o->getDirection(), Vector(0, 1));
  // Without following, the world does not advance the path.
  o->setSpeed(1);
  world().update();
  EXPECT_EQ(o->getPath().getIndex(), 0);
  // The object still moves by its velocity, (0, 1) times speed 1; only the waypoint bookkeeping is
  // left out.
  EXPECT_EQ(o->getPosition(), Vector(1, 2));
}

TEST_F(ObjectTest, AccelerationChangesTheVelocityFromTheNextStep) {
  Object *o = new Object;
  o->setSolidness(kx::SPECTRAL);
  o->setPosition(Vector(10, 2));
  o->setAcceleration(Vector(0, 0.5f));
  o->setModified(0);
  world().update();  // no velocity yet: no move; the acceleration applies afterwards
  EXPECT_EQ(o->getPosition(), Vector(10, 2));
  EXPECT_FLOAT_EQ(o->getSpeed(), 0.5f);
  EXPECT_EQ(o->getDirection(), Vector(0, 1));
  // POSITION is missing because the first step did not move the object.
  EXPECT_EQ(o->getModified(), kx::SPEED | kx::DIRECTION);
  world().update();
  // Each step moves by the speed gained before it and then accelerates: 0.5 takes y from 2 to 2.5,
  // the speed becomes 1.0, and the next step reaches 3.5.
  EXPECT_EQ(o->getPosition(), Vector(10, 2.5f));
  EXPECT_FLOAT_EQ(o->getSpeed(), 1.0f);
  world().update();
  EXPECT_EQ(o->getPosition(), Vector(10, 3.5f));
}

TEST_F(ObjectTest, SpriteGivesTheAnimationAndTheBox) {
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  ASSERT_EQ(rm.loadSprite(std::string(KX_TEST_DATA_DIR) + "/sprites/robust-ship.txt", "ship"), 0);
  Object *o = new Object;
  o->setPosition(Vector(21, 10));
  // Cleared after setPosition(), so that the mask below shows only what setSprite() marks.
  o->setModified(0);
  EXPECT_EQ(o->setSprite("ship"), 0);
  EXPECT_EQ(o->getAnimation().getSprite(), rm.getSprite("ship"));
  EXPECT_EQ(o->getAnimation().getName(), "ship");
  // A 3 x 2 sprite: the box is centred on the position and the grid follows it.
  EXPECT_EQ(o->getBox(), kx::Box(Vector(-1.5f, -1), 3, 2));
  // Only the box is marked: setSprite() does not set the ANIMATION bit, although setAnimation()
  // does.
  EXPECT_EQ(o->getModified(), kx::BOX);
  const kx::Grid &grid = kx::WorldManager::getInstance().getSceneGraph().getGrid();
  // Around x = 21 a width of 3 spans 19.5 to 22.5, which lies across grid columns 0 and 1.
  EXPECT_TRUE(kxtest::holds(grid.cellObjects(0, 1), o));
  EXPECT_TRUE(kxtest::holds(grid.cellObjects(1, 1), o));

  EXPECT_EQ(o->setSprite("nothing"), -1);
  // A failed lookup leaves the animation set earlier in place.
  EXPECT_EQ(o->getAnimation().getName(), "ship");
  EXPECT_EQ(countMessages(messages(), "Object::setSprite(): Warning! Sprite 'nothing' not found"),
            1);

  // An animation without sprite brings the one-cell box back when its box is taken.
  o->setAnimation(kx::Animation(), false);
  EXPECT_EQ(o->getBox(), kx::Box(Vector(-1.5f, -1), 3, 2));
  o->setAnimation(kx::Animation(), true);
  EXPECT_EQ(o->getBox(), kx::Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  // The small box spans only 20.5 to 21.49, so the object must have left column 0.
  EXPECT_FALSE(kxtest::holds(grid.cellObjects(0, 1), o));
}

// The state few objects use reads as its default until something is stored, and keeps
// every stored value once it is there.
struct RareCase {
  const char *name;
  void (*apply)(Object *);
  bool (*holds)(const Object *);  // the applied value reads back
};

kx::Path twoWaypoints() {
  kx::Path path;
  path.addWaypoint(Vector(4, 1));
  path.addWaypoint(Vector(4, 6));
  path.setIndex(1);
  return path;
}

kx::Shape triangle() {
  kx::Shape shape;
  shape.setType(kx::TRIANGLE);
  shape.setSize(4);
  return shape;
}

const RareCase RARE_CASES[] = {
    {"acceleration", [](Object *o) { o->setAcceleration(Vector(0.5f, -1)); },
     [](const Object *o) { return o->getAcceleration() == Vector(0.5f, -1); }},
    {"shape", [](Object *o) { o->setShape(triangle()); },
     [](const Object *o) {
       return o->getShape().getType() == kx::TRIANGLE && o->getShape().getSize() == 4.0f;
     }},
    {"path", [](Object *o) { o->setPath(twoWaypoints()); },
     [](const Object *o) { return o->getPath() == twoWaypoints(); }},
    {"interest", [](Object *o) { o->registerInterest("Custom"); },
     [](const Object *o) {
       return o->getEventNames() == std::vector<std::string>{"Custom"} && o->getEventCount() == 1;
     }},
    {"animation name",
     [](Object *o) {
       kx::Animation named;
       named.setName("ghost");
       named.setIndex(2);
       named.setSlowdownCount(-1);
       o->setAnimation(named, false);
     },
     [](const Object *o) {
       const kx::Animation a = o->getAnimation();
       return a.getSprite() == nullptr && a.getName() == "ghost" && a.getIndex() == 2 &&
              a.getSlowdownCount() == -1;
     }},
};

// Every rare value but the one of `p_except` reads as a plain object's default.
void expectRareDefaults(const Object *o, const RareCase *p_except) {
  const auto other = [p_except](int i) { return p_except != &RARE_CASES[i]; };
  for (const RareCase &c : RARE_CASES) {
    if (&c != p_except) {
      EXPECT_FALSE(c.holds(o)) << c.name;
    }
  }
  if (other(0)) {
    EXPECT_EQ(o->getAcceleration(), Vector(0, 0));
  }
  if (other(1)) {
    const kx::Shape fresh;
    EXPECT_EQ(o->getShape().getType(), kx::UNDEFINED_SHAPE);
    EXPECT_EQ(o->getShape().getSize(), fresh.getSize());
    EXPECT_EQ(o->getShape().getColor(), fresh.getColor());
  }
  if (other(2)) {
    EXPECT_EQ(o->getPath(), kx::Path());
  }
  if (other(3)) {
    EXPECT_TRUE(o->getEventNames().empty());
  }
  if (other(4)) {
    EXPECT_EQ(o->getAnimation().getName(), "");
  }
  EXPECT_EQ(o->getPathFind(), nullptr);
}

TEST_F(ObjectTest, RarelyUsedStateReadsItsDefaultUntilStoredAndKeepsEveryValue) {
  {
    SCOPED_TRACE("plain object");
    Object *o = new Object;
    expectRareDefaults(o, nullptr);
    // Storing the default value changes nothing that can be read, but still marks.
    o->setModified(0);
    o->setAcceleration(Vector(0, 0));
    o->setPath(kx::Path());
    expectRareDefaults(o, nullptr);
    EXPECT_EQ(o->getModified(), kx::ACCELERATION | kx::PATH);
    o->applyAcceleration();
    o->advancePath();
    EXPECT_EQ(o->getVelocity(), Vector(0, 0));
  }
  for (const RareCase &first : RARE_CASES) {
    SCOPED_TRACE(first.name);
    Object *o = new Object;
    first.apply(o);
    EXPECT_TRUE(first.holds(o));
    // The others, now read from the block the first one made, are still their defaults.
    expectRareDefaults(o, &first);
    // Every other value stored afterwards leaves the first one as it was.
    for (const RareCase &other : RARE_CASES)
      if (&other != &first) other.apply(o);
    for (const RareCase &c : RARE_CASES) EXPECT_TRUE(c.holds(o)) << c.name;
    // The plain state is untouched by all this.
    EXPECT_EQ(o->getPosition(), Vector(1, 1));
    EXPECT_EQ(o->getAltitude(), 2);
    EXPECT_EQ(o->getSolidness(), kx::HARD);
    EXPECT_TRUE(o->isActive());
    EXPECT_TRUE(o->isVisible());
    world().markForDelete(o);
    world().update();
  }
  // Deleting an object with interests left none behind at the world manager.
  kx::Event custom;
  custom.setType("Custom");
  EXPECT_EQ(world().onEvent(&custom), 0);
}

// A stream carrying a plain object's defaults takes the rare state of the object that
// reads it back to those defaults, and a plain object reads rare state in.
TEST_F(ObjectTest, StreamsCarryRareStateBothWays) {
  Object *p_rich = new Object;
  for (const RareCase &c : RARE_CASES) c.apply(p_rich);
  p_rich->setFollowPath(true);
  Object *p_plain = new Object;

  std::stringstream plain_stream;
  ASSERT_EQ(p_plain->serialize(&plain_stream, kx::ALL_OBJECT_ATTRIBUTES), 0);
  std::stringstream rich_stream;
  ASSERT_EQ(p_rich->serialize(&rich_stream, kx::ALL_OBJECT_ATTRIBUTES), 0);

  Object *p_into_plain = new Object;
  ASSERT_EQ(p_into_plain->deserialize(&rich_stream), 0);
  // A path travels without its index: it arrives at its start.
  for (const RareCase &c : RARE_CASES) {
    if (&c != &RARE_CASES[2]) {
      EXPECT_TRUE(c.holds(p_into_plain)) << c.name;
    }
  }
  EXPECT_EQ(p_into_plain->getPath().getWaypoints(), twoWaypoints().getWaypoints());
  EXPECT_EQ(p_into_plain->getPath().getIndex(), 0);
  EXPECT_TRUE(p_into_plain->getFollowPath());

  ASSERT_EQ(p_rich->deserialize(&plain_stream), 0);
  expectRareDefaults(p_rich, nullptr);
  EXPECT_FALSE(p_rich->getFollowPath());
  EXPECT_EQ(p_rich->getId(), p_plain->getId());
}

// Objects of one type share its name; the name lives exactly as long as it is in use and
// comes back when used again.
TEST_F(ObjectTest, TypeNamesStayRightWhenSharedDroppedAndTakenAgain) {
  kx::SceneGraph &graph = world().getSceneGraph();
  std::vector<Object *> rocks;
  for (int i = 0; i < 3; i++) {
    rocks.push_back(new Object);
    rocks.back()->setType("Rock");
  }
  rocks[1]->setType("Pebble");
  rocks[2]->setType("Rock");  // the same name again
  EXPECT_EQ(rocks[0]->getType(), "Rock");
  EXPECT_EQ(rocks[1]->getType(), "Pebble");
  EXPECT_EQ(rocks[2]->getType(), "Rock");
  EXPECT_EQ(graph.objectsOfType("Rock").getCount(), 2);

  // The last two Rocks go; a new one takes the name afresh.
  world().markForDelete(rocks[0]);
  world().markForDelete(rocks[2]);
  world().update();
  EXPECT_EQ(graph.objectsOfType("Rock").getCount(), 0);
  Object *p_new = new Object;
  p_new->setType(std::string("Ro") + "ck");
  EXPECT_EQ(p_new->getType(), "Rock");
  // The pebble's last holder turns back into a Rock, then the pebble name is gone and back.
  rocks[1]->setType("Rock");
  Object *p_pebble = new Object;
  p_pebble->setType("Pebble");
  EXPECT_EQ(p_pebble->getType(), "Pebble");
  EXPECT_EQ(graph.objectsOfType("Rock").getCount(), 2);
  EXPECT_EQ(graph.objectsOfType("Pebble").getCount(), 1);

  std::stringstream ss;
  ASSERT_EQ(p_pebble->serialize(&ss, kx::TYPE), 0);
  ASSERT_EQ(p_new->deserialize(&ss), 0);
  EXPECT_EQ(p_new->getType(), "Pebble");
  EXPECT_EQ(graph.objectsOfType("Pebble").getCount(), 2);
  // A new object starts undefined whatever came before it.
  EXPECT_EQ((new Object)->getType(), "(Undefined)");
}

// The animation's name follows its sprite unless it was renamed; its frame and count
// step on each drawing exactly as the animation's own drawing steps them.
TEST_F(ObjectTest, TheAnimationKeepsItsNameFrameAndCount) {
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  ASSERT_EQ(rm.loadSprite(std::string(KX_TEST_DATA_DIR) + "/sprites/robust-ship.txt", "ship"), 0);
  kx::Sprite *p_ship = rm.getSprite("ship");
  ASSERT_NE(p_ship, nullptr);
  Object *o = new Object;
  o->setPosition(Vector(20, 10));
  ASSERT_EQ(o->setSprite("ship"), 0);

  kx::Animation renamed = o->getAnimation();
  renamed.setName("renamed ship");
  renamed.setIndex(1);
  renamed.setSlowdownCount(3);
  o->setAnimation(renamed, false);
  EXPECT_EQ(o->getAnimation().getSprite(), p_ship);
  EXPECT_EQ(o->getAnimation().getName(), "renamed ship");
  EXPECT_EQ(o->getAnimation().getIndex(), 1);
  EXPECT_EQ(o->getAnimation().getSlowdownCount(), 3);
  EXPECT_EQ(o->getAnimation().toString(), renamed.toString());

  // Taking the sprite again names the animation after it and starts at the first frame;
  // the count goes on, as the animation's own setSprite leaves it.
  ASSERT_EQ(o->setSprite("ship"), 0);
  EXPECT_EQ(o->getAnimation().getName(), "ship");
  EXPECT_EQ(o->getAnimation().getIndex(), 0);
  EXPECT_EQ(o->getAnimation().getSlowdownCount(), 3);

  // An animation taken without its sprite keeps the name it had.
  kx::Animation dropped = renamed;
  dropped.setSprite(nullptr);
  o->setAnimation(dropped, false);
  EXPECT_EQ(o->getAnimation().getSprite(), nullptr);
  EXPECT_EQ(o->getAnimation().getName(), "renamed ship");
  o->setAnimation(o->getAnimation(), false);
  EXPECT_EQ(o->getAnimation().getName(), "renamed ship");

  // Drawing steps the frame and the count as a copy of the animation drawn alike.
  ASSERT_EQ(o->setSprite("ship"), 0);
  kx::Animation reference = o->getAnimation();
  for (int i = 0; i < 2 * p_ship->getFrameCount() * (p_ship->getSlowdown() + 1) + 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(o->draw(), reference.draw(o->getPosition()));
    EXPECT_EQ(o->getAnimation().getIndex(), reference.getIndex());
    EXPECT_EQ(o->getAnimation().getSlowdownCount(), reference.getSlowdownCount());
  }
  // A frozen animation stays on its frame.
  kx::Animation frozen = o->getAnimation();
  frozen.setSlowdownCount(-1);
  frozen.setIndex(1);
  o->setAnimation(frozen, false);
  for (int i = 0; i < 5; i++) o->draw();
  EXPECT_EQ(o->getAnimation().getIndex(), 1);
  EXPECT_EQ(o->getAnimation().getSlowdownCount(), -1);
}

}  // namespace
