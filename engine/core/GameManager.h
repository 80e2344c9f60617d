#pragma once
/// \file
/// GameManager: starts and stops the engine and runs the fixed-rate game loop.

#include <vector>

#include "core/Manager.h"
#include "core/Version.h"  // KESTRIX_VERSION, generated from the project's version

namespace kx {

class Clock;

/// A manager that the game manager starts after the log manager and stops before it.
struct EngineManager {
  Manager &(*manager)();      ///< the manager (its getInstance: made when first needed)
  const char *start_error;    ///< logged when its start-up fails
  const char *name;           ///< "<name> started." and "<name> stopped" go to the log
  bool only_with_networking;  ///< started and stopped only when networking is on
};

/// Where a frame stands when the engine's share of it runs (`EngineParts::frame`).
struct FrameTime {
  int frame_time;        ///< the frame's length, in milliseconds
  const Clock *p_clock;  ///< started at the frame's start (its `split` is the time used)
  int adjust;            ///< microseconds of oversleep carried into this frame
  bool networking;       ///< networking is on
};

/// What the layers above core give the game manager, which knows them only through
/// these: the engine's wiring (backends/EngineWiring.cpp) sets them before `main`.
struct EngineParts {
  /// In start-up order; shut-down goes the other way.
  std::vector<EngineManager> managers;
  /// Before the first manager starts (after the log's banner).
  void (*before_managers)() = nullptr;
  /// Once every manager has started, before the random seed is drawn.
  void (*after_managers)() = nullptr;
  /// The engine's share of every frame, after the step event: the display, the input,
  /// the world, the network, the path searches and the replay.
  void (*frame)(const FrameTime &time) = nullptr;
  /// True when frames run back to back without sleeping (a fast replay).
  bool (*fast)() = nullptr;
};

/// Owns the engine's life: `startUp` reads the configuration and starts every other
/// manager, `run` is the game loop, `shutDown` stops everything in reverse order.
class GameManager : public Manager {
 public:
  static GameManager &getInstance();
  /// The managers and the frame's work of the layers above core (the engine's wiring).
  static void setEngineParts(EngineParts parts);
  GameManager(const GameManager &) = delete;
  void operator=(const GameManager &) = delete;

  /// Starts the engine. Returns 0, or -1 after the message of the manager that failed;
  /// managers already started then stay started until `shutDown`. Settings applied to
  /// the configuration before the call are kept; the file is read on top of them.
  int startUp() override;
  /// Stops every started manager, then the log, and restores the configuration's
  /// defaults: a second `startUp` in the same process starts like the first.
  void shutDown() override;
  /// Runs the game loop until game over; may be called more than once.
  void run();

  /// The loop ends after the frame in progress when set.
  void setGameOver(bool new_game_over = true) { game_over = new_game_over; }
  bool getGameOver() const { return game_over; }
  /// Ends the game from any state: sets game over, and every later `run` (until the next
  /// `startUp`) returns without a frame. The status is what the program should exit with;
  /// the first quit's status is kept. The window's close and the quit signals use it.
  void quit(int status = 0);
  /// True once `quit` was called or a quit signal (SIGINT, SIGTERM, SIGHUP) or the loss
  /// of the window asked the game to end.
  bool getQuit() const;
  /// 0 after a normal end; 128 + the signal's number after a quit signal; 3 when the
  /// window was destroyed from outside, 4 when the window system's connection was lost.
  int getExitStatus() const;
  int getFrameTime() const { return frame_time; }
  int getStepCount() const { return step_count; }
  /// The seed given to the random generator at start-up; -1 when it was left unseeded.
  int getRandomSeed() const { return random_seed; }
  /// Only "kx-step".
  bool isValid(std::string event_type) const override;

 private:
  GameManager();
  /// When a quit was requested: logs its cause once, sets game over and returns true.
  bool noteQuit();

  bool game_over;
  int frame_time;
  int reported_quit;  // status of the quit request the loop has logged, -1 before
  int step_count;
  int random_seed = -1;
};

}  // namespace kx
