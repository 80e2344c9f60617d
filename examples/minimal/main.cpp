// A minimal Kestrix game: one ship, moved with W, A, S and D; Q quits.

#include <kestrix/core/GameManager.h>
#include <kestrix/core/LogManager.h>
#include <kestrix/core/Splash.h>

#include "Ship.h"

int main() {
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    kx::LogManager::getInstance().writeLog("Error starting game manager!");
  } else {
    kx::LogManager::getInstance().setFlush(true);
    kx::splash();
    new Ship;  // the world manager owns it from here on
    game_manager.run();
  }
  game_manager.shutDown();
  return 0;
}
