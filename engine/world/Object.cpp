#include "world/Object.h"

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "world/WorldManager.h"

namespace kx {

namespace {
int next_id = 1;
}  // namespace

Object::Object() : id(next_id++), type("(Undefined)"), is_active(true) {
  WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
  while (!event_names.empty()) unregisterInterest(event_names.back());
  WorldManager::getInstance().removeObject(this);
}

void Object::setId(int new_id) {
  if (new_id == id) return;
  if (new_id >= next_id) next_id = new_id + 1;
  id = new_id;
}

int Object::setActive(bool active) {
  is_active = active;
  return 0;
}

int Object::eventHandler(const Event *) { return 0; }

namespace {
Manager &managerFor(const std::string &event_type) {
  if (event_type == STEP_EVENT) return GameManager::getInstance();
  return WorldManager::getInstance();
}
}  // namespace

int Object::registerInterest(std::string event_type) {
  const int result = managerFor(event_type).registerInterest(this, event_type);
  if (result == 0) event_names.push_back(event_type);
  return result;
}

int Object::unregisterInterest(std::string event_type) {
  const int result = managerFor(event_type).unregisterInterest(this, event_type);
  for (auto it = event_names.begin(); it != event_names.end(); ++it) {
    if (*it == event_type) {
      event_names.erase(it);
      break;
    }
  }
  return result;
}

}  // namespace kx
