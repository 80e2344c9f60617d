// The world's collisions on random worlds against a reference that knows no grid lists:
// each step it tests every pair of boxes (all pairs, brute force) to find what a move
// meets, and orders what it found the way the grid's cells order it, from the cell keys
// the boxes cover and the moment each object entered each cell. Every event each object
// receives (collisions with their objects and position, out events) is compared in
// order, step by step, and so is where every object ends up. The worlds mix HARD, SOFT
// and SPECTRAL boxes of many sizes, no-soft movers, still and moving objects, and boxes
// beyond the boundary on every side (the grid's out-of-bounds list).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Box.h"
#include "core/EventCollision.h"
#include "core/EventOut.h"
#include "core/utility.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

std::vector<std::string> g_events;

std::string vectorText(kx::Vector v) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%a,%a)", static_cast<double>(v.getX()),
                static_cast<double>(v.getY()));
  return text;
}

std::string collisionText(int receiver, int first, int second, kx::Vector where) {
  return std::to_string(receiver) + " collision " + std::to_string(first) + " with " +
         std::to_string(second) + " at " + vectorText(where);
}

std::string outText(int receiver) {
  return std::to_string(receiver) + " out";
}

// What one random object is made of.
struct Spec {
  kx::Vector position;
  kx::Box box;
  kx::Solidness solidness;
  bool no_soft;
  kx::Vector velocity;
};

// Records every event it receives, in the order received.
class Body : public kx::Object {
 public:
  explicit Body(const Spec &s) {
    setType("Body");
    setSolidness(s.solidness);
    setBox(s.box);
    setPosition(s.position);
    setVelocity(s.velocity);
    if (s.no_soft) setNoSoft(true);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::COLLISION_EVENT) {
      const auto *p_c = static_cast<const kx::EventCollision *>(p_e);
      g_events.push_back(collisionText(getId(), p_c->getObject1()->getId(),
                                       p_c->getObject2()->getId(), p_c->getPosition()));
    } else if (p_e->getType() == kx::OUT_EVENT) {
      g_events.push_back(outText(getId()));
    }
    return 1;
  }
};

const int CELL_W = 20;
const int CELL_H = 8;

// The reference world: positions, boxes and, for every solid object, the cells it is
// filed in with the moment it entered each.
struct Reference {
  struct Item {
    int id;
    kx::Vector position;
    kx::Box box;
    kx::Solidness solidness;
    bool no_soft;
    kx::Vector velocity;
    std::map<std::pair<int, int>, long> entered;  // (row, column) -> moment; (-1,-1) outside
  };
  float width, height;
  int cols, rows;
  long clock = 0;
  std::vector<Item> items;
  std::vector<std::string> events;

  Reference(float w, float h)
      : width(w),
        height(h),
        cols(static_cast<int>(std::ceil(w / CELL_W))),
        rows(static_cast<int>(std::ceil(h / CELL_H))) {}

  static kx::Box placed(const Item &item, kx::Vector where) {
    kx::Box b = item.box;
    b.setCorner(b.getCorner() + where);
    return b;
  }
  static bool solid(const Item &item) { return item.solidness != kx::SPECTRAL; }

  // The cell keys the item covers at a position, as (row, column), in key order.
  std::vector<std::pair<int, int>> keys(const Item &item, kx::Vector where) const {
    const kx::Box b = placed(item, where);
    const float x = b.getCorner().getX(), y = b.getCorner().getY();
    int c0 = static_cast<int>(std::floor(x / static_cast<float>(CELL_W)));
    int r0 = static_cast<int>(std::floor(y / static_cast<float>(CELL_H)));
    int c1 = static_cast<int>(std::floor((x + b.getHorizontal()) / static_cast<float>(CELL_W)));
    int r1 = static_cast<int>(std::floor((y + b.getVertical()) / static_cast<float>(CELL_H)));
    std::vector<std::pair<int, int>> result;
    if (r0 < 0 || c0 < 0 || r1 >= rows || c1 >= cols) result.emplace_back(-1, -1);
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, rows - 1);
    c1 = std::min(c1, cols - 1);
    for (int r = r0; r <= r1; r++)
      for (int c = c0; c <= c1; c++) result.emplace_back(r, c);
    return result;
  }

  // Files the item anew in the cells of its position: each entry is a new moment.
  void file(Item &item) {
    item.entered.clear();
    if (!solid(item)) return;
    for (const auto &k : keys(item, item.position)) item.entered[k] = clock++;
  }
  // A move of a filed item: cells it leaves are dropped, cells it joins get a new moment,
  // cells of both keep theirs.
  void refile(Item &item, kx::Vector where) {
    if (!solid(item)) return;
    std::map<std::pair<int, int>, long> next;
    for (const auto &k : keys(item, where)) {
      auto it = item.entered.find(k);
      next[k] = it != item.entered.end() ? it->second : -1;
    }
    for (auto &entry : next)
      if (entry.second < 0) entry.second = clock++;
    item.entered = next;
  }

  // An object built the way Body builds it: a HARD default object at (1, 1), then its
  // solidness, box, position and velocity.
  void add(int id, const Spec &s) {
    Item item{id,       kx::Vector(1, 1), kx::Box(kx::Vector(-0.5f, -0.5f), 0.99f, 0.99f),
              kx::HARD, s.no_soft,        kx::Vector(),
              {}};
    file(item);
    item.solidness = s.solidness;
    if (!solid(item)) item.entered.clear();
    if (!(s.box == item.box)) {
      item.box = s.box;
      file(item);
    }
    if (s.position != item.position) {
      refile(item, s.position);
      item.position = s.position;
    }
    kx::Vector v = s.velocity;
    const float speed = v.getMagnitude();
    v.normalize();
    v.scale(speed);
    item.velocity = v;
    items.push_back(item);
  }

  void step() {
    const kx::Box boundary(kx::Vector(0, 0), width, height);
    for (Item &o : items) {
      const kx::Vector where = o.position + o.velocity;
      if (where == o.position) continue;
      if (solid(o)) {
        // Every other solid box it would meet there, all pairs tested.
        const kx::Box moved = placed(o, where);
        const std::vector<std::pair<int, int>> order = keys(o, where);
        struct Hit {
          std::size_t key_index;
          long moment;
          Item *p_item;
        };
        std::vector<Hit> hits;
        for (Item &c : items) {
          if (&c == &o || !solid(c) || !kx::boxIntersectsBox(placed(c, c.position), moved))
            continue;
          // Found first in the first of the mover's cells that holds it, in the order it
          // entered that cell.
          bool found = false;
          for (std::size_t k = 0; k < order.size() && !found; k++) {
            auto it = c.entered.find(order[k]);
            if (it != c.entered.end()) {
              hits.push_back(Hit{k, it->second, &c});
              found = true;
            }
          }
          EXPECT_TRUE(found) << "object " << c.id << " overlaps object " << o.id
                             << " but shares none of its cells";
        }
        std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
          return a.key_index != b.key_index ? a.key_index < b.key_index : a.moment < b.moment;
        });
        bool moves = true;
        for (const Hit &h : hits) {
          events.push_back(collisionText(o.id, o.id, h.p_item->id, where));
          events.push_back(collisionText(h.p_item->id, o.id, h.p_item->id, where));
          if (o.solidness == kx::HARD && h.p_item->solidness == kx::HARD) moves = false;
          if (o.no_soft && h.p_item->solidness == kx::SOFT) moves = false;
        }
        if (!moves) continue;
      }
      const bool was_in = kx::boxIntersectsBox(placed(o, o.position), boundary);
      refile(o, where);
      o.position = where;
      if (was_in && !kx::boxIntersectsBox(placed(o, o.position), boundary))
        events.push_back(outText(o.id));
    }
  }
};

struct WorldCase {
  const char *name;
  unsigned seed;
  int objects;
  int steps;
};

class CollisionReference : public kxtest::EngineFixture,
                           public ::testing::WithParamInterface<WorldCase> {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_P(CollisionReference, EveryStepDeliversTheReferenceEventsInOrder) {
  const WorldCase &c = GetParam();
  const float width = 120, height = 48;
  kx::WorldManager &world = kx::WorldManager::getInstance();
  world.setBoundary(kx::Box(kx::Vector(0, 0), width, height));
  std::mt19937 random(c.seed);
  auto uniform = [&](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(random() >> 8) / static_cast<float>(1u << 24);
  };
  Reference reference(width, height);
  std::vector<Body *> bodies;
  for (int i = 0; i < c.objects; i++) {
    Spec s;
    s.position = kx::Vector(uniform(-8, width + 8), uniform(-4, height + 4));
    const float w = uniform(0.3f, 4.5f), h = uniform(0.3f, 3.0f);
    // Whole-cell boxes too, whose edges touch exactly.
    const bool whole = random() % 3 == 0;
    s.box = whole ? kx::Box(kx::Vector(-1, -1), 2, 2) : kx::Box(kx::Vector(-w / 2, -h / 2), w, h);
    if (whole)
      s.position = kx::Vector(std::round(s.position.getX()), std::round(s.position.getY()));
    const auto kind = random() % 10;
    s.solidness = kind < 4 ? kx::HARD : kind < 8 ? kx::SOFT : kx::SPECTRAL;
    s.no_soft = random() % 5 == 0;
    s.velocity = random() % 6 == 0 ? kx::Vector(0, 0)
                                   : kx::Vector(uniform(-1.6f, 1.6f), uniform(-1.2f, 1.2f));
    bodies.push_back(new Body(s));
    reference.add(bodies.back()->getId(), s);
  }
  for (int step = 0; step < c.steps; step++) {
    g_events.clear();
    reference.events.clear();
    world.update();
    reference.step();
    ASSERT_EQ(g_events, reference.events) << "step " << step;
    for (std::size_t i = 0; i < bodies.size(); i++)
      ASSERT_EQ(bodies[i]->getPosition(), reference.items[i].position)
          << "object " << bodies[i]->getId() << " after step " << step;
  }
}

const WorldCase WORLDS[] = {
    {"sparse_20", 11, 20, 40},     {"sparse_20_b", 12, 20, 40}, {"medium_150", 21, 150, 25},
    {"medium_150_b", 22, 150, 25}, {"dense_500", 31, 500, 12},  {"dense_500_b", 32, 500, 12},
};

INSTANTIATE_TEST_SUITE_P(Worlds, CollisionReference, ::testing::ValuesIn(WORLDS),
                         [](const ::testing::TestParamInfo<WorldCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
