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

// --record FILE, --replay FILE, --headless, --fast, --snapshot STEP:FILE (repeatable),
// --terminal (display:terminal), --spectate PORT (spectate_port:PORT).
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
    } else if (option == "--terminal") {
      config.setOverride("display:terminal," + config.getOverride());
    } else if (option == "--spectate" && has_value) {
      const std::string value = argv[++i];
      char *end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 1 || port > 65535) {
        std::fprintf(stderr, "skyraid: --spectate wants a port from 1 to 65535, not '%s'\n",
                     value.c_str());
        return false;
      }
      config.setOverride("spectate_port:" + value + "," + config.getOverride());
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
      std::fprintf(
          stderr,
          "skyraid: unknown option '%s'\nusage: skyraid [--record FILE | --replay FILE] "
          "[--headless] [--fast] [--snapshot STEP:FILE]... [--terminal] [--spectate PORT]\n",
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
    const std::string log_file = kx::LogManager::getInstance().getLogFileName();
    game_manager.shutDown();
    // A front end that said what went wrong itself (a terminal too small) gives its own
    // status; otherwise the reason is in the log: say where, and fail.
    if (game_manager.getExitStatus() != 0) return game_manager.getExitStatus();
    std::fprintf(stderr, "Error starting game manager! See the log: %s\n", log_file.c_str());
    return 1;
  }
  if (replay.begin() != 0) {
    std::fprintf(stderr, "skyraid: %s\n", replay.getError().c_str());
    game_manager.shutDown();
    return 2;
  }
  kx::LogManager::getInstance().setFlush(true);
  kx::splash();
  // A window closed or a quit signal during the splash ends the program there.
  if (!game_manager.getQuit()) {
    loadResources();
    populateWorld();
    game_manager.run();
  }
  if (replay.end() != 0) {
    std::fprintf(stderr, "skyraid: %s\n", replay.getError().c_str());
    status = 1;
  }
  if (replay.isRecording() || replay.isPlaying()) std::printf("%s\n", replay.summary().c_str());
  game_manager.shutDown();
  // What ended the game from outside (a signal, the lost window), else the replay's
  // verdict.
  const int outside = game_manager.getExitStatus();
  return outside != 0 ? outside : status;
}
