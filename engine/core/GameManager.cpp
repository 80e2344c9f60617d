#include "core/GameManager.h"

#include <cstdlib>

#include "core/Clock.h"
#include "core/Config.h"
#include "core/LogManager.h"
#include "core/Platform.h"
#include "core/Replay.h"
#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "input/InputManager.h"
#include "network/NetworkManager.h"
#include "paths/PathManager.h"
#include "world/WorldManager.h"

namespace kx {

namespace {
const char *const BANNER = "****************************************************";
const int PATH_DIRECTORY_SIZE = 256;
}  // namespace

GameManager::GameManager() : game_over(false), frame_time(33), step_count(0) {
  setType("GameManager");
}

GameManager &GameManager::getInstance() {
  static GameManager game_manager;
  return game_manager;
}

bool GameManager::isValid(std::string event_type) const {
  return event_type == STEP_EVENT;
}

int GameManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  Config &config = Config::getInstance();
  config.loadConfig("");

  LogManager &log_manager = LogManager::getInstance();
  if (log_manager.startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error! Starting log manager.");
    return -1;
  }
  log_manager.writeLog("%s", BANNER);
  log_manager.writeLog("** Kestrix version %.2f **", KESTRIX_VERSION);
  log_manager.writeLog("** Game engine started **");
  log_manager.writeLog("%s", BANNER);
  config.dump();

  char directory[PATH_DIRECTORY_SIZE];
  log_manager.writeLog(1, "Working directory:");
  if (platform::workingDirectory(directory, sizeof(directory)))
    log_manager.writeLog(1, "  %s", directory);
  else
    log_manager.writeLog(1, "  %s", "(full path too long)");
  log_manager.writeLog(1, "Log Manager started.");

  frame_time = config.getFrameTime();
  log_manager.writeLog(5, "GameManager::startUp(): frame time is %d milliseconds", frame_time);

  DisplayManager &display_manager = DisplayManager::getInstance();
  if (display_manager.startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error! Starting display manager.");
    return -1;
  }
  log_manager.writeLog(1, "Display manager started.");

  if (InputManager::getInstance().startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error! Starting input manager.");
    return -1;
  }
  log_manager.writeLog(1, "Input manager started.");

  if (config.getNetworking()) {
    if (NetworkManager::getInstance().startUp() != 0) {
      log_manager.writeLog("GameManager::startUp(): Error! Starting network manager.");
      return -1;
    }
    log_manager.writeLog(1, "Network manager started.");
  }

  if (ResourceManager::getInstance().startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error! Starting resource manager.");
    return -1;
  }
  log_manager.writeLog(1, "Resource manager started.");

  WorldManager &world_manager = WorldManager::getInstance();
  if (world_manager.startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error starting world manager.");
    return -1;
  }
  log_manager.writeLog(1, "World manager started.");

  if (PathManager::getInstance().startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error starting path manager.");
    return -1;
  }
  log_manager.writeLog(1, "Path manager started.");

  const Box boundary(Vector(0, 0), static_cast<float>(display_manager.getCharColumns()),
                     static_cast<float>(display_manager.getCharRows()));
  world_manager.setBoundary(boundary);
  world_manager.setView(boundary);
  world_manager.setViewSlack(Vector(1.0f / 3.0f, 1.0f / 3.0f));

  int seed = config.getRandomSeed();
  if (seed == 0) seed = static_cast<int>(platform::calendarSeconds());
  random_seed = seed;
  if (seed != -1) {
    log_manager.writeLog(10, "GameManager()::startUp(): srand() seed with %d", seed);
    std::srand(static_cast<unsigned int>(seed));
  }

  if (platform::timeBeginPeriod(1) == platform::TIMERR_NOCANDO)
    log_manager.writeLog(
        1, "GameManager()::startUp(): Warning!  timeBeginPeriod() cannot accept 1 msec.");

  game_over = false;
  Manager::startUp();
  log_manager.writeLog(1, "GameManager successfully started.");
  return 0;
}

void GameManager::shutDown() {
  LogManager &log_manager = LogManager::getInstance();
  game_over = true;
  if (platform::timeEndPeriod(1) == platform::TIMERR_NOCANDO)
    log_manager.writeLog(
        1, "GameManager()::shutDown(): Warning! timeEndPeriod() cannot accept 1 msec.");

  PathManager &path_manager = PathManager::getInstance();
  if (path_manager.isStarted()) {
    path_manager.shutDown();
    log_manager.writeLog(1, "Path manager stopped");
  }
  WorldManager &world_manager = WorldManager::getInstance();
  if (world_manager.isStarted()) {
    world_manager.shutDown();
    log_manager.writeLog(1, "World manager stopped");
  }
  ResourceManager &resource_manager = ResourceManager::getInstance();
  if (resource_manager.isStarted()) {
    resource_manager.shutDown();
    log_manager.writeLog(1, "Resource manager stopped");
  }
  if (Config::getInstance().getNetworking()) {
    NetworkManager &network_manager = NetworkManager::getInstance();
    if (network_manager.isStarted()) {
      network_manager.shutDown();
      log_manager.writeLog(1, "Network manager stopped");
    }
  }
  InputManager &input_manager = InputManager::getInstance();
  if (input_manager.isStarted()) {
    input_manager.shutDown();
    log_manager.writeLog(1, "Input manager stopped");
  }
  DisplayManager &display_manager = DisplayManager::getInstance();
  if (display_manager.isStarted()) {
    display_manager.shutDown();
    log_manager.writeLog(1, "Display manager stopped");
  }

  log_manager.writeLog("%s", BANNER);
  log_manager.writeLog("** Game engine stopped **");
  if (log_manager.isStarted()) log_manager.shutDown();
  Manager::shutDown();
}

void GameManager::run() {
  LogManager &log_manager = LogManager::getInstance();
  DisplayManager &display_manager = DisplayManager::getInstance();
  InputManager &input_manager = InputManager::getInstance();
  WorldManager &world_manager = WorldManager::getInstance();
  NetworkManager &network_manager = NetworkManager::getInstance();
  PathManager &path_manager = PathManager::getInstance();
  const bool networking = Config::getInstance().getNetworking();
  Replay &replay = Replay::getInstance();

  Clock clock;
  log_manager.writeLog(1, "GameManager::run(): starting game loop");
  game_over = false;
  step_count = 0;
  int adjust = 0;  // microseconds of oversleep carried into the next frame

  do {
    clock.delta();

    const EventStep step(step_count);
    onEvent(&step);

    display_manager.presentFrame();
    input_manager.getInput();
    world_manager.update();
    world_manager.draw();

    if (networking) {
      if (network_manager.isServer()) network_manager.accept();
      if (network_manager.isConnected(-1)) network_manager.sendDue();
    }

    int elapsed = clock.split();
    const float budget = (static_cast<float>(frame_time) * 1000.0f - static_cast<float>(elapsed) -
                          static_cast<float>(adjust)) *
                         0.95f / 1000.0f;
    // A replay repeats the search steps that the clock allowed in the recorded run.
    if (replay.isPlaying()) {
      path_manager.cycleSteps(replay.pathSteps());
    } else {
      path_manager.cycle(static_cast<int>(budget));
      if (replay.isRecording()) replay.notePathSteps(path_manager.getCycleSteps());
    }
    replay.endStep();

    elapsed = clock.split();
    const int sleep_time = frame_time * 1000 - elapsed - adjust;
    if (replay.getFast()) {
      adjust = 0;  // frames back to back
    } else if (sleep_time > 0) {
      const int before = clock.split();
      // Sleeps to the microsecond: a whole-millisecond sleep on a precise POSIX timer
      // would end every frame up to 1 ms early.
      platform::sleepMicroseconds(sleep_time);
      const int after = clock.split();
      adjust = (after - before) - sleep_time;
      if (adjust < 0) adjust = 0;
    } else {
      if (adjust == 0 && frame_time > 0 && step_count > 0)
        log_manager.writeLog("GameManager::run(): Can't keep up! frame_time %d ms, split %d ms",
                             frame_time, elapsed / 1000);
      adjust = 0;
    }
    step_count++;
  } while (!game_over);

  log_manager.writeLog(1, "GameManager::run(): end of game loop");
}

}  // namespace kx
