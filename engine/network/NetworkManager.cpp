#include "network/NetworkManager.h"

namespace kx {

NetworkManager::NetworkManager() { setType("NetworkManager"); }

NetworkManager &NetworkManager::getInstance() {
  static NetworkManager network_manager;
  return network_manager;
}

int NetworkManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  return Manager::startUp();
}

void NetworkManager::shutDown() { Manager::shutDown(); }

}  // namespace kx
