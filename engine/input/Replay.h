#pragma once
/// \file
/// Replay: deterministic record and replay of a whole run, per-step world hashes and
/// text snapshots of the screen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/Vector.h"
#include "input/InputManager.h"

namespace kx {

/// Engine keys from SPACE up to BACKTICK.
const int KEY_LIMIT = Keyboard::BACKTICK + 1;

/// One of a game's own command-line options, with its values, as a replay file holds it.
struct ReplayOption {
  std::string name;  ///< "--seed"
  std::vector<std::string> values;
  bool operator==(const ReplayOption &other) const {
    return name == other.name && values == other.values;
  }
};

/// Records a run into a file, or plays one back from it, for any game.
///
/// A game sets it up before `GameManager::startUp` (`record` or `play`, and optionally
/// `setFast` and `addSnapshot`), calls `begin` after a successful start-up and `end`
/// after its game loop has finished, and prints `summary`. In between, the game manager
/// and the input manager consult it every step: when recording, every input event, the
/// keys and buttons held, a window close and the path searches' share of each step go
/// to the file; when playing, they come from the file at their steps and the window and
/// keyboard are not read. Steps are counted from the first frame of the first game loop
/// (a start-up splash included) across every loop of the run.
///
/// Determinism: everything that decides the run's course depends on the steps, the
/// events and the random seed. The one thing tied to the clock, the path searches'
/// time budget, is recorded as the number of search steps it allowed in each step and
/// replayed as exactly that number.
class Replay {
 public:
  static Replay &getInstance();
  Replay(const Replay &) = delete;
  void operator=(const Replay &) = delete;
  ~Replay();

  /// Records the run into the file (created by `begin`). Returns 0.
  int record(const std::string &path);
  /// Reads and checks the whole file; on success the run will replay it with the seed
  /// it recorded. Returns 0, or -1 with `getError` naming the file and line.
  int play(const std::string &path);
  /// Runs frames back to back without sleeping.
  void setFast(bool new_fast = true) { fast = new_fast; }
  bool getFast() const { return fast; }
  /// Writes the screen's text form, as drawn in `step`, to the file at the end of that step.
  void addSnapshot(int step, const std::string &path);
  /// Recording: one of the game's own options, written to the file's header by `begin`
  /// in the order added, so that a replay runs with it too.
  void addOption(const ReplayOption &option);
  /// Playing: the game's own options the file recorded, in their order; none otherwise.
  const std::vector<ReplayOption> &getOptions() const;
  /// The file recorded into or played back; "" when neither.
  const std::string &getPath() const { return path; }
  /// Refuses a run that would write one of its files over another: the replay or the
  /// recording, each snapshot and `log_file` (none when "") must be distinct files, also
  /// through links. Returns 0, or -1 with `getError` naming both.
  int checkFiles(const std::string &log_file);

  /// After the game manager has started: a recording writes its header; a replay checks
  /// that the configuration in force is the recorded one. Returns 0, or -1 with `getError`.
  int begin();
  /// After the last game loop: a recording writes its last line and closes the file; a
  /// replay checks that it ended at the recorded step with the recorded hashes. Also
  /// reports snapshots that could not be written. Returns 0, or -1 with `getError`.
  int end();

  bool isRecording() const { return recording; }
  bool isPlaying() const { return playing; }
  /// The step under way, counted across every game loop of the run.
  int getStep() const { return step; }
  /// "steps N hash H": the steps run and the world hash at the last one, 16 hex digits.
  /// A replay that departed from its recording on the way adds where:
  /// "steps N hash H departed at step S", even when it ended on the recorded hash.
  std::string summary() const;
  /// Playing: the first step whose world hash differed from the recorded one, or -1.
  int getDepartureStep() const;
  /// The last error: "FILE:LINE: what is wrong" for a bad file.
  const std::string &getError() const { return error; }
  /// Back to doing nothing, the step count at 0 (for tests that run several times).
  void reset();

  // The engine's side, called by the managers every step.

  /// Recording: one event of this step, in the order delivered.
  void noteEvent(const StepEvent &event);
  /// Recording: the keys held (in polling order), the buttons held (LEFT, RIGHT, MIDDLE)
  /// and the pointer, as polled this step.
  void noteHeld(const bool (&keys)[KEY_LIMIT], const bool (&buttons)[3], Vector pointer);
  /// Playing: this step's events, held keys, buttons and pointer.
  void replayedInput(const StepEvent *&events, int &count, const bool *&keys, const bool *&buttons,
                     Vector &pointer);
  /// Recording: the path search steps that ran in this step.
  void notePathSteps(int steps);
  /// Playing: the path search steps to run in this step.
  int pathSteps() const;
  /// The end of a step, after the world was drawn: snapshots, hashes, the step count.
  /// A replay that has reached its last recorded step sets game over.
  void endStep();
  /// The world hash that recordings write and replays compare (`worldHash`, which the world
  /// layer provides): set by the engine's wiring (backends/EngineWiring.cpp). Without
  /// one, every step hashes as 0.
  static void setWorldHash(std::uint64_t (*p_hash)());

 private:
  Replay();
  void fail(const std::string &message);
  static std::uint64_t currentWorldHash();

  bool recording = false;
  bool playing = false;
  bool fast = false;
  int step = 0;
  std::uint64_t last_hash = 0;
  std::string path;
  std::string error;
  struct State;
  std::unique_ptr<State> state;
};

/// A 64-bit hash of the world (provided by the world layer, world/WorldHash.cpp): every object's
/// type, id, position, velocity, altitude, solidness and animation frame in id order, and the value
/// of every view object (a game's points and health).
std::uint64_t worldHash();

/// The 16 lower-case hexadecimal digits of a hash.
std::string hashText(std::uint64_t hash);

}  // namespace kx
