// The world boundary and the view: positioning, slack, following, conversions and the
// grid rebuilt for a new boundary, in a started (headless) engine.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"
#include "world_helpers.h"

using kx::Box;
using kx::Vector;

namespace {

class ViewTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  kx::WorldManager &world() { return kx::WorldManager::getInstance(); }
};

TEST_F(ViewTest, StartUpSetsTheWindowSizedBoundaryAndView) {
  EXPECT_EQ(world().getBoundary(), Box(Vector(0, 0), 80, 24));
  EXPECT_EQ(world().getView(), Box(Vector(0, 0), 80, 24));
  EXPECT_FLOAT_EQ(world().getViewSlack().getX(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(world().getViewSlack().getY(), 1.0f / 3.0f);
  EXPECT_EQ(world().getViewFollowing(), nullptr);
}

TEST_F(ViewTest, ViewPositionCentresAndStaysInsideTheBoundary) {
  world().setBoundary(Box(Vector(0, 0), 200, 100));
  world().setView(Box(Vector(0, 0), 80, 24));
  struct Case {
    Vector centre, corner;
  } const cases[] = {
      {Vector(5, 5), Vector(0, 0)},      {Vector(190, 95), Vector(120, 76)},
      {Vector(100, 50), Vector(60, 38)}, {Vector(-50, 200), Vector(0, 76)},
      {Vector(40, 12), Vector(0, 0)},    {Vector(160, 88), Vector(120, 76)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.centre.toString());
    world().setViewPosition(c.centre);
    EXPECT_EQ(world().getView(), Box(c.corner, 80, 24));
  }
  // A view larger than the boundary sticks to the origin.
  world().setView(Box(Vector(0, 0), 300, 24));
  world().setViewPosition(Vector(100, 50));
  EXPECT_EQ(world().getView().getCorner(), Vector(0, 38));
}

TEST_F(ViewTest, SlackOutsideZeroToOneIsWarnedAndStored) {
  struct Case {
    Vector slack;
    bool warned;
  } const cases[] = {
      {Vector(1.5f, 0), true}, {Vector(0, -0.1f), true}, {Vector(0, 0), false},
      {Vector(1, 1), false},   {Vector(0.5f, 2), true},
  };
  int warnings = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slack.toString());
    world().setViewSlack(c.slack);
    EXPECT_EQ(world().getViewSlack(), c.slack);
    warnings += c.warned;
    EXPECT_EQ(kxtest::countMessages(
                  messages(),
                  "WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]"),
              warnings);
  }
}

TEST_F(ViewTest, FollowedObjectMovesTheViewOnlyBeyondTheSlack) {
  world().setBoundary(Box(Vector(0, 0), 200, 100));
  world().setView(Box(Vector(0, 0), 80, 24));
  kx::Object *ship = new kx::Object;
  ship->setSolidness(kx::SPECTRAL);
  ship->setPosition(Vector(100, 50));
  ASSERT_EQ(world().setViewFollowing(ship), 0);
  EXPECT_EQ(world().getView().getCorner(), Vector(60, 38));  // centred on it

  // With slack 1/3 the ship may stray 13.33 columns and 4 rows from the centre.
  EXPECT_EQ(world().moveObject(ship, Vector(113, 54)), 0);
  EXPECT_EQ(world().getView().getCorner(), Vector(60, 38));
  EXPECT_EQ(world().moveObject(ship, Vector(115, 56)), 0);
  EXPECT_NEAR(world().getView().getCorner().getX(), 60 + (115 - (100 + 40.0f / 3.0f)), 1e-4);
  EXPECT_FLOAT_EQ(world().getView().getCorner().getY(), 40);
  // Moving with the world's update follows too, and the view stays inside the boundary.
  ship->setVelocity(Vector(10, 10));
  for (int i = 0; i < 10; i++) world().update();
  EXPECT_EQ(world().getView().getCorner(), Vector(120, 76));

  // Another object moving changes nothing; the followed object's deletion ends following.
  kx::Object *other = new kx::Object;
  other->setSolidness(kx::SPECTRAL);
  world().moveObject(other, Vector(5, 5));
  EXPECT_EQ(world().getView().getCorner(), Vector(120, 76));
  world().markForDelete(ship);
  world().update();
  EXPECT_EQ(world().getViewFollowing(), nullptr);
  // An object outside the world cannot be followed.
  EXPECT_EQ(world().setViewFollowing(reinterpret_cast<kx::Object *>(&world())), -1);
}

TEST_F(ViewTest, WorldAndViewPositionsConvert) {
  world().setView(Box(Vector(10, 5), 80, 24));
  EXPECT_EQ(kx::worldToView(Vector(12, 7)), Vector(2, 2));
  EXPECT_EQ(kx::viewToWorld(Vector(2, 2)), Vector(12, 7));
  EXPECT_EQ(kx::viewToWorld(kx::worldToView(Vector(-3.5f, 40))), Vector(-3.5f, 40));
}

TEST_F(ViewTest, NewBoundaryRebuildsTheGridAndKeepsObjectsFiled) {
  kx::SceneGraph &graph = world().getSceneGraph();
  kx::Object *a = new kx::Object;
  a->setType("Rock");
  a->setPosition(Vector(150, 60));  // outside the 80 x 24 world
  // An unchanged boundary rebuilds nothing: the type map keeps its empty entry.
  graph.objectsOfType("Nobody");
  const int types = graph.typeCount();
  world().setBoundary(Box(Vector(0, 0), 80, 24));
  EXPECT_EQ(graph.typeCount(), types);
  EXPECT_EQ(graph.getGrid().getColumns(), 4);

  world().setBoundary(Box(Vector(0, 0), 200, 100));
  EXPECT_EQ(graph.getGrid().getColumns(), 10);
  EXPECT_EQ(graph.getGrid().getRows(), 13);
  EXPECT_LT(graph.typeCount(), types);  // rebuilt
  // The object already in the world is filed again: found by type and by collisions.
  EXPECT_TRUE(kxtest::holds(world().objectsOfType("Rock"), a));
  EXPECT_TRUE(kxtest::holds(graph.getGrid().cellObjects(7, 7), a));
  EXPECT_FALSE(kxtest::holds(graph.getGrid().cellObjects(-1, -1), a));
  kx::Object *b = new kx::Object;
  b->setPosition(Vector(150.5f, 60));
  EXPECT_TRUE(kxtest::holds(world().getCollisions(b, b->getPosition()), a));
}

}  // namespace
