#pragma once
// Objects that record what the world does to them, for the world tests.

#include <functional>
#include <string>
#include <vector>

#include "core/EventCollision.h"
#include "core/EventOut.h"
#include "core/ObjectList.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kxtest {

/// One delivered event as a recorder saw it.
struct Seen {
  std::string type;
  int other_id;  // collisions: the id of the other object, else -1
};

/// An object that records every event it receives and can run a hook inside its handler.
class Recorder : public kx::Object {
 public:
  explicit Recorder(const std::string &type_name = "Recorder", kx::Vector where = kx::Vector(1, 1),
                    kx::Solidness solid = kx::HARD) {
    setType(type_name);
    setSolidness(solid);
    setPosition(where);
  }
  int eventHandler(const kx::Event *p_e) override {
    int other = -1;
    if (p_e->getType() == kx::COLLISION_EVENT) {
      auto *p_c = static_cast<const kx::EventCollision *>(p_e);
      kx::Object *p_other = p_c->getObject1() == this ? p_c->getObject2() : p_c->getObject1();
      other = p_other->getId();
    }
    seen.push_back(Seen{p_e->getType(), other});
    if (hook) hook(this, p_e);
    return 1;
  }
  int count(const std::string &type_name) const {
    int n = 0;
    for (const Seen &s : seen) n += s.type == type_name;
    return n;
  }
  std::vector<Seen> seen;
  std::function<void(Recorder *, const kx::Event *)> hook;
};

/// True when the list holds the object.
inline bool holds(const kx::ObjectList &list, const kx::Object *p_o) {
  for (int i = 0; i < list.getCount(); i++)
    if (list[i] == p_o) return true;
  return false;
}

/// The ids of a list's objects, in order.
inline std::vector<int> ids(const kx::ObjectList &list) {
  std::vector<int> result;
  for (int i = 0; i < list.getCount(); i++) result.push_back(list[i]->getId());
  return result;
}

}  // namespace kxtest
