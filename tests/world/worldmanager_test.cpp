// The world manager in a started (headless) engine: collisions between HARD, SOFT and
// SPECTRAL objects, out events, deferred deletion, objects that delete, create or
// re-register objects in their handlers, the avoid-collisions slide, drawing order and
// the shut-down that deletes every object once.
//
// Contents: collisions (table by solidness, the event's fields); out events; deletion
// (deferred, during dispatch and update, by other objects); handlers that create
// objects; sliding along walls and normals; drawing order; the lists; shut-down.
#include "world/WorldManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/EventCollision.h"
#include "core/EventOut.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "graphics/ViewObject.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world_helpers.h"

using kx::Object;
using kx::Vector;
using kxtest::countMessages;
using kxtest::holds;
using kxtest::Recorder;

namespace {

class WorldTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  kx::WorldManager &world() { return kx::WorldManager::getInstance(); }
};

// A recorder whose no-soft flag can be set.
class NoSoftRecorder : public Recorder {
 public:
  NoSoftRecorder(Vector where, kx::Solidness solid) : Recorder("Mover", where, solid) {
    setNoSoft(true);
  }
};

struct CollisionCase {
  const char *name;
  kx::Solidness mover;
  bool no_soft;
  kx::Solidness other;
  bool moves;
  int events;  // collision events each side receives
};

const CollisionCase COLLISION_CASES[] = {
    {"hard into hard", kx::HARD, false, kx::HARD, false, 1},
    {"hard into soft", kx::HARD, false, kx::SOFT, true, 1},
    {"no-soft hard into soft", kx::HARD, true, kx::SOFT, false, 1},
    {"no-soft hard into hard", kx::HARD, true, kx::HARD, false, 1},
    {"soft into hard", kx::SOFT, false, kx::HARD, true, 1},
    {"soft into soft", kx::SOFT, false, kx::SOFT, true, 1},
    {"no-soft soft into soft", kx::SOFT, true, kx::SOFT, false, 1},
    {"hard into spectral", kx::HARD, false, kx::SPECTRAL, true, 0},
    {"spectral into hard", kx::SPECTRAL, false, kx::HARD, true, 0},
    {"no-soft spectral into soft", kx::SPECTRAL, true, kx::SOFT, true, 0},
};

TEST_F(WorldTest, CollisionsBetweenHardSoftAndSpectral) {
  for (const CollisionCase &c : COLLISION_CASES) {
    SCOPED_TRACE(c.name);
    Recorder *mover = c.no_soft ? new NoSoftRecorder(Vector(10, 5), c.mover)
                                : new Recorder("Mover", Vector(10, 5), c.mover);
    Recorder *other = new Recorder("Other", Vector(11, 5), c.other);
    mover->setVelocity(Vector(1, 0));
    // Through the step, one attempted move per update.
    for (int step = 1; step <= 3; step++) {
      world().update();
      if (c.moves) break;
      EXPECT_EQ(mover->getPosition(), Vector(10, 5));
      EXPECT_EQ(mover->count(kx::COLLISION_EVENT), step * c.events);
      EXPECT_EQ(other->count(kx::COLLISION_EVENT), step * c.events);
    }
    if (c.moves) {
      EXPECT_EQ(mover->getPosition(), Vector(11, 5));
      EXPECT_EQ(mover->count(kx::COLLISION_EVENT), c.events);
      EXPECT_EQ(other->count(kx::COLLISION_EVENT), c.events);
    }
    if (c.events > 0) {
      EXPECT_EQ(mover->seen[0].other_id, other->getId());
      EXPECT_EQ(other->seen[0].other_id, mover->getId());
    }
    // moveObject itself says whether it moved.
    mover->setVelocity(Vector(0, 0));
    mover->setPosition(Vector(10, 5));
    EXPECT_EQ(world().moveObject(mover, Vector(11, 5)), c.moves ? 0 : -1);
    world().markForDelete(mover);
    world().markForDelete(other);
    world().update();
  }
}

TEST_F(WorldTest, CollisionEventCarriesBothObjectsAndThePosition) {
  struct Probe : Recorder {
    Probe(Vector at) : Recorder("Probe", at) {}
    int eventHandler(const kx::Event *p_e) override {
      if (p_e->getType() == kx::COLLISION_EVENT) {
        auto *p_c = static_cast<const kx::EventCollision *>(p_e);
        first.push_back(p_c->getObject1());
        second.push_back(p_c->getObject2());
        where.push_back(p_c->getPosition());
      }
      return Recorder::eventHandler(p_e);
    }
    std::vector<Object *> first, second;
    std::vector<Vector> where;
  };
  Probe *mover = new Probe(Vector(10, 5));
  Probe *wall = new Probe(Vector(11, 5));
  EXPECT_EQ(world().moveObject(mover, Vector(10.5f, 5)), -1);
  for (Probe *p : {mover, wall}) {
    ASSERT_EQ(p->first.size(), 1u);
    EXPECT_EQ(p->first[0], mover);
    EXPECT_EQ(p->second[0], wall);
    EXPECT_EQ(p->where[0], Vector(10.5f, 5));
  }
  // The mover hears first.
  EXPECT_EQ(mover->seen.size(), 1u);
}

TEST_F(WorldTest, OneOutEventPerDeparture) {
  Recorder *o = new Recorder("Runner", Vector(2, 5), kx::SPECTRAL);
  o->setVelocity(Vector(-1, 0));
  // Boxes at x 2, 1, 0 still touch the world; at -1 the box ends at -0.51: out.
  std::vector<int> outs;
  for (int step = 0; step < 6; step++) {
    world().update();
    outs.push_back(o->count(kx::OUT_EVENT));
  }
  EXPECT_EQ(outs, (std::vector<int>{0, 0, 1, 1, 1, 1}));
  // Back in, then out again: one more.
  o->setVelocity(Vector(1, 0));
  for (int step = 0; step < 6; step++) world().update();
  EXPECT_EQ(o->getPosition(), Vector(2, 5));
  EXPECT_EQ(o->count(kx::OUT_EVENT), 1);
  o->setVelocity(Vector(0, 1));
  o->setPosition(Vector(40, 22));
  for (int step = 0; step < 4; step++) world().update();
  EXPECT_EQ(o->count(kx::OUT_EVENT), 2);
  // Solid objects get them too, on the side they leave by.
  Recorder *h = new Recorder("Hard", Vector(79, 10), kx::HARD);
  h->setVelocity(Vector(1, 0));
  for (int step = 0; step < 4; step++) world().update();
  EXPECT_EQ(h->count(kx::OUT_EVENT), 1);
}

// Destroyed objects by id, so a test can see an object deleted exactly once.
std::map<int, int> destroyed;

class Tracked : public Recorder {
 public:
  explicit Tracked(const std::string &type_name = "Tracked", Vector where = Vector(1, 1),
                   kx::Solidness solid = kx::SPECTRAL)
      : Recorder(type_name, where, solid) {}
  ~Tracked() override {
    destroyed[getId()]++;
    if (on_destroy) on_destroy();
  }
  std::function<void()> on_destroy;
};

TEST_F(WorldTest, MarkedObjectsAreDeletedOnceAtTheEndOfTheUpdate) {
  destroyed.clear();
  Tracked *a = new Tracked;
  Tracked *b = new Tracked;
  const int a_id = a->getId(), b_id = b->getId();
  EXPECT_EQ(world().markForDelete(a), 0);
  EXPECT_EQ(world().markForDelete(a), 0);
  EXPECT_EQ(world().markForDelete(b), 0);
  EXPECT_EQ(destroyed.count(a_id), 0u);  // not before the update
  world().update();
  EXPECT_EQ(destroyed[a_id], 1);
  EXPECT_EQ(destroyed[b_id], 1);
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());

  // A null reference cannot be marked.
  EXPECT_EQ(world().markForDelete(nullptr), -1);
  EXPECT_EQ(kxtest::countContaining(messages(),
                                    "WorldManager::markForDelete(): Error! unable to add Object"),
            1);
}

TEST_F(WorldTest, DeletionDuringDispatch) {
  destroyed.clear();
  // Each of three step receivers marks itself and the next one for deletion: the
  // dispatch walks a copy, so all three still hear this step, and each is deleted once.
  std::vector<Tracked *> t;
  for (int i = 0; i < 3; i++) {
    t.push_back(new Tracked("Stepper"));
    t.back()->registerInterest(kx::STEP_EVENT);
  }
  for (int i = 0; i < 3; i++) {
    Tracked *next = t[static_cast<std::size_t>((i + 1) % 3)];
    t[static_cast<std::size_t>(i)]->hook = [next](Recorder *self, const kx::Event *) {
      kx::WorldManager::getInstance().markForDelete(self);
      kx::WorldManager::getInstance().markForDelete(next);
    };
  }
  std::vector<int> ids;
  for (Tracked *p : t) ids.push_back(p->getId());
  const kx::EventStep step(0);
  EXPECT_EQ(kx::GameManager::getInstance().onEvent(&step), 3);
  world().update();
  for (int id : ids) EXPECT_EQ(destroyed[id], 1);
  EXPECT_EQ(kx::GameManager::getInstance().onEvent(&step), 0);
  // And inside the running game loop.
  Tracked *late = new Tracked("Late");
  late->registerInterest(kx::STEP_EVENT);
  late->hook = [](Recorder *self, const kx::Event *) {
    kx::WorldManager::getInstance().markForDelete(self);
  };
  const int late_id = late->getId();
  runFrames(3);
  EXPECT_EQ(destroyed[late_id], 1);
}

TEST_F(WorldTest, DeletionDuringUpdate) {
  destroyed.clear();
  // Collision handlers mark both sides; a destructor marks a third object, which goes in
  // the same pass; an object marked twice in one pass is deleted once.
  Tracked *mover = new Tracked("Mover", Vector(10, 5), kx::HARD);
  Tracked *wall = new Tracked("Wall", Vector(11, 5), kx::HARD);
  Tracked *third = new Tracked("Third");
  const int ids[] = {mover->getId(), wall->getId(), third->getId()};
  mover->setVelocity(Vector(1, 0));
  auto mark_both = [mover, wall](Recorder *, const kx::Event *p_e) {
    if (p_e->getType() != kx::COLLISION_EVENT) return;
    kx::WorldManager::getInstance().markForDelete(mover);
    kx::WorldManager::getInstance().markForDelete(wall);
  };
  mover->hook = mark_both;
  wall->hook = mark_both;
  wall->on_destroy = [third]() {
    kx::WorldManager::getInstance().markForDelete(third);
    kx::WorldManager::getInstance().markForDelete(third);
  };
  world().update();
  for (int id : ids) EXPECT_EQ(destroyed[id], 1);
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
}

TEST_F(WorldTest, ObjectsDeletedByAnotherObjectDuringTheUpdateAreNeverTouchedAgain) {
  destroyed.clear();
  // A wall whose collision handler deletes its companion outright: the companion is both
  // later in this update's walk and in the collision list of the same move.
  Tracked *mover = new Tracked("Mover", Vector(10, 5), kx::SOFT);
  Tracked *wall = new Tracked("Wall", Vector(11, 5), kx::SOFT);
  Tracked *companion = new Tracked("Companion", Vector(11, 5.5f), kx::SOFT);
  companion->setVelocity(Vector(0, 1));
  const int companion_id = companion->getId();
  mover->setVelocity(Vector(1, 0));
  wall->hook = [&companion](Recorder *, const kx::Event *p_e) {
    if (p_e->getType() == kx::COLLISION_EVENT && companion) {
      Tracked *c = companion;
      companion = nullptr;
      delete c;
    }
  };
  world().markForDelete(companion);  // also marked: must still be deleted once
  world().update();
  EXPECT_EQ(destroyed[companion_id], 1);
  EXPECT_EQ(mover->getPosition(), Vector(11, 5));
  EXPECT_EQ(world().getAllObjects().getCount(), 2);
}

TEST_F(WorldTest, HandlersThatCreateAndReRegisterObjects) {
  // A step receiver that spawns a moving object every step and re-registers itself; a
  // collision receiver that spawns one too. Objects created during the update are not
  // moved until the next update.
  Tracked *spawner = new Tracked("Spawner");
  spawner->registerInterest(kx::STEP_EVENT);
  spawner->hook = [](Recorder *self, const kx::Event *p_e) {
    if (p_e->getType() != kx::STEP_EVENT) return;
    self->unregisterInterest(kx::STEP_EVENT);
    self->registerInterest(kx::STEP_EVENT);
    Object *o = new Object;
    o->setType("Spawned");
    o->setSolidness(kx::SPECTRAL);
    o->setPosition(Vector(5, 5));
    o->setVelocity(Vector(1, 0));
  };
  Tracked *mover = new Tracked("Mover", Vector(30, 5), kx::SOFT);
  Tracked *wall = new Tracked("Wall", Vector(31, 5), kx::SOFT);
  mover->setVelocity(Vector(1, 0));
  std::vector<Object *> made;
  wall->hook = [&made](Recorder *, const kx::Event *p_e) {
    if (p_e->getType() != kx::COLLISION_EVENT) return;
    Object *o = new Object;
    o->setType("Born");
    o->setSolidness(kx::SPECTRAL);
    o->setPosition(Vector(50, 5));
    o->setVelocity(Vector(1, 0));
    made.push_back(o);
  };
  runFrames(4);
  EXPECT_EQ(world().objectsOfType("Spawned").getCount(), 4);
  EXPECT_EQ(spawner->count(kx::STEP_EVENT), 4);
  EXPECT_EQ(spawner->getEventNames(), std::vector<std::string>{kx::STEP_EVENT});
  ASSERT_EQ(made.size(), 1u);
  // Born in the first update, moved from the second on: three moves in four frames.
  EXPECT_EQ(made[0]->getPosition(), Vector(53, 5));
}

TEST_F(WorldTest, AvoidingObjectSlidesAlongAHardWall) {
  // A wall 1 wide and 10 high spanning x 9.5..10.5, y 0..10.
  Recorder *wall = new Recorder("Wall", Vector(10, 5), kx::HARD);
  wall->setBox(kx::Box(Vector(-0.5f, -5), 1, 10));
  Recorder *mover = new Recorder("Mover", Vector(9, 5), kx::HARD);
  mover->setAvoidCollisions(true);

  // Head on: the normal is (-1, 0), the slide is zero, nothing moves, nobody hears.
  mover->setVelocity(Vector(1, 0));
  EXPECT_EQ(world().getNormal(mover, wall), Vector(-1, 0));
  EXPECT_EQ(world().moveObject(mover, mover->predictPosition()), 0);
  EXPECT_EQ(mover->getPosition(), Vector(9, 5));
  EXPECT_TRUE(wall->seen.empty());
  EXPECT_TRUE(mover->seen.empty());

  // Diagonally: slides straight down by its full speed.
  mover->setDirection(Vector(0.707f, 0.707f));
  mover->setSpeed(1);
  EXPECT_EQ(world().moveObject(mover, mover->predictPosition()), 0);
  EXPECT_EQ(mover->getPosition(), Vector(9, 6));
  EXPECT_TRUE(wall->seen.empty());

  // Something HARD where the slide would go: a double collision, no move, no events.
  Recorder *block = new Recorder("Block", Vector(9, 7), kx::HARD);
  EXPECT_EQ(world().moveObject(mover, mover->predictPosition()), -1);
  EXPECT_EQ(mover->getPosition(), Vector(9, 6));
  EXPECT_TRUE(block->seen.empty());
  EXPECT_TRUE(wall->seen.empty());

  // Without the flag the same move is simply blocked, and both hear of it.
  mover->setAvoidCollisions(false);
  EXPECT_EQ(world().moveObject(mover, mover->predictPosition()), -1);
  EXPECT_EQ(wall->count(kx::COLLISION_EVENT), 1);
}

TEST_F(WorldTest, NormalsFromEverySide) {
  // A 3 x 3 block centred at (20, 12) and a one-cell mover approaching from each side.
  Recorder *block = new Recorder("Block", Vector(20, 12), kx::HARD);
  block->setBox(kx::Box(Vector(-1.5f, -1.5f), 3, 3));
  struct Case {
    Vector from, velocity, normal;
  } const cases[] = {
      {Vector(20, 9), Vector(0, 1), Vector(0, -1)},
      {Vector(20, 15), Vector(0, -1), Vector(0, 1)},
      {Vector(17, 12), Vector(1, 0), Vector(-1, 0)},
      {Vector(23, 12), Vector(-1, 0), Vector(1, 0)},
      {Vector(17, 9), Vector(1, 1), Vector(-1, -1)},
      {Vector(23, 15), Vector(-1, -1), Vector(1, 1)},
      // The sides are tried before the corners: a diagonal approach that ends just
      // touching a side's neighbour reports that side.
      {Vector(23, 9), Vector(-1, 1), Vector(0, -1)},
      {Vector(17, 15), Vector(1, -1), Vector(-1, 0)},
  };
  Recorder *mover = new Recorder("Mover", Vector(1, 1), kx::SPECTRAL);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.from.toString());
    mover->setPosition(c.from);
    mover->setVelocity(c.velocity);
    EXPECT_EQ(world().getNormal(mover, block), c.normal);
  }
  // Far away: no collision, (0, 0).
  mover->setPosition(Vector(60, 3));
  EXPECT_EQ(world().getNormal(mover, block), Vector(0, 0));
}

// Records the order in which the world draws objects.
std::vector<int> drawn;

class Drawn : public Object {
 public:
  Drawn(Vector where, int level) {
    setSolidness(kx::SPECTRAL);
    setPosition(where);
    setAltitude(level);
  }
  int draw() override {
    drawn.push_back(getId());
    return 0;
  }
};

class DrawnView : public kx::ViewObject {
 public:
  int draw() override {
    drawn.push_back(getId());
    return 0;
  }
};

TEST_F(WorldTest, DrawsByAltitudeSkippingObjectsOutsideTheView) {
  drawn.clear();
  Drawn *top = new Drawn(Vector(5, 5), 4);
  Drawn *bottom = new Drawn(Vector(6, 5), 0);
  Drawn *middle = new Drawn(Vector(7, 5), 2);
  Drawn *outside = new Drawn(Vector(100, 5), 0);
  Drawn *hidden = new Drawn(Vector(8, 5), 1);
  hidden->setVisible(false);
  Drawn *asleep = new Drawn(Vector(9, 5), 1);
  asleep->setActive(false);
  Drawn *edge = new Drawn(Vector(80.4f, 5), 3);  // its box still touches the view
  DrawnView *hud = new DrawnView;
  hud->setPosition(Vector(500, 500));  // view objects are always drawn
  world().draw();
  EXPECT_EQ(drawn, (std::vector<int>{bottom->getId(), middle->getId(), edge->getId(), top->getId(),
                                     hud->getId()}));
  (void)outside;
}

TEST_F(WorldTest, IsValidRefusesTheEventsItDoesNotDispatch) {
  struct Case {
    const char *type;
    bool valid;
    const char *message;
  } const cases[] = {
      {"kx-step", false, "WorldManager::isValid(): WorldManager does not handle kx-step"},
      {"kx-keyboard", false, "WorldManager::isValid(): WorldManager does not handle kx-keyboard"},
      {"kx-mouse", false, "WorldManager::isValid(): WorldManager does not handle kx-mouse"},
      {"kx-collision", false, "WorldManager::isValid(): Event kx-collision handled automatically."},
      {"kx-out", false, "WorldManager::isValid(): Event kx-out handled automatically."},
      {"kx-view", true, nullptr},
      {"kx-path", true, nullptr},
      {"BombEvent", true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(world().isValid(c.type), c.valid);
    if (c.message) {
      EXPECT_EQ(countMessages(messages(), c.message), 1);
    }
  }
}

TEST_F(WorldTest, AllObjectsListsActiveThenInactive) {
  Object *a = new Object;
  Object *b = new Object;
  Object *c = new Object;
  b->setActive(false);
  EXPECT_EQ(kxtest::ids(world().getAllObjects()), (std::vector<int>{a->getId(), c->getId()}));
  EXPECT_EQ(kxtest::ids(world().getAllObjects(true)),
            (std::vector<int>{a->getId(), c->getId(), b->getId()}));
  // Inactive objects neither move nor collide.
  b->setVelocity(Vector(1, 0));
  world().update();
  EXPECT_EQ(b->getPosition(), Vector(1, 1));
}

TEST_F(WorldTest, ShutDownDeletesEveryObjectOnceEvenWhenOneDeletesAnother) {
  destroyed.clear();
  // An owner that deletes its companion in its destructor, as a game object owning a
  // second object would. Both are in the world; the owner comes first.
  Tracked *owner = new Tracked("Owner");
  Tracked *companion = new Tracked("Companion");
  Tracked *sleeper = new Tracked("Sleeper");
  sleeper->setActive(false);
  Tracked *marked = new Tracked("Marked");
  world().markForDelete(marked);
  owner->on_destroy = [companion]() { delete companion; };
  // A second owner whose companion is inactive (later in the copy of all objects).
  Tracked *owner2 = new Tracked("Owner2");
  Tracked *companion2 = new Tracked("Companion2");
  companion2->setActive(false);
  owner2->on_destroy = [companion2]() { delete companion2; };
  const std::vector<int> ids = {owner->getId(),  companion->getId(), sleeper->getId(),
                                marked->getId(), owner2->getId(),    companion2->getId()};
  stopEngine();
  for (int id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(destroyed[id], 1);
  }
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
  EXPECT_FALSE(world().isStarted());
}

TEST_F(WorldTest, ObjectsCreatedWhileTheWorldIsStoppedStayOutside) {
  stopEngine();
  Object *o = new Object;
  EXPECT_FALSE(world().getSceneGraph().contains(o));
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
  delete o;
  // A later start gives a working, empty world again.
  ASSERT_EQ(startEngine(), 0);
  Object *p = new Object;
  EXPECT_EQ(world().getAllObjects().getCount(), 1);
  EXPECT_TRUE(world().getSceneGraph().contains(p));
}

}  // namespace
