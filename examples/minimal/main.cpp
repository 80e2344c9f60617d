// A minimal Kestrix game: one ship, moved with W, A, S and D; Q quits.

#include <kestrix/core/GameManager.h>
#include <kestrix/core/LogManager.h>
#include <kestrix/core/Splash.h>

#include <cstdio>
#include <string>

#include "Ship.h"

int main() {
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    kx::LogManager::getInstance().writeLog("Error starting game manager!");
    const std::string log_file = kx::LogManager::getInstance().getLogFileName();
    game_manager.shutDown();
    // The reason is in the log: say where, and fail.
    std::fprintf(stderr, "Error starting game manager! See the log: %s\n", log_file.c_str());
    return 1;
  }
  kx::LogManager::getInstance().setFlush(true);
  kx::splash();
  new Ship;  // the world manager owns it from here on
  game_manager.run();
  game_manager.shutDown();
  return 0;
}
