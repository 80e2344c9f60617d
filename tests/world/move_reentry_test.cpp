// A collision handler that moves its own object: the nested move is refused with a log
// line and -1 instead of starting the same move again until the stack overflows. Out
// handlers and moves of other objects keep working.

#include <gtest/gtest.h>

#include <string>

#include "core/EventCollision.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"
#include "world_helpers.h"

namespace {

using kx::Vector;
using kxtest::Recorder;

class MoveReentryTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  kx::WorldManager &world() { return kx::WorldManager::getInstance(); }
  int refusals() { return kxtest::countContaining(messages(), "is already being moved"); }
};

struct ReentryCase {
  const char *name;
  kx::Solidness other;  // the object the mover runs into
  bool moves;           // the outer move goes through
};

class ReentryCases : public MoveReentryTest, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ReentryCases, AMoveFromTheMoversOwnCollisionHandlerIsRefused) {
  const ReentryCase &c = GetParam();
  auto *p_mover = new Recorder("Mover", Vector(5, 5));
  new Recorder("Other", Vector(6, 5), c.other);
  int nested = 99;
  p_mover->hook = [&](Recorder *p_self, const kx::Event *p_e) {
    if (p_e->getType() != kx::COLLISION_EVENT) return;
    // Bounce back: the naive way, inside the move.
    nested = world().moveObject(p_self, Vector(5, 5));
    p_self->setPosition(Vector(2, 2));  // lasts only until the move goes on
  };
  const int result = world().moveObject(p_mover, Vector(6, 5));
  EXPECT_EQ(nested, -1);
  EXPECT_EQ(p_mover->count(kx::COLLISION_EVENT), 1) << "one move, one event";
  stopEngine();
  EXPECT_EQ(refusals(), 1);
  EXPECT_EQ(result, c.moves ? 0 : -1);
}

const ReentryCase reentry_cases[] = {
    {"into_hard", kx::HARD, false},
    {"into_soft", kx::SOFT, true},
};
INSTANTIATE_TEST_SUITE_P(Moves, ReentryCases, ::testing::ValuesIn(reentry_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

TEST_F(MoveReentryTest, AnAllowedMoveOverwritesAPositionSetByTheHandler) {
  auto *p_mover = new Recorder("Mover", Vector(5, 5));
  new Recorder("Soft", Vector(6, 5), kx::SOFT);
  p_mover->hook = [](Recorder *p_self, const kx::Event *p_e) {
    if (p_e->getType() == kx::COLLISION_EVENT) p_self->setPosition(Vector(2, 2));
  };
  EXPECT_EQ(world().moveObject(p_mover, Vector(6, 5)), 0);
  EXPECT_EQ(p_mover->getPosition(), Vector(6, 5));
}

TEST_F(MoveReentryTest, AHandlerMayMoveTheOtherObjectAndTheNextStepMayMoveItself) {
  auto *p_mover = new Recorder("Mover", Vector(5, 5));
  auto *p_other = new Recorder("Other", Vector(6, 5));
  bool bounce = false;
  p_mover->hook = [&](Recorder *, const kx::Event *p_e) {
    if (p_e->getType() == kx::COLLISION_EVENT) bounce = true;  // act in the next step
  };
  p_other->hook = [&](Recorder *p_self, const kx::Event *p_e) {
    if (p_e->getType() == kx::COLLISION_EVENT) world().moveObject(p_self, Vector(12, 5));
  };
  EXPECT_EQ(world().moveObject(p_mover, Vector(6, 5)), -1)
      << "blocked by the collision found before the other moved";
  EXPECT_EQ(p_other->getPosition(), Vector(12, 5));
  ASSERT_TRUE(bounce);
  EXPECT_EQ(world().moveObject(p_mover, Vector(6, 5)), 0) << "the next step: the way is free";
  EXPECT_EQ(p_mover->getPosition(), Vector(6, 5));
  stopEngine();
  EXPECT_EQ(refusals(), 0);
}

TEST_F(MoveReentryTest, TwoObjectsPushingEachOtherEndWithoutOverflow) {
  // Each pushes the other back into itself from its collision handler: every nested
  // move of an object already moving is refused, so the chain stops.
  auto *p_a = new Recorder("A", Vector(5, 5));
  auto *p_b = new Recorder("B", Vector(6, 5));
  auto push = [&](Recorder *p_self, const kx::Event *p_e) {
    if (p_e->getType() != kx::COLLISION_EVENT) return;
    kx::Object *p_target = p_self == p_a ? static_cast<kx::Object *>(p_b) : p_a;
    world().moveObject(p_target, p_self->getPosition());
  };
  p_a->hook = push;
  p_b->hook = push;
  EXPECT_EQ(world().moveObject(p_a, Vector(6, 5)), -1);
  stopEngine();
  EXPECT_GE(refusals(), 1);
  EXPECT_LE(refusals(), 4);
}

TEST_F(MoveReentryTest, AnOutHandlerMayStillMoveItsObjectBackIn) {
  world().setBoundary(kx::Box(Vector(0, 0), 20, 10));
  auto *p_o = new Recorder("Wrapper", Vector(1, 5));
  p_o->hook = [&](Recorder *p_self, const kx::Event *p_e) {
    if (p_e->getType() == kx::OUT_EVENT) world().moveObject(p_self, Vector(18, 5));
  };
  EXPECT_EQ(world().moveObject(p_o, Vector(-5, 5)), 0);
  EXPECT_EQ(p_o->count(kx::OUT_EVENT), 1);
  EXPECT_EQ(p_o->getPosition(), Vector(18, 5));
  stopEngine();
  EXPECT_EQ(refusals(), 0);
}

}  // namespace
