// The grid's cell sets at cell borders and outside the grid, its lists as objects move,
// and its collision answers, in a started (headless) engine with an 80 x 24 world.
#include "world/Grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "core/utility.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"
#include "world_helpers.h"

using kx::Object;
using kx::Vector;
using kxtest::holds;
using Key = kx::Grid::Key;

namespace {

// Each test starts an engine, creates objects that the running world picks up, and asks the
// world's grid which cells list them or the world manager what they collide with. An object is
// listed in each cell its box reaches, and the key (-1,-1) stands for one shared list of whatever
// lies outside. The table-driven tests reuse one engine for all their rows, so each row deletes
// its objects before the next begins. The later fixtures leave the start to the test, because the
// cell size or log level must be set first.
class GridTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  const kx::Grid &grid() { return kx::WorldManager::getInstance().getSceneGraph().getGrid(); }
};

// Keeps the order of the keys, so comparing the text also checks the order: cells (0,0) and (1,0)
// give "(0,0)(1,0)".
std::string keysText(const std::vector<Key> &keys) {
  std::string s;
  for (const Key &k : keys) s += "(" + std::to_string(k.col) + "," + std::to_string(k.row) + ")";
  return s;
}

TEST_F(GridTest, DefaultWorldHasFourColumnsAndThreeRows) {
  EXPECT_EQ(grid().getColumns(), 4);
  EXPECT_EQ(grid().getRows(), 3);
  EXPECT_EQ(grid().getCellWidth(), 20);
  EXPECT_EQ(grid().getCellHeight(), 8);
}

// The expected keys are listed with the outside key first, then row by row from left to right.
struct CellCase {
  const char *name;
  Vector position;
  kx::Box box;
  const char *keys;
};

// Spans from 0.5 before the position to 0.49 after it. At x = 20 that is 19.5 to 20.49, which
// straddles the border at 20; at x = 20.5 it is 20 to 20.99, which stays in column 1.
const kx::Box ONE_CELL(Vector(-0.5f, -0.5f), 0.99f, 0.99f);

// Both edges of a box count as part of it. A right edge at 19.51 + 0.49 = 20 already enters column
// 1, while a left edge at 20 no longer touches column 0. The far away row uses coordinates beyond
// the range of a 32-bit int.
const CellCase CELL_CASES[] = {
    {"inside one cell", Vector(10, 4), ONE_CELL, "(0,0)"},
    {"straddling a column border", Vector(20, 4), ONE_CELL, "(0,0)(1,0)"},
    {"left edge exactly on a border", Vector(20.5f, 4), ONE_CELL, "(1,0)"},
    {"right edge exactly on a border", Vector(19.51f, 4), ONE_CELL, "(0,0)(1,0)"},
    {"straddling a row border", Vector(45, 8), ONE_CELL, "(2,0)(2,1)"},
    {"just above a row border", Vector(45, 7.5f), ONE_CELL, "(2,0)"},
    {"straddling a corner", Vector(60, 16), ONE_CELL, "(2,1)(3,1)(2,2)(3,2)"},
    {"reaching past the origin", Vector(0, 0), ONE_CELL, "(-1,-1)(0,0)"},
    {"reaching past the right edge", Vector(79.6f, 23), ONE_CELL, "(-1,-1)(3,2)"},
    {"reaching past the bottom edge", Vector(5, 23.6f), ONE_CELL, "(-1,-1)(0,2)"},
    {"wholly above and left", Vector(-10, -10), ONE_CELL, "(-1,-1)"},
    {"wholly right", Vector(200, 5), ONE_CELL, "(-1,-1)"},
    {"wholly below", Vector(5, 300), ONE_CELL, "(-1,-1)"},
    {"far away", Vector(-3.0e9f, 4.0e9f), ONE_CELL, "(-1,-1)"},
    {"box covering the world and more", Vector(40, 12), kx::Box(Vector(-50, -20), 100, 40),
     "(-1,-1)(0,0)(1,0)(2,0)(3,0)(0,1)(1,1)(2,1)(3,1)(0,2)(1,2)(2,2)(3,2)"},
};

TEST_F(GridTest, CellSetsAtBordersAndOutsideTheGrid) {
  for (const CellCase &c : CELL_CASES) {
    SCOPED_TRACE(c.name);
    Object *o = new Object;
    o->setBox(c.box);
    o->setPosition(c.position);
    const std::vector<Key> keys = grid().cellsOf(o, o->getPosition());
    EXPECT_EQ(keysText(keys), c.keys);
    // The object is in exactly those lists.
    for (const Key &k : keys) EXPECT_TRUE(holds(grid().cellObjects(k.col, k.row), o));
    // The loop below covers only the cells inside the grid, so the outside list is counted here.
    int holding = holds(grid().cellObjects(-1, -1), o);
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 4; col++) holding += holds(grid().cellObjects(col, row), o);
    // Equal counts mean that no list beyond the expected ones holds the object and that no key
    // came back twice.
    EXPECT_EQ(holding, static_cast<int>(keys.size()));
    kx::WorldManager::getInstance().markForDelete(o);
    kx::WorldManager::getInstance().update();
  }
}

TEST_F(GridTest, MovingChangesOnlyTheCellsLeftAndEntered) {
  Object *a = new Object;
  Object *b = new Object;
  a->setPosition(Vector(10, 4));
  b->setPosition(Vector(12, 4));
  // Sets the starting order, a before b, which the later checks rely on to tell an untouched list
  // from one where a was removed and added again.
  ASSERT_EQ(kxtest::ids(grid().cellObjects(0, 0)), (std::vector<int>{a->getId(), b->getId()}));
  // Within the same cell: the cell's list keeps its order.
  a->setPosition(Vector(11, 5));
  EXPECT_EQ(kxtest::ids(grid().cellObjects(0, 0)), (std::vector<int>{a->getId(), b->getId()}));
  // Onto a border: joins the next cell, stays in the first.
  a->setPosition(Vector(20, 5));
  EXPECT_EQ(kxtest::ids(grid().cellObjects(0, 0)), (std::vector<int>{a->getId(), b->getId()}));
  EXPECT_EQ(kxtest::ids(grid().cellObjects(1, 0)), (std::vector<int>{a->getId()}));
  // Across: leaves the first cell.
  a->setPosition(Vector(21, 5));
  EXPECT_EQ(kxtest::ids(grid().cellObjects(0, 0)), (std::vector<int>{b->getId()}));
  EXPECT_EQ(kxtest::ids(grid().cellObjects(1, 0)), (std::vector<int>{a->getId()}));
  // Out of the world and back.
  a->setPosition(Vector(-5, 5));
  EXPECT_TRUE(grid().cellObjects(1, 0).isEmpty());
  EXPECT_EQ(kxtest::ids(grid().cellObjects(-1, -1)), (std::vector<int>{a->getId()}));
  a->setPosition(Vector(50, 20));
  EXPECT_TRUE(grid().cellObjects(-1, -1).isEmpty());
  // x = 50 falls in column 2 (40 to 60) and y = 20 in row 2 (16 to 24).
  EXPECT_EQ(kxtest::ids(grid().cellObjects(2, 2)), (std::vector<int>{a->getId()}));
}

struct CollisionCase {
  const char *name;
  Vector mover_at;
  std::vector<Vector> others;
  std::vector<int> expected;  // indexes into others, in the expected order
};

TEST_F(GridTest, CollisionsAreExactEachOnceAndNeverTheObjectItself) {
  // Sharing a list only makes two objects candidates: the one at (200, 5) is in the outside list
  // with the mover at (-10, -10) but is not a hit. Around (20, 8) all three boxes lie in the same
  // four cells, yet each neighbour is expected once.
  const CollisionCase cases[] = {
      {"one cell apart does not touch", Vector(10, 4), {Vector(11, 4)}, {}},
      {"touching edges count", Vector(10, 4), {Vector(10.99f, 4)}, {0}},
      {"overlapping", Vector(10, 4), {Vector(10.5f, 4.5f)}, {0}},
      {"shared cells give one answer",
       Vector(20, 8),
       {Vector(20.3f, 8.3f), Vector(19.8f, 7.9f)},
       {0, 1}},
      {"across a cell border", Vector(19.6f, 4), {Vector(20.4f, 4)}, {0}},
      {"outside the grid, with each other",
       Vector(-10, -10),
       {Vector(-10.5f, -10), Vector(200, 5)},
       {0}},
      {"reaching outside meets an object inside", Vector(0, 0), {Vector(0.8f, 0.5f)}, {0}},
  };
  for (const CollisionCase &c : cases) {
    SCOPED_TRACE(c.name);
    Object *mover = new Object;
    mover->setPosition(c.mover_at);
    std::vector<Object *> others;
    for (const Vector &v : c.others) {
      others.push_back(new Object);
      others.back()->setPosition(v);
    }
    // Asks about the place where the mover already stands, so its own box overlaps the query and
    // it has to be left out of the answer.
    const kx::ObjectList found = kx::WorldManager::getInstance().getCollisions(mover, c.mover_at);
    std::vector<int> expected_ids;
    // Ids are known only once the objects exist, so the table's indexes are turned into ids here.
    for (int i : c.expected) expected_ids.push_back(others[static_cast<std::size_t>(i)]->getId());
    EXPECT_EQ(kxtest::ids(found), expected_ids);
    EXPECT_FALSE(holds(found, mover));
    // Leftovers would spoil the next row: the first two rows both put their mover at (10, 4).
    kx::WorldManager::getInstance().markForDelete(mover);
    for (Object *o : others) kx::WorldManager::getInstance().markForDelete(o);
    kx::WorldManager::getInstance().update();
  }
}

// The cells keep each box rounded outwards to 1/32 of a cell from the cell's corner, and
// clamped to 16 bits; the exact test then decides. Boxes that touch, or miss by the
// smallest step a float takes, at places where the rounding and the clamping bite (on a
// 1/32 step, between two, in the out-of-bounds list far from the corner, boxes wider than
// 16 bits of 1/32 hold, boxes of no or negative width), are found exactly when
// boxIntersectsBox says so.
TEST_F(GridTest, KeptBoxesNeverMissWhatTheExactTestFinds) {
  kx::WorldManager &world = kx::WorldManager::getInstance();
  struct Place {
    const char *name;
    Vector at;
    float width;
  };
  const Place places[] = {
      {"on a 1/32 step", Vector(10.5f, 4.25f), 1},
      {"between steps", Vector(10.51f, 4.2601f), 1},
      {"at a cell corner", Vector(20, 8), 2},
      {"out of bounds, far", Vector(-5000.3f, 3), 1},
      {"out of bounds, very far", Vector(3.0e6f, -2.0e6f), 1},
      {"wider than 16 bits hold", Vector(40, 12), 1500},
      {"no width", Vector(30.125f, 9), 0},
      {"negative width, out of bounds", Vector(-30.5f, 3), -2},
  };
  const float gaps[] = {0, 1e-6f, -1e-6f, 1.0f / 64, 1.0f / 32, 0.3f};
  for (const Place &p : places)
    for (float gap : gaps)
      for (int side = 0; side < 4; side++) {
        SCOPED_TRACE(std::string(p.name) + " gap " + std::to_string(gap) + " side " +
                     std::to_string(side));
        Object *mover = new Object;
        mover->setBox(kx::Box(Vector(0, 0), p.width, 1));
        mover->setPosition(p.at);
        // The other box just beyond the mover's right, left, lower or upper edge, at the
        // float nearest the gap (so touching boxes are exactly touching).
        Object *other = new Object;
        other->setBox(kx::Box(Vector(0, 0), 1, 1));
        const float x = p.at.getX(), y = p.at.getY();
        const Vector other_at[] = {
            Vector(std::nextafter(x + p.width + gap, x), y),
            Vector(x - 1 - gap, y),
            Vector(x, y + 1 + gap),
            Vector(x, y - 1 - gap),
        };
        other->setPosition(other_at[side]);
        const bool touching = kx::boxIntersectsBox(kx::getWorldBox(mover), kx::getWorldBox(other));
        const kx::ObjectList found = world.getCollisions(mover, mover->getPosition());
        EXPECT_EQ(holds(found, other), touching);
        const kx::ObjectList back = world.getCollisions(other, other->getPosition());
        EXPECT_EQ(holds(back, mover), touching);
        world.markForDelete(mover);
        world.markForDelete(other);
        world.update();
      }
}

// All three neighbours are half a cell from the mover and overlap it, so only solidness and the
// active flag can keep one out. Soft objects still count as solid.
TEST_F(GridTest, OnlyActiveSolidObjectsAreFound) {
  Object *mover = new Object;
  mover->setPosition(Vector(30, 10));
  Object *spectral = new Object;
  spectral->setPosition(Vector(30.5f, 10));
  spectral->setSolidness(kx::SPECTRAL);
  Object *inactive = new Object;
  inactive->setPosition(Vector(30, 10.5f));
  inactive->setActive(false);
  Object *soft = new Object;
  soft->setPosition(Vector(29.5f, 10));
  soft->setSolidness(kx::SOFT);
  const kx::ObjectList found = kx::WorldManager::getInstance().getCollisions(mover, Vector(30, 10));
  EXPECT_EQ(kxtest::ids(found), (std::vector<int>{soft->getId()}));
}

// The cell size comes from the configuration of the engine's start.
class ConfiguredGridTest : public kxtest::EngineFixture {};

// A width of 10 gives 80 / 10 = 8 columns. The object at (10, 5) sits on the corner where four of
// the smaller cells meet.
TEST_F(ConfiguredGridTest, CellSizeFollowsTheConfiguration) {
  ASSERT_EQ(startEngine("headless:true,grid_width:10,grid_height:5,"), 0);
  const kx::Grid &grid = kx::WorldManager::getInstance().getSceneGraph().getGrid();
  EXPECT_EQ(grid.getColumns(), 8);
  EXPECT_EQ(grid.getRows(), 5);  // ceil(24 / 5)
  Object *o = new Object;
  o->setPosition(Vector(10, 5));
  EXPECT_EQ(keysText(grid.cellsOf(o, o->getPosition())), "(0,0)(1,0)(0,1)(1,1)");
}

// Zero and negative sizes do not make the start fail; width and height each return to their
// default.
TEST_F(ConfiguredGridTest, UnusableCellSizeFallsBackToTheDefault) {
  ASSERT_EQ(startEngine("headless:true,grid_width:0,grid_height:-3,"), 0);
  const kx::Grid &grid = kx::WorldManager::getInstance().getSceneGraph().getGrid();
  EXPECT_EQ(grid.getCellWidth(), 20);
  EXPECT_EQ(grid.getCellHeight(), 8);
  EXPECT_EQ(grid.getColumns(), 4);
}

}  // namespace

// The grid's size reaches the log (level 5) in the words it has always used.
class GridLog : public kxtest::EngineFixture {};

TEST_F(GridLog, StartUpLogsItsSize) {
  // Must come before the start, since the line is logged while the engine starts. The level is put
  // back to 0 afterwards because the log manager is shared with other tests.
  kx::LogManager::getInstance().setLogLevel(5);
  ASSERT_EQ(startEngine("headless:true,grid_width:30,grid_height:5,"), 0);
  stopEngine();
  kx::LogManager::getInstance().setLogLevel(0);
  // Partial cells round up: 80 / 30 gives 3 columns and 24 / 5 gives 5 rows.
  EXPECT_EQ(kxtest::countMessages(messages(), "Grid::startUp(): m_num_cols 3, m_num_rows 5"), 1);
}
