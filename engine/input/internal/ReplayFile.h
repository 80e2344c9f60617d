#pragma once
/// \file
/// INTERNAL: not installed. The replay file's text form: reading with every check, and
/// the names used in it.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "input/Replay.h"

namespace kx {

/// The format version this engine writes and reads.
const int REPLAY_VERSION = 1;

/// What a replay file may hold, so that its memory follows what it can mean: the window
/// delivers a few events per step, and a run of hours has far fewer steps with input.
const int MAX_EVENTS_PER_STEP = 256;
/// The most steps with anything recorded in them (about nine hours at 33 ms per step
/// with input in every step).
const std::size_t MAX_INPUT_STEPS = std::size_t{1} << 20;
/// The most events in a whole file.
const std::size_t MAX_REPLAY_EVENTS = std::size_t{1} << 21;
/// The longest line of a replay file (every key held is about 700 bytes).
const std::size_t MAX_REPLAY_LINE = 4096;
/// The most game options a file records.
const std::size_t MAX_REPLAY_OPTIONS = 64;

/// What one step of a replay file holds.
struct ReplayStep {
  int step = 0;
  std::uint32_t first_event = 0;  ///< index of its first event in ReplayScript::events
  std::uint32_t event_count = 0;
  bool held_given = false;     ///< the held keys change at this step
  bool buttons_given = false;  ///< the held buttons or the pointer change at this step
  bool hash_given = false;
  bool buttons[3] = {};
  std::bitset<KEY_LIMIT> keys;
  Vector pointer;
  int path_steps = 0;
  std::uint64_t hash = 0;
};

/// A whole replay file.
struct ReplayScript {
  std::string engine;
  int seed = 0;
  /// The settings, by name, with the line each was on.
  std::map<std::string, std::pair<std::string, int>> settings;
  /// The game's own options ("option NAME VALUE..." lines), in their order.
  std::vector<ReplayOption> options;
  /// Only the steps that hold anything, in step order.
  std::deque<ReplayStep> steps;
  /// Every event of the file, step after step.
  std::deque<StepEvent> events;
  int end_steps = 0;
  std::uint64_t end_hash = 0;
  /// The entry of that step, or none.
  const ReplayStep *find(int step) const;
};

/// Reads a replay file's text; `name` starts the messages. Returns 0, or -1 with `error`
/// set to "NAME:LINE: what is wrong".
int parseReplay(std::istream &in, const std::string &name, ReplayScript &script,
                std::string &error);
/// The same from a text in memory.
int parseReplay(const std::string &text, const std::string &name, ReplayScript &script,
                std::string &error);

/// The settings that shape a run, as written to a replay file, in the order written.
std::vector<std::pair<std::string, std::string>> replaySettings();
/// True for the settings a replay restores rather than requires ("key_repeat_delay",
/// "key_repeat_interval"): a file may leave them out (it ran with 0, no repeat).
bool isRestoredSetting(const std::string &name);

/// A value as one word of a replay file: '%', spaces, control characters and bytes from
/// 0x7f up as "%XX" (two upper-case hex digits); the empty value as "%%".
std::string replayWord(const std::string &value);
/// The value a word written by `replayWord` stands for; false for a malformed word.
bool parseReplayWord(const std::string &word, std::string &value);

/// The name of a key in replay files ("A", "SPACE", "LEFT_ARROW", "UNDEFINED_KEY" ...).
const char *replayKeyName(Keyboard::Key key);
/// The name of a mouse button in replay files ("LEFT", "RIGHT", "MIDDLE", "UNDEFINED").
const char *replayButtonName(Mouse::Button button);

}  // namespace kx
