// Skyraid: the program entry.

#include <cstdio>
#include <string>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Splash.h"
#include "game.h"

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
  // A window closed or a quit signal during the splash ends the program there.
  if (!game_manager.getQuit()) {
    loadResources();
    populateWorld();
    game_manager.run();
  }
  game_manager.shutDown();
  // 0, or what ended the game from outside (a signal, the lost window).
  return game_manager.getExitStatus();
}
