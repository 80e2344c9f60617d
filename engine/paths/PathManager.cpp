#include "paths/PathManager.h"

namespace kx {

PathManager::PathManager() { setType("PathManager"); }

PathManager &PathManager::getInstance() {
  static PathManager path_manager;
  return path_manager;
}

int PathManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  return Manager::startUp();
}

void PathManager::shutDown() { Manager::shutDown(); }

void PathManager::cycle(int) {}

}  // namespace kx
