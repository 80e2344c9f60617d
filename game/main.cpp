// Skyraid: the program entry.

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Splash.h"
#include "game.h"

int main() {
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    kx::LogManager::getInstance().writeLog("Error starting game manager!");
  } else {
    kx::LogManager::getInstance().setFlush(true);
    kx::splash();
    loadResources();
    populateWorld();
    game_manager.run();
  }
  game_manager.shutDown();
  return 0;
}
