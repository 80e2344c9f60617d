// Drawing a view reads the objects near it from an index by place (the collision grid
// for solid objects, buckets for the others, a list for view objects) and sorts them
// back into the order of their altitude's visible list. These runs change a world at
// random (positions near and far, boxes small and wide, solidness, visibility,
// altitude, activity, deletion, the boundary and the view) and check after each change
// that a drawing draws exactly what walking the visible lists draws: every visible
// object whose box meets the view, and every view object, in list order, each once.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Box.h"
#include "core/ObjectList.h"
#include "core/utility.h"
#include "graphics/ViewObject.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/SceneGraph.h"
#include "world/WorldManager.h"

namespace {

std::vector<const kx::Object *> g_drawn;

class Recorder : public kx::Object {
 public:
  int draw() override {
    g_drawn.push_back(this);
    return 0;
  }
};

class ViewRecorder : public kx::ViewObject {
 public:
  int draw() override {
    g_drawn.push_back(this);
    return 0;
  }
};

// What walking the visible lists draws.
std::vector<const kx::Object *> expectedDrawing() {
  kx::WorldManager &world = kx::WorldManager::getInstance();
  std::vector<const kx::Object *> out;
  for (int a = 0; a <= kx::MAX_ALTITUDE; a++) {
    const kx::ObjectList list = world.getSceneGraph().visibleObjects(a);
    for (int i = 0; i < list.getCount(); i++) {
      kx::Object *p_o = list[i];
      if (kx::boxIntersectsBox(kx::getWorldBox(p_o), world.getView()) ||
          dynamic_cast<kx::ViewObject *>(p_o) != nullptr)
        out.push_back(p_o);
    }
  }
  return out;
}

struct RunCase {
  const char *name;
  unsigned seed;
  int objects;
  int ops;
  float width, height;  // the boundary
};

class DrawIndexRandom : public kxtest::EngineFixture,
                        public ::testing::WithParamInterface<RunCase> {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_P(DrawIndexRandom, DrawsWhatTheVisibleListsDraw) {
  const RunCase &c = GetParam();
  kx::WorldManager &world = kx::WorldManager::getInstance();
  world.setBoundary(kx::Box(kx::Vector(0, 0), c.width, c.height));
  std::mt19937 random(c.seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto coordinate = [&](float extent) {
    // Mostly inside the boundary, sometimes just outside it or far away.
    switch (pick(10)) {
      case 0:
        return -static_cast<float>(pick(40));
      case 1:
        return extent + static_cast<float>(pick(40));
      case 2:
        return pick(2) ? 1.0e7f : -1.0e7f;
      default:
        return static_cast<float>(pick(static_cast<std::size_t>(extent) * 4)) * 0.25f;
    }
  };
  std::vector<kx::Object *> alive;
  auto create = [&]() {
    kx::Object *p_o = pick(25) == 0 ? static_cast<kx::Object *>(new ViewRecorder)
                                    : static_cast<kx::Object *>(new Recorder);
    p_o->setPosition(kx::Vector(coordinate(c.width), coordinate(c.height)));
    alive.push_back(p_o);
  };
  for (int i = 0; i < c.objects; i++) create();
  for (int op = 0; op < c.ops; op++) {
    if (alive.empty()) create();
    kx::Object *p_o = alive[pick(alive.size())];
    switch (pick(11)) {
      case 0: {
        // Small boxes, boxes wider than many buckets, and boxes of no or negative extent.
        const float sizes[] = {1, 3, 0, -2, 40, 700};
        const float w = sizes[pick(6)], h = sizes[pick(6)];
        p_o->setBox(kx::Box(kx::Vector(-w / 2, -h / 2), w, h));
        break;
      }
      case 1:
        p_o->setActive(!p_o->isActive());
        break;
      case 2:
        p_o->setVisible(!p_o->isVisible());
        break;
      case 3:
        p_o->setAltitude(static_cast<int>(pick(kx::MAX_ALTITUDE + 1)));
        break;
      case 4:
        p_o->setSolidness(static_cast<kx::Solidness>(pick(3)));
        break;
      case 5:
      case 6: {
        // A step or a jump.
        const kx::Vector at = p_o->getPosition();
        if (pick(2))
          p_o->setPosition(kx::Vector(at.getX() + static_cast<float>(pick(5)) - 2.0f,
                                      at.getY() + static_cast<float>(pick(3)) - 1.0f));
        else
          p_o->setPosition(kx::Vector(coordinate(c.width), coordinate(c.height)));
        break;
      }
      case 7: {
        const float x = coordinate(c.width), y = coordinate(c.height);
        const float sizes[] = {80, 24, 1, 300};
        world.setView(kx::Box(kx::Vector(x, y), sizes[pick(4)], sizes[pick(4)]));
        break;
      }
      case 8:
        for (std::size_t k = pick(4); k > 0 && !alive.empty(); k--) {
          const std::size_t i = pick(alive.size());
          world.markForDelete(alive[i]);
          alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(i));
        }
        world.update();
        break;
      case 9:
        if (pick(20) == 0) {
          // A new boundary files every object again.
          const float factor = pick(2) ? 0.5f : 2.0f;
          world.setBoundary(kx::Box(kx::Vector(0, 0), c.width * factor, c.height * factor));
        }
        break;
      default:
        create();
        break;
    }
    g_drawn.clear();
    world.draw();
    ASSERT_EQ(g_drawn, expectedDrawing()) << "after operation " << op;
  }
}

const RunCase RUNS[] = {
    {"window", 1, 20, 3000, 80, 24},
    {"field", 2, 400, 3000, 600, 200},
    {"crowd", 3, 3000, 800, 2000, 800},
};

INSTANTIATE_TEST_SUITE_P(Runs, DrawIndexRandom, ::testing::ValuesIn(RUNS),
                         [](const ::testing::TestParamInfo<RunCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
