#pragma once
/// \file
/// GameManager: starts and stops the engine and runs the fixed-rate game loop.

#include "core/Manager.h"

namespace kx {

/// The engine's version, printed in the start-up banner.
const float KESTRIX_VERSION = 4.21f;

/// Owns the engine's life: `startUp` reads the configuration and starts every other
/// manager, `run` is the game loop, `shutDown` stops everything in reverse order.
class GameManager : public Manager {
 public:
  static GameManager &getInstance();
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
  int getFrameTime() const { return frame_time; }
  int getStepCount() const { return step_count; }
  /// Only "kx-step".
  bool isValid(std::string event_type) const override;

 private:
  GameManager();

  bool game_over;
  int frame_time;
  int step_count;
};

}  // namespace kx
