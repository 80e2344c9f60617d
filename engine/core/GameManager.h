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
  /// managers already started then stay started until `shutDown`.
  int startUp() override;
  /// Stops every started manager, then the log.
  void shutDown() override;
  /// Runs the game loop until game over; may be called more than once.
  void run();

  /// The loop ends after the frame in progress when set.
  void setGameOver(bool new_game_over = true) { game_over = new_game_over; }
  bool getGameOver() const { return game_over; }
  int getFrameTime() const { return frame_time; }
  int getStepCount() const { return step_count; }
  /// The seed given to the random generator at start-up; -1 when it was left unseeded.
  int getRandomSeed() const { return random_seed; }
  /// Only "kx-step".
  bool isValid(std::string event_type) const override;

 private:
  GameManager();

  bool game_over;
  int frame_time;
  int step_count;
  int random_seed = -1;
};

}  // namespace kx
