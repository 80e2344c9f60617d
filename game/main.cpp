// Skyraid: the program entry. The engine's options layer reads the command line (see
// `skyraid --help`), starts the engine, plays the splash and runs the game.

#include "core/GameOptions.h"
#include "game.h"

int main(int argc, char **argv) {
  kx::GameOptions options("skyraid", KX_GAME_VERSION);
  options.setSplash(true);
  return options.main(argc, argv, [] {
    loadResources();
    populateWorld();
    return 0;
  });
}
