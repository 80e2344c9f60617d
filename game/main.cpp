// Skyraid: the program entry.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Replay.h"
#include "core/Splash.h"
#include "game.h"

namespace {

// --record FILE, --replay FILE, --headless, --fast, --snapshot STEP:FILE (repeatable).
// Returns false after a message on the standard error stream.
bool readOptions(int argc, char **argv) {
  kx::Replay &replay = kx::Replay::getInstance();
  kx::Config &config = kx::Config::getInstance();
  for (int i = 1; i < argc; i++) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if ((option == "--record" || option == "--replay") && has_value) {
      if (replay.isRecording() || replay.isPlaying()) {
        std::fprintf(stderr, "skyraid: give one of --record and --replay, once\n");
        return false;
      }
      const int result = option == "--record" ? replay.record(argv[++i]) : replay.play(argv[++i]);
      if (result != 0) {
        std::fprintf(stderr, "skyraid: %s\n", replay.getError().c_str());
        return false;
      }
    } else if (option == "--headless") {
      config.setOverride("headless:true," + config.getOverride());
    } else if (option == "--fast") {
      replay.setFast(true);
    } else if (option == "--snapshot" && has_value) {
      const std::string value = argv[++i];
      const std::size_t colon = value.find(':');
      char *end = nullptr;
      const long step = std::strtol(value.c_str(), &end, 10);
      if (colon == std::string::npos || colon == 0 || end != value.c_str() + colon || step < 0 ||
          step > 2147483647L || colon + 1 == value.size()) {
        std::fprintf(stderr, "skyraid: --snapshot wants STEP:FILE, not '%s'\n", value.c_str());
        return false;
      }
      replay.addSnapshot(static_cast<int>(step), value.substr(colon + 1));
    } else {
      std::fprintf(stderr,
                   "skyraid: unknown option '%s'\nusage: skyraid [--record FILE | --replay FILE] "
                   "[--headless] [--fast] [--snapshot STEP:FILE]...\n",
                   option.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (!readOptions(argc, argv)) return 2;
  kx::Replay &replay = kx::Replay::getInstance();
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  int status = 0;
  if (game_manager.startUp() != 0) {
    kx::LogManager::getInstance().writeLog("Error starting game manager!");
  } else if (replay.begin() != 0) {
    std::fprintf(stderr, "skyraid: %s\n", replay.getError().c_str());
    status = 2;
  } else {
    kx::LogManager::getInstance().setFlush(true);
    kx::splash();
    loadResources();
    populateWorld();
    game_manager.run();
    if (replay.end() != 0) {
      std::fprintf(stderr, "skyraid: %s\n", replay.getError().c_str());
      status = 1;
    }
    if (replay.isRecording() || replay.isPlaying()) std::printf("%s\n", replay.summary().c_str());
  }
  game_manager.shutDown();
  return status;
}
