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
    // A window closed or a quit signal during the splash ends the program there.
    if (!game_manager.getQuit()) {
      loadResources();
      populateWorld();
      game_manager.run();
    }
  }
  game_manager.shutDown();
  // 0, or what ended the game from outside (a signal, the lost window).
  return game_manager.getExitStatus();
}
