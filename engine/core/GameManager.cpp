#include "core/GameManager.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Config.h"
#include "core/EngineRandom.h"
#include "core/LogManager.h"
#include "core/Manager.h"
#include "core/internal/Platform.h"
#include "core/internal/QuitRequest.h"

namespace kx {

namespace {
const char *const BANNER = "****************************************************";
const int PATH_DIRECTORY_SIZE = 256;

// What the layers above core give the game loop (setEngineParts).
EngineParts &engineParts() {
  static EngineParts parts;
  return parts;
}

// The longest frame the loop accepts, in milliseconds: ten seconds (frame_time × 1000
// microseconds must fit an int, and a longer frame is no game).
const int MAX_FRAME_TIME = 10000;

// At most one "Can't keep up!" line a second: the first overrun is reported at once with
// its own line; the ones that follow within the second are counted, and the next line
// says how many frames it stands for.
class OverrunReport {
 public:
  void overrun(int frame_time, int split_ms) {
    const auto now = std::chrono::steady_clock::now();
    pending++;
    if (reported && now - last < std::chrono::seconds(1)) return;
    write(frame_time, split_ms);
    last = now;
    reported = true;
  }
  // Reports the overruns still counted when the loop ends.
  void finish(int frame_time, int split_ms) {
    if (pending > 0) write(frame_time, split_ms);
  }

 private:
  void write(int frame_time, int split_ms) {
    const LogManager &log_manager = LogManager::getInstance();
    if (pending == 1)
      log_manager.writeLog("GameManager::run(): Can't keep up! frame_time %d ms, split %d ms",
                           frame_time, split_ms);
    else
      log_manager.writeLog(
          "GameManager::run(): Can't keep up! frame_time %d ms, split %d ms (%d frames overran "
          "since the last report)",
          frame_time, split_ms, pending);
    pending = 0;
  }
  std::chrono::steady_clock::time_point last;
  bool reported = false;
  int pending = 0;
};

// What the loop carries from one frame to the next about its timing.
struct FrameTiming {
  int adjust = 0;  // microseconds of oversleep carried into the next frame
  int last_split_ms = 0;
  OverrunReport overruns;
};

// The start-up banner, the configuration and the working directory, into the log.
void writeStartBanner(const Config &config) {
  const LogManager &log_manager = LogManager::getInstance();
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
}

// The configured frame time, brought into 0 to MAX_FRAME_TIME with a warning.
int boundedFrameTime(int frame_time) {
  const LogManager &log_manager = LogManager::getInstance();
  if (frame_time < 0 || frame_time > MAX_FRAME_TIME) {
    const int bounded = frame_time < 0 ? 0 : MAX_FRAME_TIME;
    log_manager.writeLog(
        "GameManager::startUp(): Warning! Frame time %d ms out of range, using %d ms.", frame_time,
        bounded);
    frame_time = bounded;
  }
  log_manager.writeLog(5, "GameManager::startUp(): frame time is %d milliseconds", frame_time);
  return frame_time;
}

// Seeds the generators with the configured seed (0: the calendar time; -1: none is
// seeded) and returns the seed used. The engine and the game draw from a generator of
// their own, with the C library's sequence; the C library's is seeded too, for games
// that call rand() themselves.
int seedGenerators(int seed) {
  if (seed == 0) seed = static_cast<int>(platform::calendarSeconds());
  if (seed != -1) {
    LogManager::getInstance().writeLog(10, "GameManager()::startUp(): srand() seed with %d", seed);
    std::srand(static_cast<unsigned int>(seed));
    engineSeed(static_cast<unsigned int>(seed));
  }
  return seed;
}

const char *signalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal";
  }
}

}  // namespace

GameManager::GameManager() : game_over(false), frame_time(33), reported_quit(-1), step_count(0) {
  setType("GameManager");
}

void GameManager::setEngineParts(EngineParts parts) {
  engineParts() = std::move(parts);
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
  step_count = 0;  // the start-up lines carry step 0, as in a fresh process
  // From here on SIGINT, SIGTERM and SIGHUP end the game through the normal shut-down.
  // The order of the handlers matters: these quit handlers go first, and the terminal
  // front end (started later, with the display) installs its own over them, which put the
  // terminal back and then call these. Shut-down undoes it the other way round: the
  // display's shut-down removes the terminal's handlers (only those still its own), and
  // releaseQuitSignals, last, gives back what was there before the engine.
  clearQuitRequest();
  reported_quit = -1;
  catchQuitSignals();
  Config &config = Config::getInstance();
  config.loadConfig("");

  LogManager &log_manager = LogManager::getInstance();
  if (log_manager.startUp() != 0) {
    log_manager.writeLog("GameManager::startUp(): Error! Starting log manager.");
    return -1;
  }
  writeStartBanner(config);
  const EngineParts &parts = engineParts();
  if (parts.before_managers) parts.before_managers();
  frame_time = boundedFrameTime(config.getFrameTime());

  for (const EngineManager &entry : parts.managers) {
    if (entry.only_with_networking && !config.getNetworking()) continue;
    if (entry.manager().startUp() != 0) {
      log_manager.writeLog("%s", entry.start_error);
      return -1;
    }
    log_manager.writeLog(1, "%s started.", entry.name);
  }
  if (parts.after_managers) parts.after_managers();

  random_seed = seedGenerators(config.getRandomSeed());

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

  const bool networking = Config::getInstance().getNetworking();
  const std::vector<EngineManager> &managers = engineParts().managers;
  for (auto entry = managers.rbegin(); entry != managers.rend(); ++entry) {
    if (entry->only_with_networking && !networking) continue;
    if (entry->manager().isStarted()) {
      entry->manager().shutDown();
      log_manager.writeLog(1, "%s stopped", entry->name);
    }
  }

  log_manager.writeLog("%s", BANNER);
  log_manager.writeLog("** Game engine stopped **");
  if (log_manager.isStarted()) log_manager.shutDown();
  Manager::shutDown();
  // The next start-up reads the configuration afresh, from the defaults.
  Config::getInstance().reset();
  releaseQuitSignals();
}

void GameManager::quit(int status) {
  requestQuit(status);
  game_over = true;
}

bool GameManager::getQuit() const {
  return pendingQuit() != -1;
}

int GameManager::getExitStatus() const {
  const int status = pendingQuit();
  return status == -1 ? EXIT_STATUS_NORMAL : status;
}

bool GameManager::noteQuit() {
  const int status = pendingQuit();
  if (status == -1) return false;
  if (reported_quit != status) {
    reported_quit = status;
    if (status > EXIT_STATUS_SIGNAL_BASE)
      LogManager::getInstance().writeLog("GameManager::run(): Caught %s (%d). Quitting.",
                                         signalName(status - EXIT_STATUS_SIGNAL_BASE),
                                         status - EXIT_STATUS_SIGNAL_BASE);
  }
  game_over = true;
  return true;
}

namespace {

// Sleeps for the rest of the frame, to the microsecond: a whole-millisecond sleep on a
// precise POSIX timer would end every frame up to 1 ms early. What the sleep overran is
// carried into the next frame (`adjust`); a frame that had no time left is an overrun.
void sleepRestOfFrame(Clock &clock, FrameTiming &timing, int frame_time, int step_count,
                      bool fast) {
  const int elapsed = clock.split();
  const int sleep_time = frame_time * 1000 - elapsed - timing.adjust;
  if (fast) {
    timing.adjust = 0;  // frames back to back
  } else if (sleep_time > 0) {
    const int before = clock.split();
    platform::sleepMicroseconds(sleep_time);
    const int after = clock.split();
    timing.adjust = (after - before) - sleep_time;
    if (timing.adjust < 0) timing.adjust = 0;
  } else {
    if (timing.adjust == 0 && frame_time > 0 && step_count > 0) {
      timing.last_split_ms = elapsed / 1000;
      timing.overruns.overrun(frame_time, timing.last_split_ms);
    }
    timing.adjust = 0;
  }
}

}  // namespace

void GameManager::run() {
  LogManager &log_manager = LogManager::getInstance();
  const bool networking = Config::getInstance().getNetworking();
  const EngineParts &parts = engineParts();

  Clock clock;
  log_manager.writeLog(1, "GameManager::run(): starting game loop");
  game_over = false;
  step_count = 0;
  FrameTiming timing;

  // After a quit (a closed window, a signal) no further loop starts, e.g. the game's
  // own loop after a splash that was closed.
  if (noteQuit()) {
    log_manager.writeLog(1, "GameManager::run(): end of game loop");
    return;
  }

  do {
    clock.delta();

    const EventStep step(step_count);
    onEvent(&step);

    if (parts.frame) parts.frame(FrameTime{frame_time, &clock, timing.adjust, networking});

    const bool fast = parts.fast && parts.fast();
    sleepRestOfFrame(clock, timing, frame_time, step_count, fast);
    step_count++;
    noteQuit();
  } while (!game_over);
  timing.overruns.finish(frame_time, timing.last_split_ms);

  log_manager.writeLog(1, "GameManager::run(): end of game loop");
}

}  // namespace kx
