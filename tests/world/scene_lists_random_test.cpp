// The scene graph's lists under long random runs of the operations that re-file objects
// (box, activity, visibility, altitude, solidness and type changes, creation and deletion
// with markForDelete), against a reference of plain vectors that appends on every
// insertion and removes the first occurrence on every removal: a box change or an
// activity change takes the object out of all its lists and back in, the other changes
// move it between the lists they concern only. The lists remove objects
// from either end quickly; the runs check that every list keeps exactly the order the
// plain rules give, wherever in a long list an object leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Box.h"
#include "core/ObjectList.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/SceneGraph.h"
#include "world/WorldManager.h"

namespace {

using List = std::vector<kx::Object *>;

void take(List &list, kx::Object *p_o) {
  auto it = std::find(list.begin(), list.end(), p_o);
  if (it != list.end()) list.erase(it);
}

List contents(const kx::ObjectList &list) {
  List out;
  for (int i = 0; i < list.getCount(); i++) out.push_back(list[i]);
  return out;
}

// The lists as the plain rules keep them.
struct Lists {
  List objects, solid, inactive;
  List visible[kx::MAX_ALTITUDE + 1];
  std::map<std::string, List> types;

  void leave(kx::Object *p_o) {
    if (!p_o->isActive()) {
      take(inactive, p_o);
      return;
    }
    take(objects, p_o);
    take(types[p_o->getType()], p_o);
    if (p_o->isVisible()) take(visible[p_o->getAltitude()], p_o);
    if (p_o->isSolid()) take(solid, p_o);
  }
  void enter(kx::Object *p_o) {
    if (!p_o->isActive()) {
      inactive.push_back(p_o);
      return;
    }
    objects.push_back(p_o);
    types[p_o->getType()].push_back(p_o);
    if (p_o->isSolid()) solid.push_back(p_o);
    if (p_o->isVisible()) visible[p_o->getAltitude()].push_back(p_o);
  }
};

struct RunCase {
  const char *name;
  unsigned seed;
  int objects;
  int ops;
};

class SceneListsRandom : public kxtest::EngineFixture,
                         public ::testing::WithParamInterface<RunCase> {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_P(SceneListsRandom, EveryListKeepsThePlainOrder) {
  const RunCase &c = GetParam();
  kx::WorldManager &world = kx::WorldManager::getInstance();
  const kx::SceneGraph &graph = world.getSceneGraph();
  std::mt19937 random(c.seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char *const type_names[] = {"A", "B", "C"};
  Lists ref;
  List alive;
  auto create = [&]() {
    auto *p_o = new kx::Object;
    ref.enter(p_o);
    alive.push_back(p_o);
  };
  for (int i = 0; i < c.objects; i++) create();
  for (int op = 0; op < c.ops; op++) {
    if (alive.empty()) create();
    kx::Object *p_o = alive[pick(alive.size())];
    // Mostly the oldest and the newest objects, where the lists are quickest, and any.
    const std::size_t end = pick(4);
    if (end == 0) p_o = alive.front();
    if (end == 1) p_o = alive.back();
    switch (pick(9)) {
      case 0: {
        const float w = 0.5f + static_cast<float>(pick(5));
        const kx::Box box(kx::Vector(-w / 2, -0.5f), w, 1);
        if (!(box == p_o->getBox())) {
          ref.leave(p_o);
          p_o->setBox(box);
          ref.enter(p_o);
        }
        break;
      }
      case 1:
        ref.leave(p_o);
        p_o->setActive(!p_o->isActive());
        ref.enter(p_o);
        break;
      case 2:
        // Only the visible list of its altitude changes.
        if (p_o->isActive()) {
          if (p_o->isVisible())
            take(ref.visible[p_o->getAltitude()], p_o);
          else
            ref.visible[p_o->getAltitude()].push_back(p_o);
        }
        p_o->setVisible(!p_o->isVisible());
        break;
      case 3: {
        const int altitude = static_cast<int>(pick(kx::MAX_ALTITUDE + 1));
        if (p_o->isActive() && p_o->isVisible() && altitude != p_o->getAltitude()) {
          take(ref.visible[p_o->getAltitude()], p_o);
          ref.visible[altitude].push_back(p_o);
        }
        p_o->setAltitude(altitude);
        break;
      }
      case 4: {
        // Only the solid list changes, and only between solid and SPECTRAL.
        const auto solidness = static_cast<kx::Solidness>(pick(3));
        if (p_o->isActive()) {
          if (p_o->isSolid() && solidness == kx::SPECTRAL) take(ref.solid, p_o);
          if (!p_o->isSolid() && solidness != kx::SPECTRAL) ref.solid.push_back(p_o);
        }
        p_o->setSolidness(solidness);
        break;
      }
      case 5:
        if (p_o->isActive()) {
          const char *name = type_names[pick(3)];
          take(ref.types[p_o->getType()], p_o);
          ref.types[name].push_back(p_o);
          p_o->setType(name);
        }
        break;
      case 6:
        p_o->setPosition(kx::Vector(static_cast<float>(pick(80)), static_cast<float>(pick(24))));
        break;
      case 7: {
        // Several objects marked (some twice), deleted by the next update in marking order.
        std::vector<kx::Object *> marked;
        for (std::size_t k = pick(6); k > 0 && !alive.empty(); k--) {
          kx::Object *p_m = alive[pick(alive.size())];
          world.markForDelete(p_m);
          if (std::find(marked.begin(), marked.end(), p_m) == marked.end()) marked.push_back(p_m);
        }
        for (kx::Object *p_m : marked) {
          ref.leave(p_m);
          take(alive, p_m);
        }
        world.update();
        break;
      }
      default:
        create();
        break;
    }
    ASSERT_EQ(contents(graph.activeObjects()), ref.objects) << "after operation " << op;
    ASSERT_EQ(contents(graph.inactiveObjects()), ref.inactive) << "after operation " << op;
    ASSERT_EQ(contents(graph.solidObjects()), ref.solid) << "after operation " << op;
    for (int a = 0; a <= kx::MAX_ALTITUDE; a++)
      ASSERT_EQ(contents(graph.visibleObjects(a)), ref.visible[a]) << "altitude " << a;
    for (const char *name : type_names)
      ASSERT_EQ(contents(world.objectsOfType(name)), ref.types[name]) << "type " << name;
  }
}

const RunCase RUNS[] = {
    {"few", 1, 5, 3000},
    {"hundreds", 2, 300, 3000},
    {"thousands", 3, 3000, 1500},
};

INSTANTIATE_TEST_SUITE_P(Runs, SceneListsRandom, ::testing::ValuesIn(RUNS),
                         [](const ::testing::TestParamInfo<RunCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
