// Skyraid: the program entry.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Splash.h"
#include "game.h"
#include "graphics/Terminal.h"

namespace {

// The command line as configuration settings that win over kx-config.txt:
// --terminal is display:terminal, --spectate PORT is spectate_port:PORT.
// Returns false after a message for anything else.
bool readFlags(int argc, char **argv, std::string &overrides) {
  for (int i = 1; i < argc; i++) {
    const char *flag = argv[i];
    if (std::strcmp(flag, "--terminal") == 0) {
      overrides += "display:terminal,";
    } else if (std::strcmp(flag, "--spectate") == 0 && i + 1 < argc) {
      char *end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || port < 1 || port > 65535) {
        std::fprintf(stderr, "skyraid: --spectate needs a port from 1 to 65535, not '%s'.\n",
                     argv[i]);
        return false;
      }
      overrides += "spectate_port:" + std::to_string(port) + ",";
    } else {
      std::fprintf(stderr,
                   "skyraid: unknown option '%s'.\nUsage: skyraid [--terminal] [--spectate PORT]\n",
                   flag);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  std::string overrides;
  if (!readFlags(argc, argv, overrides)) return 2;
  kx::Config::getInstance().setOverrides(overrides);

  kx::GameManager &game_manager = kx::GameManager::getInstance();
  int status = 0;
  if (game_manager.startUp() != 0) {
    kx::LogManager::getInstance().writeLog("Error starting game manager!");
    if (kx::terminalTooSmall()) status = 2;
  } else {
    kx::LogManager::getInstance().setFlush(true);
    kx::splash();
    loadResources();
    populateWorld();
    game_manager.run();
  }
  game_manager.shutDown();
  return status;
}
