#pragma once
/// \file
/// EventCollision: sent by the world manager to both objects of a collision.

#include "core/Event.h"
#include "core/Vector.h"

namespace kx {

class Object;

const std::string COLLISION_EVENT = "kx-collision";

/// Object 1 moved into object 2 at `pos` (where object 1 was about to move to).
/// The pointers are borrowed, valid for the duration of the handler only.
class EventCollision : public Event {
 public:
  EventCollision() : p_obj1(nullptr), p_obj2(nullptr) { setType(COLLISION_EVENT); }
  EventCollision(Object *p_o1, Object *p_o2, Vector p) : pos(p), p_obj1(p_o1), p_obj2(p_o2) {
    setType(COLLISION_EVENT);
  }
  Object *getObject1() const { return p_obj1; }
  Object *getObject2() const { return p_obj2; }
  Vector getPosition() const { return pos; }
  void setObject1(Object *p_new) { p_obj1 = p_new; }
  void setObject2(Object *p_new) { p_obj2 = p_new; }
  void setPosition(Vector new_pos) { pos = new_pos; }

 private:
  Vector pos;
  Object *p_obj1;
  Object *p_obj2;
};

}  // namespace kx
