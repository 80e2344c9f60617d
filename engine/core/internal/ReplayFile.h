#pragma once
/// \file
/// INTERNAL: not installed. The replay file's text form: reading with every check, and
/// the names used in it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Replay.h"

namespace kx {

/// The format version this engine writes and reads.
const int REPLAY_VERSION = 1;

/// What one step of a replay file holds.
struct ReplayStep {
  std::vector<StepEvent> events;
  bool held_given = false;  ///< the held keys change at this step
  bool keys[KEY_LIMIT] = {};
  bool buttons_given = false;  ///< the held buttons or the pointer change at this step
  bool buttons[3] = {};
  Vector pointer;
  int path_steps = 0;
  bool hash_given = false;
  std::uint64_t hash = 0;
};

/// A whole replay file.
struct ReplayScript {
  std::string engine;
  int seed = 0;
  /// The settings, by name, with the line each was on.
  std::map<std::string, std::pair<std::string, int>> settings;
  /// Only the steps that hold anything.
  std::map<int, ReplayStep> steps;
  int end_steps = 0;
  std::uint64_t end_hash = 0;
};

/// Reads a replay file's text; `name` starts the messages. Returns 0, or -1 with `error`
/// set to "NAME:LINE: what is wrong".
int parseReplay(const std::string &text, const std::string &name, ReplayScript &script,
                std::string &error);

/// The settings that shape a run, as written to a replay file, in the order written.
std::vector<std::pair<std::string, std::string>> replaySettings();

/// The name of a key in replay files ("A", "SPACE", "LEFT_ARROW", "UNDEFINED_KEY" ...).
const char *replayKeyName(Keyboard::Key key);
/// The name of a mouse button in replay files ("LEFT", "RIGHT", "MIDDLE", "UNDEFINED").
const char *replayButtonName(Mouse::Button button);

}  // namespace kx
