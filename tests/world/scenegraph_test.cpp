// The scene graph's lists after every kind of setter, in a started (headless) engine.
#include "world/SceneGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"
#include "world_helpers.h"

using kx::Object;
using kx::Vector;
using kxtest::holds;

namespace {

// Checks that the scene graph's lists and its grid agree with an object's own fields after its
// setters have run. A table of setter sequences is applied to new objects, and one helper compares
// the active, inactive, visible, solid and type lists and the grid cells with the expected filing.
// The other tests cover what the table cannot show: the order within the lists, the answers to odd
// queries, and the messages logged when an object is not where its fields say.
class SceneGraphTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  kx::SceneGraph &graph() { return kx::WorldManager::getInstance().getSceneGraph(); }

  // Checks every list of the scene graph for one object against its expected place.
  void expectFiled(Object *o, bool active, int visible_altitude, bool solid,
                   const std::string &type) {
    kx::SceneGraph &g = graph();
    // An object is in exactly one of these two lists.
    EXPECT_EQ(holds(g.activeObjects(), o), active);
    EXPECT_EQ(holds(g.inactiveObjects(), o), !active);
    for (int a = 0; a <= kx::MAX_ALTITUDE; a++) {
      SCOPED_TRACE("altitude " + std::to_string(a));
      // An expected altitude of -1 matches no level, so the object must then be missing from all
      // of them.
      EXPECT_EQ(holds(g.visibleObjects(a), o), a == visible_altitude);
    }
    EXPECT_EQ(holds(g.solidObjects(), o), solid);
    // The type lists hold active objects only, so an inactive one must not be found under its own
    // type.
    EXPECT_EQ(holds(g.objectsOfType(type), o), active);
    // In the grid exactly where its box lies, when solid.
    const kx::Grid &grid = g.getGrid();
    for (const kx::Grid::Key &k : grid.cellsOf(o, o->getPosition())) {
      SCOPED_TRACE("cell " + std::to_string(k.col) + "," + std::to_string(k.row));
      EXPECT_EQ(holds(grid.cellObjects(k.col, k.row), o), solid);
    }
    // The loop above looks only at the cells where the object belongs. Counting over the whole
    // grid also finds an entry left behind in a cell it has moved away from.
    int cells_holding = 0;
    for (int row = 0; row < grid.getRows(); row++)
      for (int col = 0; col < grid.getColumns(); col++)
        cells_holding += holds(grid.cellObjects(col, row), o);
    // (-1, -1) addresses the extra cell for what lies outside the grid, which the loops do not
    // reach.
    cells_holding += holds(grid.cellObjects(-1, -1), o);
    int expected_cells = 0;
    if (solid) expected_cells = static_cast<int>(grid.cellsOf(o, o->getPosition()).size());
    EXPECT_EQ(cells_holding, expected_cells);
  }
};

struct FilingCase {
  const char *name;
  // Runs on a new object, so the expectations start from active, visible, altitude 2 and HARD.
  void (*apply)(Object *);
  bool active;
  int visible_altitude;  // -1: in no visible list
  // Whether it is in the solid list and the grid, not its solidness: SOFT counts as solid, and a
  // HARD object that is inactive does not.
  bool solid;
  const char *type;
};

// Several rows change a field while the object is out of a list and then bring it back. Filing has
// to use the fields as they are at that moment, not those it had when it was taken out.
const FilingCase FILING_CASES[] = {
    {"new object", [](Object *) {}, true, 2, true, "(Undefined)"},
    {"deactivated", [](Object *o) { o->setActive(false); }, false, -1, false, "(Undefined)"},
    {"deactivated and reactivated",
     [](Object *o) {
       o->setActive(false);
       o->setActive(true);
     },
     true, 2, true, "(Undefined)"},
    {"invisible", [](Object *o) { o->setVisible(false); }, true, -1, true, "(Undefined)"},
    {"invisible, moved up, visible again",
     [](Object *o) {
       o->setVisible(false);
       // There is no visible list to move it between at this point; the new altitude must take
       // effect when it becomes visible again.
       o->setAltitude(3);
       o->setVisible(true);
     },
     true, 3, true, "(Undefined)"},
    {"altitude 0", [](Object *o) { o->setAltitude(0); }, true, 0, true, "(Undefined)"},
    {"altitude 4", [](Object *o) { o->setAltitude(4); }, true, 4, true, "(Undefined)"},
    {"soft", [](Object *o) { o->setSolidness(kx::SOFT); }, true, 2, true, "(Undefined)"},
    {"spectral", [](Object *o) { o->setSolidness(kx::SPECTRAL); }, true, 2, false, "(Undefined)"},
    {"soft then spectral",
     [](Object *o) {
       o->setSolidness(kx::SOFT);
       o->setSolidness(kx::SPECTRAL);
     },
     true, 2, false, "(Undefined)"},
    {"spectral then hard",
     [](Object *o) {
       o->setSolidness(kx::SPECTRAL);
       o->setSolidness(kx::HARD);
     },
     true, 2, true, "(Undefined)"},
    {"typed", [](Object *o) { o->setType("Saucer"); }, true, 2, true, "Saucer"},
    {"moved across cells", [](Object *o) { o->setPosition(Vector(45, 13)); }, true, 2, true,
     "(Undefined)"},
    {"moved outside the grid", [](Object *o) { o->setPosition(Vector(-30, 4)); }, true, 2, true,
     "(Undefined)"},
    {"bigger box", [](Object *o) { o->setBox(kx::Box(Vector(-10, -5), 25, 10)); }, true, 2, true,
     "(Undefined)"},
    {"inactive, made spectral, moved, reactivated",
     [](Object *o) {
       o->setActive(false);
       o->setSolidness(kx::SPECTRAL);
       // The object is in no grid cell here, and being spectral it must not enter one on
       // reactivation either.
       o->setPosition(Vector(30, 10));
       o->setActive(true);
     },
     true, 2, false, "(Undefined)"},
    {"inactive, moved, reactivated",
     [](Object *o) {
       o->setActive(false);
       // Only the position changes while inactive; the reactivation must file it in the cells
       // around (70, 20), not the old ones.
       o->setPosition(Vector(70, 20));
       o->setActive(true);
     },
     true, 2, true, "(Undefined)"},
    {"inactive, retyped, reactivated",
     [](Object *o) {
       o->setActive(false);
       o->setType("Bomb");
       o->setActive(true);
     },
     true, 2, true, "Bomb"},
    {"inactive, altitude changed, reactivated",
     [](Object *o) {
       o->setActive(false);
       o->setAltitude(1);
       o->setActive(true);
     },
     true, 1, true, "(Undefined)"},
    {"invisible and inactive, made visible, reactivated",
     [](Object *o) {
       o->setVisible(false);
       o->setActive(false);
       // Becoming visible must not put an inactive object on a visible list; that waits for the
       // reactivation.
       o->setVisible(true);
       o->setActive(true);
     },
     true, 2, true, "(Undefined)"},
};

TEST_F(SceneGraphTest, ListsFollowEverySetter) {
  for (const FilingCase &c : FILING_CASES) {
    SCOPED_TRACE(c.name);
    Object *bystander = new Object;  // another object stays filed as it was
    // Placed close to (45, 13), where one of the cases moves its object, so a removal or insertion
    // that touched a neighbour would show up.
    bystander->setPosition(Vector(44, 12));
    Object *o = new Object;
    c.apply(o);
    expectFiled(o, c.active, c.visible_altitude, c.solid, c.type);
    expectFiled(bystander, true, 2, true, "(Undefined)");
    kx::WorldManager::getInstance().markForDelete(o);
    kx::WorldManager::getInstance().markForDelete(bystander);
    kx::WorldManager::getInstance().update();
    // The object is deleted by now, so the pointer serves only as a value to look for and must not
    // be followed.
    EXPECT_FALSE(holds(graph().activeObjects(), o));
    EXPECT_FALSE(holds(graph().inactiveObjects(), o));
    for (int row = 0; row < graph().getGrid().getRows(); row++)
      for (int col = 0; col < graph().getGrid().getColumns(); col++)
        EXPECT_TRUE(graph().getGrid().cellObjects(col, row).isEmpty());
    EXPECT_TRUE(graph().getGrid().cellObjects(-1, -1).isEmpty());
  }
}

// Changes that re-file an object move it to the end of its lists, which changes its
// place in the update and drawing order; changes that keep it filed do not.
TEST_F(SceneGraphTest, RefilingMovesAnObjectToTheEndOfItsLists) {
  Object *a = new Object;
  Object *b = new Object;
  Object *c = new Object;
  const std::vector<int> original = {a->getId(), b->getId(), c->getId()};
  EXPECT_EQ(kxtest::ids(graph().activeObjects()), original);

  a->setBox(a->getBox());  // unchanged: nothing moves
  // A new position changes only the grid cells, and going from HARD to SOFT stays within the solid
  // list, so the order holds.
  a->setPosition(Vector(30, 3));
  a->setSolidness(kx::SOFT);
  EXPECT_EQ(kxtest::ids(graph().activeObjects()), original);
  EXPECT_EQ(kxtest::ids(graph().visibleObjects(2)), original);

  // A changed box takes the object out and files it anew, which puts it last in the active,
  // visible and solid lists alike.
  a->setBox(kx::Box(Vector(-1, -1), 2, 2));
  const std::vector<int> a_last = {b->getId(), c->getId(), a->getId()};
  EXPECT_EQ(kxtest::ids(graph().activeObjects()), a_last);
  EXPECT_EQ(kxtest::ids(graph().visibleObjects(2)), a_last);
  EXPECT_EQ(kxtest::ids(graph().solidObjects()), a_last);

  b->setActive(false);
  b->setActive(true);
  const std::vector<int> b_last = {c->getId(), a->getId(), b->getId()};
  EXPECT_EQ(kxtest::ids(graph().activeObjects()), b_last);
  EXPECT_EQ(kxtest::ids(graph().objectsOfType("(Undefined)")), b_last);
}

TEST_F(SceneGraphTest, QueriesAndTheirWarnings) {
  Object *o = new Object;
  // Read first, since the query below adds an entry itself; the comparison is with the count
  // before it.
  const int types = graph().typeCount();
  // Asking for a type nobody has gives an empty list and leaves an empty entry.
  EXPECT_TRUE(graph().objectsOfType("Nobody").isEmpty());
  EXPECT_EQ(graph().typeCount(), types + 1);
  EXPECT_TRUE(kx::WorldManager::getInstance().objectsOfType("Nobody").isEmpty());

  // An altitude out of range gives an empty list and a warning, so callers can loop over the
  // result without a check.
  EXPECT_TRUE(graph().visibleObjects(5).isEmpty());
  EXPECT_TRUE(graph().visibleObjects(-1).isEmpty());
  auto log = messages();
  EXPECT_EQ(
      kxtest::countMessages(log, "SceneGraph::visibleObjects(): Warning! altitude 5 not in [0,4]."),
      1);
  EXPECT_EQ(kxtest::countMessages(
                log, "SceneGraph::visibleObjects(): Warning! altitude -1 not in [0,4]."),
            1);

  // An object that is not where its fields say: the removal reports it with its address.
  kx::WorldManager &world = kx::WorldManager::getInstance();
  ASSERT_EQ(world.removeObject(o), 0);
  // The second removal finds the object in no list, which returns -1 and logs the message.
  EXPECT_EQ(world.removeObject(o), -1);
  char expected[160];
  // How %p prints an address depends on the platform, so the expected text is formatted here
  // instead of written out.
  std::snprintf(expected, sizeof(expected),
                "SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.",
                o->getId(), static_cast<void *>(o));
  EXPECT_EQ(kxtest::countMessages(messages(), expected), 1);
  // Put back so that the world holds the object again when the test ends.
  ASSERT_EQ(world.insertObject(o), 0);
}

TEST_F(SceneGraphTest, RenamingAnInactiveObjectIsReportedAndTakesEffectOnActivation) {
  Object *o = new Object;
  // Deactivating takes the object out of the type lists, so the renaming finds nothing to remove
  // under the old name. That is logged, but the type changes all the same.
  o->setActive(false);
  o->setType("Ghost");
  EXPECT_EQ(o->getType(), "Ghost");
  EXPECT_EQ(kxtest::countContaining(messages(),
                                    "SceneGraph::updateType(): Error! Unable to remove Object"),
            1);
  // While inactive it is listed under neither name; the reactivation files it under the new one.
  EXPECT_TRUE(graph().objectsOfType("Ghost").isEmpty());
  EXPECT_TRUE(graph().objectsOfType("(Undefined)").isEmpty());
  o->setActive(true);
  EXPECT_TRUE(holds(graph().objectsOfType("Ghost"), o));
}

}  // namespace
