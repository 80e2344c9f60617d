/*
 * Places an object's position-relative box at its current or a proposed position.
 */
#include "core/utility.h"
#include "world/Object.h"

namespace kx {

Box getWorldBox(const Object *p_o) {
  return getWorldBox(p_o, p_o->getPosition());
}

Box getWorldBox(const Object *p_o, Vector where) {
  Box box = p_o->getBox();
  // Shifts only this local copy.
  box.setCorner(box.getCorner() + where);
  return box;
}

}  // namespace kx
