#include "graphics/ResourceManager.h"

namespace kx {

ResourceManager::ResourceManager() { setType("ResourceManager"); }

ResourceManager &ResourceManager::getInstance() {
  static ResourceManager resource_manager;
  return resource_manager;
}

int ResourceManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  return Manager::startUp();
}

void ResourceManager::shutDown() { Manager::shutDown(); }

}  // namespace kx
