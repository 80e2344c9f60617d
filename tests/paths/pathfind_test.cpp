// Path search on the world's cells, in a started engine with real world objects.
//
// Contents: a plain reference search; searches against it (paths, expansion order,
// corners, targets reached by touch, enclosed goals, world sizes); objects following
// paths; the path manager's list and deletions.

#include "paths/PathFind.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ObjectList.h"
#include "core/utility.h"
#include "paths/EventPath.h"
#include "paths/PathManager.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

using kx::Cell;
using kx::PathFind;
using kx::Vector;

std::vector<Vector> cells(std::initializer_list<std::pair<int, int>> list) {
  std::vector<Vector> v;
  for (const auto &p : list)
    v.emplace_back(static_cast<float>(p.first), static_cast<float>(p.second));
  return v;
}

// A HARD one-cell obstacle.
kx::Object *wall(int x, int y) {
  auto *p_o = new kx::Object;
  p_o->setType("Wall");
  p_o->setPosition(Vector(static_cast<float>(x), static_cast<float>(y)));
  return p_o;
}

// The object that searches: SPECTRAL objects do not block anything themselves.
kx::Object *mover(int x, int y) {
  auto *p_o = new kx::Object;
  p_o->setType("Mover");
  p_o->setSolidness(kx::SPECTRAL);
  p_o->setPosition(Vector(static_cast<float>(x), static_cast<float>(y)));
  return p_o;
}

// Runs a search to its end; returns its last result.
int runSearch(PathFind &search, int max_steps = 100000) {
  // The loop starts from PATH_SEARCHING so that at least one step runs. If max_steps is used up
  // first, PATH_SEARCHING is returned, so a search that never ends fails the caller's comparison
  // instead of hanging the test.
  int result = kx::PATH_SEARCHING;
  for (int i = 0; i < max_steps && result == kx::PATH_SEARCHING; i++) result = search.cycleOnce();
  return result;
}

// The search written the plain way: linear open and closed lists, a linear scan of open
// from its last entry to its first that keeps the first smallest f. The engine's search
// must pick the same cells in the same order.
struct ReferenceSearch {
  // The cost so far (g), the estimated total (f) and the cell it was reached from. The values mean
  // something only once the cell has been pushed on open.
  struct Node {
    float g = 0, f = 0;
    Cell parent{0, 0};
  };
  kx::Object *p_object;
  Cell start, goal;
  int w, h;
  std::vector<std::vector<Node>> graph;
  std::vector<Cell> open, closed;
  bool found = false;

  ReferenceSearch(kx::Object *p_o, Cell s, Cell g, int width, int height)
      : p_object(p_o),
        start(s),
        goal(g),
        w(width),
        h(height),
        graph(static_cast<std::size_t>(height),
              std::vector<Node>(static_cast<std::size_t>(width))) {}
  // Linear search by cell equality. It is slow, but it leaves no index or flag that could get out
  // of step with the lists.
  static bool contains(const std::vector<Cell> &list, Cell c) {
    for (const Cell &e : list)
      if (e == c) return true;
    return false;
  }
  // Asks the world what p_object would collide with at the cell. The first HARD object in the list
  // decides: it blocks unless its box contains the goal, so an obstacle standing on the goal does
  // not make it unreachable. Objects that are not HARD are passed over.
  bool blocked(int x, int y) const {
    const kx::ObjectList l = kx::WorldManager::getInstance().getCollisions(
        p_object, Vector(static_cast<float>(x), static_cast<float>(y)));
    kx::ObjectListIterator li(&l);
    for (li.first(); !li.isDone(); li.next()) {
      if (li.currentObject()->getSolidness() != kx::HARD) continue;
      return !kx::boxContainsPosition(
          kx::getWorldBox(li.currentObject()),
          Vector(static_cast<float>(goal.x), static_cast<float>(goal.y)));
    }
    return false;
  }
  // Rows come first: the graph is indexed by y, then x, matching its construction as height rows
  // of width nodes.
  Node &node(Cell c) { return graph[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(c.x)]; }
  // Expands one cell and returns 2 for found, 1 for still searching and 0 for no path, the numbers
  // the engine's results are compared with. The caller must stop at 0 or 2; after a 0 open is
  // empty, and another call would begin again from start.
  int step() {
    // The start cell is never pushed on open. An empty open list on the first call selects it,
    // with the g of 0 its node was built with.
    Cell current = start;
    if (!open.empty()) {
      std::size_t best = open.size() - 1;
      // The index runs down from the last entry, and only a strictly smaller f replaces the best,
      // so the newest of equal entries wins. With f values 5, 4, 4 the entry at index 2 is taken,
      // not the one at index 1.
      for (std::size_t i = open.size(); i-- > 0;)
        if (node(open[i]).f < node(open[best]).f) best = i;
      current = open[best];
      // Erasing keeps the remaining entries in the order they were pushed. Swapping the last entry
      // into the hole would be cheaper but would change which of two equal f values is met first.
      open.erase(open.begin() + static_cast<long>(best));
    }
    // The cell is closed before the goal test, so the goal itself is the last entry of closed when
    // the search succeeds.
    closed.push_back(current);
    if (current == goal) found = true;
    if (found) return 2;
    // Neighbours are visited row by row, from upper left to lower right. This order is also the
    // order of pushes, so changing it changes how ties are resolved.
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        if (dx == 0 && dy == 0) continue;
        const Cell n{current.x + dx, current.y + dy};
        if (n.x < 0 || n.x >= w || n.y < 0 || n.y >= h) continue;
        // A closed cell is never opened again, so each cell is expanded at most once.
        if (contains(closed, n) || blocked(n.x, n.y)) continue;
        // A diagonal step is refused only if both cells beside it are blocked. From (5, 5) to (6,
        // 6) these are (6, 5) and (5, 6); one free cell of the two is enough.
        if (dx != 0 && dy != 0 && blocked(current.x + dx, current.y) &&
            blocked(current.x, current.y + dy))
          continue;
        // A straight step costs 1 and a diagonal one about 1.414. The root is taken in double and
        // then narrowed to float; different rounding could split or create ties in f and so alter
        // the order.
        const float g_new =
            node(current).g + static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        const bool in_open = contains(open, n);
        // Only a strictly worse cost is dropped. An equal cost goes on and replaces the parent,
        // while the entry keeps its place in open and is not pushed twice.
        if (in_open && g_new > node(n).g) continue;
        if (!in_open) open.push_back(n);
        node(n).parent = current;
        node(n).g = g_new;
        const double ex = goal.x - n.x, ey = goal.y - n.y;
        // The estimate is the straight-line distance to the goal. For goal (3, 3), the step from
        // (0, 0) to (1, 1) gives g of about 1.414 plus 2.828, so f is about 4.243.
        node(n).f = g_new + static_cast<float>(std::sqrt(ex * ex + ey * ey));
      }
    return open.empty() ? 0 : 1;
  }
};

class PathFindTest : public kxtest::EngineFixture {
 protected:
  // Starts the engine before touching the world, then sets a world of 30 by 20 cells, x from 0 to
  // 29 and y from 0 to 19. Tests that need another size set the boundary again before building
  // their search.
  void SetUp() override {
    ASSERT_EQ(startEngine(), 0);
    kx::WorldManager::getInstance().setBoundary(kx::Box(Vector(0, 0), 30, 20));
  }
};

TEST_F(PathFindTest, SearchesEndWithTheExpectedPath) {
  // One search: result is 2 for found and 0 for not found, and path lists the waypoints from start
  // to goal, both included. It is empty when there is no path.
  struct Case {
    const char *name;
    Cell start, goal;
    std::vector<std::pair<int, int>> walls;
    int result;
    std::vector<Vector> path;
  };
  const std::vector<Case> cases = {
      {"start equal to goal", {4, 4}, {4, 4}, {}, 2, cells({{4, 4}})},
      {"diagonal in an empty world",
       {0, 0},
       {3, 3},
       {},
       2,
       cells({{0, 0}, {1, 1}, {2, 2}, {3, 3}})},
      {"straight along the top edge",
       {0, 0},
       {3, 0},
       {},
       2,
       cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}})},
      {"HARD object on the goal",
       {1, 1},
       {4, 1},
       {{4, 1}},
       2,
       cells({{1, 1}, {2, 1}, {3, 1}, {4, 1}})},
      {"one blocked corner lets the diagonal pass",
       {5, 5},
       {6, 6},
       {{6, 5}},
       2,
       cells({{5, 5}, {6, 6}})},
      {"goal enclosed by HARD objects",
       {1, 1},
       {10, 10},
       {{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}},
       0,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<kx::Object *> made;
    for (const auto &w : c.walls) made.push_back(wall(w.first, w.second));
    kx::Object *p_m = mover(c.start.x, c.start.y);
    PathFind search(p_m, c.start, c.goal);
    const int result = runSearch(search);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(search.getPath().getWaypoints(), c.path);
    // Building the path does not advance it: the index still points at the first waypoint, even
    // when the path is empty.
    EXPECT_EQ(search.getPath().getIndex(), 0);
    delete p_m;
    // All cases share one world, so the walls of this case have to go before the next one starts.
    for (kx::Object *p_o : made) delete p_o;
  }
}

TEST_F(PathFindTest, StartEqualToGoalIsFoundOnTheFirstStep) {
  kx::Object *p_m = mover(2, 2);
  PathFind search(p_m, Cell{2, 2}, Cell{2, 2});
  EXPECT_EQ(search.cycleOnce(), kx::PATH_FOUND);
  // The only cell closed is the start, which is also the goal.
  EXPECT_EQ(search.getClosed().size(), 1u);
  // Asked again after the end it still answers "found" without expanding.
  EXPECT_EQ(search.cycleOnce(), kx::PATH_FOUND);
}

TEST_F(PathFindTest, TwoBlockedCornersStopTheDiagonalStep) {
  wall(6, 5);
  wall(5, 6);
  kx::Object *p_m = mover(5, 5);
  PathFind search(p_m, Cell{5, 5}, Cell{6, 6});
  ASSERT_EQ(runSearch(search), kx::PATH_FOUND);
  const std::vector<Vector> path = search.getPath().getWaypoints();
  // No free cell touches both ends, since the two that do are the walls. A shortest way round is
  // (5, 5), (6, 4), (7, 5), (6, 6), whose diagonals each have one free side.
  ASSERT_GE(path.size(), 3u) << "the route must go round the corner";
  for (std::size_t i = 1; i < path.size(); i++) {
    SCOPED_TRACE(i);
    const Vector a = path[i - 1], b = path[i];
    EXPECT_FALSE(a == Vector(5, 5) && b == Vector(6, 6));
    EXPECT_FALSE(b == Vector(6, 5) || b == Vector(5, 6)) << "walls are not entered";
    // Consecutive waypoints differ by at most one cell on each axis, so the path has no gaps or
    // jumps.
    EXPECT_LE(std::fabs(a.getX() - b.getX()), 1);
    EXPECT_LE(std::fabs(a.getY() - b.getY()), 1);
  }
  EXPECT_EQ(path.back(), Vector(6, 6));
}

TEST_F(PathFindTest, ATargetIsReachedByTouchAndThePathEndsThere) {
  // A target three cells wide spans x 10.5 to 13.5: the mover's box (x - 0.5 to
  // x + 0.49) first touches it at cell 11, one before the target's own cell.
  auto *p_target = new kx::Object;
  p_target->setType("Target");
  p_target->setSolidness(kx::SPECTRAL);
  p_target->setBox(kx::Box(Vector(-1.5f, -0.5f), 3, 0.99f));
  p_target->setPosition(Vector(12, 3));
  kx::Object *p_m = mover(3, 3);
  PathFind search(p_m, Cell{3, 3}, Cell{12, 3}, p_target);
  ASSERT_EQ(runSearch(search), kx::PATH_FOUND);
  // The search moves its goal to the cell where the touch happened, so getGoal() no longer returns
  // the cell passed in.
  EXPECT_EQ(search.getGoal(), (Cell{11, 3}));
  const std::vector<Vector> path = search.getPath().getWaypoints();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), Vector(3, 3));
  EXPECT_EQ(path.back(), Vector(11, 3));
  // From x = 3 to x = 11 takes at least eight steps, each moving x by one, which makes nine
  // waypoints with the start.
  EXPECT_EQ(path.size(), 9u);
}

TEST_F(PathFindTest, ExpandsTheSameCellsInTheSameOrderAsThePlainListSearch) {
  // Obstacle layouts with many equal f values: the tie rule decides the route.
  std::srand(7);
  for (int layout = 0; layout < 6; layout++) {
    SCOPED_TRACE(layout);
    std::vector<kx::Object *> made;
    // Layout 0 is an empty world, where ties are most common; the later ones draw 25 more
    // obstacles each, up to 125.
    const int count = layout * 25;
    for (int i = 0; i < count; i++) {
      const int x = std::rand() % 30, y = std::rand() % 20;
      // The start and goal cells are kept clear of random walls.
      if ((x == 1 && y == 1) || (x == 27 && y == 17)) continue;
      made.push_back(wall(x, y));
    }
    // The column at x = 15 covers y from 0 to 18, so row 19 is the only place left to cross.
    // Should a random wall stand there too, both searches must agree that there is no path.
    if (layout == 5)  // a wall with one gap, forcing a detour
      for (int y = 0; y < 19; y++) made.push_back(wall(15, y));
    kx::Object *p_m = mover(1, 1);
    PathFind search(p_m, Cell{1, 1}, Cell{27, 17});
    ReferenceSearch reference(p_m, Cell{1, 1}, Cell{27, 17}, 30, 20);
    int a = 1, b = 1;
    // Both searches advance one expansion at a time and stop as soon as either ends. The limit of
    // 5000 is far above the 600 cells that can be closed at most.
    for (int i = 0; i < 5000 && a == 1 && b == 1; i++) {
      a = search.cycleOnce();
      b = reference.step();
    }
    EXPECT_EQ(a, b);
    // The sizes are asserted first because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(search.getClosed().size(), reference.closed.size());
    for (std::size_t i = 0; i < reference.closed.size(); i++)
      ASSERT_EQ(search.getClosed()[i], reference.closed[i]) << "expansion " << i;
    delete p_m;
    for (kx::Object *p_o : made) delete p_o;
  }
}

TEST_F(PathFindTest, NoGraphMeansNoPath) {
  kx::Object *p_m = mover(2, 2);
  PathFind outside(p_m, Cell{-3, 2}, Cell{5, 5});
  EXPECT_FALSE(outside.hasGraph());
  EXPECT_EQ(outside.cycleOnce(), kx::PATH_NOT_FOUND);
  EXPECT_TRUE(outside.getPath().getWaypoints().empty());
  // A world 0.5 wide does not hold one whole cell, so even a start at (0, 0) gets no graph.
  kx::WorldManager::getInstance().setBoundary(kx::Box(Vector(0, 0), 0.5f, 20));
  PathFind narrow(p_m, Cell{0, 0}, Cell{0, 5});
  EXPECT_EQ(narrow.cycleOnce(), kx::PATH_NOT_FOUND);
  // The message is written once for each cycleOnce() call without a graph: one from outside and
  // one from narrow.
  EXPECT_EQ(kxtest::countMessages(
                messages(), "PathFind::cycleOnce(): node graph not allocated.  Cannot find path."),
            2);
}

TEST_F(PathFindTest, WorldSizeDecidesOnlyWhetherTheGraphCanBeIndexed) {
  // The graph is allocated as the search goes, so a large world costs only what is
  // explored; a world too large for the tile table has no graph, as a world of no cell.
  struct Case {
    const char *name;
    float side;
    bool has_graph;
  };
  const Case cases[] = {
      {"one cell", 1, true},
      {"a tile and one cell", 17, true},
      {"large", 20000, true},
      {"too large to index", 100000, false},
  };
  kx::Object *p_m = mover(0, 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kx::WorldManager::getInstance().setBoundary(kx::Box(Vector(0, 0), c.side, c.side));
    const int far = static_cast<int>(c.side) - 1;
    // The goal is cell (3, 3), or the last cell in a smaller world. A side of 1 gives far = 0, so
    // start and goal are the same cell.
    const Cell goal{far < 3 ? far : 3, far < 3 ? far : 3};
    PathFind search(p_m, Cell{0, 0}, goal);
    // Asked before the first step, so whether there is a graph has to be settled when the search
    // is constructed.
    EXPECT_EQ(search.hasGraph(), c.has_graph);
    if (!c.has_graph) {
      EXPECT_EQ(search.cycleOnce(), kx::PATH_NOT_FOUND);
      continue;
    }
    ASSERT_EQ(runSearch(search), kx::PATH_FOUND);
    // The way is a pure diagonal, so a goal at (3, 3) gives four waypoints and a goal at (0, 0)
    // gives one.
    EXPECT_EQ(search.getPath().getWaypoints().size(), static_cast<std::size_t>(goal.x + 1));
    EXPECT_EQ(search.getPath().getWaypoints().back(),
              Vector(static_cast<float>(goal.x), static_cast<float>(goal.y)));
  }
  // A route that crosses from one tile into the next keeps its parents across the seam.
  kx::WorldManager::getInstance().setBoundary(kx::Box(Vector(0, 0), 40, 40));
  PathFind across(p_m, Cell{0, 0}, Cell{35, 20});
  ASSERT_EQ(runSearch(across), kx::PATH_FOUND);
  // The longer axis sets the number of steps: 35 in x, of which 20 can be diagonal, plus the start
  // makes 36.
  EXPECT_EQ(across.getPath().getWaypoints().size(), 36u);
  delete p_m;
}

// Counts the path events it receives and lets the default handling follow the path.
class Walker : public kx::Object {
 public:
  Walker(int x, int y) {
    setType("Walker");
    setSolidness(kx::SPECTRAL);
    setPosition(Vector(static_cast<float>(x), static_cast<float>(y)));
    setSpeed(1);
  }
  // Result and waypoints are copied before the event is passed on, because the default handling
  // discards the search. Without the call to Object::eventHandler() the walker would record the
  // path but not follow it.
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::PATH_EVENT) {
      const auto *p_path = static_cast<const kx::EventPath *>(p_e);
      results.push_back(p_path->getResult());
      paths.push_back(p_path->getPath().getWaypoints());
    }
    return Object::eventHandler(p_e);
  }
  std::vector<int> results;
  std::vector<std::vector<Vector>> paths;
};

TEST_F(PathFindTest, AnObjectFollowsAFoundPathToItsEnd) {
  wall(6, 2);
  wall(6, 3);
  wall(6, 4);
  auto *p_w = new Walker(3, 3);
  // A return of 0 means only that the search was accepted. It is worked on during the frames that
  // follow, which is why it is still listed just below.
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_w, Vector(9, 3)), 0);
  EXPECT_NE(p_w->getPathFind(), nullptr);
  EXPECT_EQ(kx::PathManager::getInstance().getSearches().size(), 1u);
  runFrames(40);
  ASSERT_EQ(p_w->results.size(), 1u) << "a finished search is reported once";
  EXPECT_EQ(p_w->results[0], kx::PATH_FOUND);
  EXPECT_EQ(p_w->paths[0].front(), Vector(3, 3));
  EXPECT_EQ(p_w->paths[0].back(), Vector(9, 3));
  EXPECT_EQ(p_w->getPosition(), Vector(9, 3));
  EXPECT_FALSE(p_w->getFollowPath());
  EXPECT_EQ(p_w->getDirection(), Vector(0, 0));
  EXPECT_EQ(p_w->getPathFind(), nullptr) << "the default handling discards the search";
  EXPECT_TRUE(kx::PathManager::getInstance().getSearches().empty());
}

TEST_F(PathFindTest, AnEnclosedGoalDeliversResultZeroAndAnEmptyPath) {
  // Walls on the eight cells around (15, 10), with the goal cell itself left free.
  for (int x = 14; x <= 16; x++)
    for (int y = 9; y <= 11; y++)
      if (x != 15 || y != 10) wall(x, y);
  auto *p_w = new Walker(2, 2);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_w, Vector(15, 10)), 0);
  // Failure is known only when the open cells run out, after all 591 reachable cells (600 less the
  // eight walls and the goal) have been expanded. The frames have to leave time for that.
  runFrames(60);
  ASSERT_EQ(p_w->results.size(), 1u);
  EXPECT_EQ(p_w->results[0], kx::PATH_NOT_FOUND);
  EXPECT_TRUE(p_w->paths[0].empty());
  EXPECT_EQ(p_w->getPosition(), Vector(2, 2));
  EXPECT_FALSE(p_w->getFollowPath());
}

TEST_F(PathFindTest, ASearchTowardAnObjectEndsBesideIt) {
  auto *p_target = new kx::Object;
  p_target->setType("Target");
  p_target->setBox(kx::Box(Vector(-1.5f, -1.5f), 3, 3));
  p_target->setPosition(Vector(20, 10));
  auto *p_w = new Walker(2, 10);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_w, p_target), 0);
  runFrames(60);
  ASSERT_EQ(p_w->results.size(), 1u);
  // At x = 18 the walker's box ends at 18.49, just short of the target's edge at 18.5; at x = 19
  // it overlaps, so the search ends there and not at the target's centre, x = 20.
  EXPECT_EQ(p_w->results[0], kx::PATH_FOUND);
  // The target's HARD box (x 18.5 to 21.5) does not block: it contains the goal.
  EXPECT_EQ(p_w->getPosition(), Vector(19, 10));
  EXPECT_TRUE(kx::boxIntersectsBox(kx::getWorldBox(p_w), kx::getWorldBox(p_target)));
}

TEST_F(PathFindTest, PathManagerKeepsItsListAndRefusesUnknownSearches) {
  kx::PathManager &pm = kx::PathManager::getInstance();
  EXPECT_EQ(pm.getMinCycleTime(), 3) << "a tenth of the default 33 ms frame";
  pm.cycle(100);  // nothing to do: returns at once
  EXPECT_EQ(pm.removeSearch(nullptr), -1);
  kx::Object *p_m = mover(1, 1);
  // The searches live on the stack while the manager holds pointers to them, so both must be
  // removed before the test returns.
  PathFind a(p_m, Cell{1, 1}, Cell{2, 2});
  PathFind b(p_m, Cell{1, 1}, Cell{3, 3});
  EXPECT_EQ(pm.removeSearch(&a), -1);
  pm.addSearch(&a);
  pm.addSearch(&b);
  // Adding a search that is already listed must not leave a second entry behind: a single removal
  // takes it out and only b remains.
  pm.addSearch(&a);
  EXPECT_EQ(pm.removeSearch(&a), 0);
  ASSERT_EQ(pm.getSearches().size(), 1u);
  EXPECT_EQ(pm.getSearches()[0], &b);
  EXPECT_EQ(pm.removeSearch(&b), 0);
  EXPECT_EQ(pm.findPath(nullptr, Vector(1, 1)), -1);
  // The cast selects the overload that takes a target object.
  EXPECT_EQ(pm.findPath(p_m, static_cast<kx::Object *>(nullptr)), -1);
  p_m->setPosition(Vector(-5, 1));
  EXPECT_EQ(pm.findPath(p_m, Vector(3, 3)), -1) << "a start outside the world";
  EXPECT_TRUE(pm.getSearches().empty());
  delete p_m;
}

TEST_F(PathFindTest, DeletingAnObjectDiscardsItsSearch) {
  kx::Object *p_m = mover(1, 1);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_m, Vector(25, 15)), 0);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_m, Vector(20, 15)), 0);
  EXPECT_EQ(kx::PathManager::getInstance().getSearches().size(), 1u)
      << "a new search replaces the old";
  // The object's search must leave the manager's list along with it, otherwise the next cycle
  // would work for an object that no longer exists.
  delete p_m;
  EXPECT_TRUE(kx::PathManager::getInstance().getSearches().empty());
}

}  // namespace
