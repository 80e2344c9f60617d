#include "world/WorldManager.h"

#include "core/LogManager.h"
#include "world/Object.h"

namespace kx {

WorldManager::WorldManager() { setType("WorldManager"); }

WorldManager &WorldManager::getInstance() {
  static WorldManager world_manager;
  return world_manager;
}

int WorldManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  updates.clear();
  deletions.clear();
  return Manager::startUp();
}

void WorldManager::shutDown() {
  const ObjectList all = updates;
  for (int i = 0; i < all.getCount(); i++) delete all[i];
  updates.clear();
  deletions.clear();
  Manager::shutDown();
}

bool WorldManager::isValid(std::string event_type) const {
  return event_type != STEP_EVENT && event_type != "kx-keyboard" && event_type != "kx-mouse" &&
         event_type != "kx-collision" && event_type != "kx-out";
}

int WorldManager::insertObject(Object *p_o) { return updates.insert(p_o); }

int WorldManager::removeObject(Object *p_o) { return updates.remove(p_o); }

int WorldManager::markForDelete(Object *p_o) {
  for (int i = 0; i < deletions.getCount(); i++)
    if (deletions[i] == p_o) return 0;
  return deletions.insert(p_o);
}

void WorldManager::update() {
  const ObjectList doomed = deletions;
  deletions.clear();
  for (int i = 0; i < doomed.getCount(); i++) delete doomed[i];
}

void WorldManager::draw() {}

Vector worldToView(Vector world_pos) {
  return world_pos - WorldManager::getInstance().getView().getCorner();
}

Vector viewToWorld(Vector view_pos) {
  return view_pos + WorldManager::getInstance().getView().getCorner();
}

}  // namespace kx
