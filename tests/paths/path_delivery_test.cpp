// A finished path search reaches its object once, whether or not the object passes the
// "kx-path" event on to Object::eventHandler; the search is freed by the object's next
// search or its deletion.

#include <gtest/gtest.h>

#include <vector>

#include "paths/EventPath.h"
#include "paths/PathManager.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

using kx::Vector;

class PathDeliveryTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(startEngine(), 0);
    kx::WorldManager::getInstance().setBoundary(kx::Box(Vector(0, 0), 30, 20));
  }
};

// Takes "kx-path" itself and never chains; optionally starts a new search from its
// handler, as a chasing ghost does.
class Keeper : public kx::Object {
 public:
  Keeper(Vector where, int searches_to_start) : more(searches_to_start) {
    setType("Keeper");
    setSolidness(kx::SPECTRAL);
    setPosition(where);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::PATH_EVENT) return 0;
    results.push_back(static_cast<const kx::EventPath *>(p_e)->getResult());
    if (more-- > 0) kx::PathManager::getInstance().findPath(this, Vector(2, 2));
    return 1;
  }
  int more;
  std::vector<int> results;
};

TEST_F(PathDeliveryTest, AnObjectThatKeepsTheEventHearsOfItsSearchOnce) {
  auto *p_k = new Keeper(Vector(3, 3), 0);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_k, Vector(9, 3)), 0);
  runFrames(20);
  ASSERT_EQ(p_k->results.size(), 1u) << "delivered once, never stepped again";
  EXPECT_EQ(p_k->results[0], kx::PATH_FOUND);
  EXPECT_TRUE(kx::PathManager::getInstance().getSearches().empty());
  EXPECT_NE(p_k->getPathFind(), nullptr) << "still the object's until it goes";
  EXPECT_FALSE(p_k->getFollowPath()) << "the object took the path, not the base handler";
  // Its deletion frees the search (the sanitizer build checks that nothing leaks).
  kx::WorldManager::getInstance().markForDelete(p_k);
  runFrames(1);
}

TEST_F(PathDeliveryTest, AHandlerMayStartItsNextSearch) {
  auto *p_k = new Keeper(Vector(3, 3), 2);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_k, Vector(9, 3)), 0);
  runFrames(30);
  EXPECT_EQ(p_k->results, (std::vector<int>{kx::PATH_FOUND, kx::PATH_FOUND, kx::PATH_FOUND}))
      << "the first search and the two started from the handler, each once";
  EXPECT_TRUE(kx::PathManager::getInstance().getSearches().empty());
}

TEST_F(PathDeliveryTest, ANotFoundResultIsDeliveredOnceToo) {
  // A goal walled in on every side.
  for (int x = 14; x <= 16; x++)
    for (int y = 9; y <= 11; y++)
      if (x != 15 || y != 10) {
        auto *p_wall = new kx::Object;
        p_wall->setPosition(Vector(static_cast<float>(x), static_cast<float>(y)));
      }
  auto *p_k = new Keeper(Vector(3, 3), 0);
  ASSERT_EQ(kx::PathManager::getInstance().findPath(p_k, Vector(15, 10)), 0);
  runFrames(60);
  ASSERT_EQ(p_k->results.size(), 1u);
  EXPECT_EQ(p_k->results[0], kx::PATH_NOT_FOUND);
}

}  // namespace
