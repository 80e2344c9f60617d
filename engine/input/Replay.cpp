/*
 * Writes a run to a text file, one line per event or change under its step number, and plays such
 * a file back. record() or play() picks the mode, addSnapshot() and addOption() add to it, begin()
 * creates the recording or checks the settings, and end() settles the result. In between, the
 * input manager hands input to noteEvent() and noteHeld(), or takes it from replayedInput(), and
 * endStep() writes snapshots, writes or compares hashes and advances the step. These share one
 * step counter, so a step's input and path calls must come before its endStep().
 */
#include "input/Replay.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/internal/FileCheck.h"
#include "core/internal/ReplayLink.h"
#include "graphics/DisplayManager.h"
#include "input/internal/ReplayFile.h"

namespace kx {

namespace {

/// Replay files larger than this are refused: a run of hours stays far below it.
const std::streamoff MAX_REPLAY_BYTES = std::streamoff{64} * 1024 * 1024;
/// A recording writes the world hash every this many steps, for finding where a
/// replay first departs from it.
const int HASH_PERIOD = 30;

// Nine significant digits are enough to read back the identical float, so a replayed position
// equals the recorded one: 0.1f becomes "0.100000001".
std::string formatFloat(float f) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(f));
  return text;
}

}  // namespace

std::string hashText(std::uint64_t hash) {
  // Sixteen digits and the terminating null. Zero padding keeps the width fixed: 255 gives
  // "00000000000000ff".
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

namespace {
// The world's hash, from the world layer (see Replay::setWorldHash).
std::uint64_t (*p_world_hash)() = nullptr;
}  // namespace

void Replay::setWorldHash(std::uint64_t (*p_hash)()) {
  p_world_hash = p_hash;
}

std::uint64_t Replay::currentWorldHash() {
  return p_world_hash ? p_world_hash() : 0;
}

struct Replay::State {
  ReplayScript script;
  // Recording: the file, opened by begin().
  std::unique_ptr<FileDescriptorBuffer> out_file;
  // Without a buffer the stream is in a failed state and drops what is written to it, until
  // begin() attaches the file.
  std::ostream out{nullptr};
  // A multimap, as one step may be written to several files; the step order lets end() find those
  // that the run never reached.
  std::multimap<int, std::string> snapshots;
  // The first snapshot that failed during the run. The run goes on, and end() reports it.
  std::string snapshot_error;
  // A snapshot target that can never be written (a directory, a FIFO), found when it
  // was named: begin() refuses to start the run.
  std::string snapshot_target_error;
  // Set at the first hash that differs and then left alone, so later mismatches cannot hide where
  // the replay departed.
  std::string divergence;
  int departed_at = -1;
  // Recording: the game's own options, for the header.
  std::vector<ReplayOption> options;
  // Recording: what the file says is held now.
  bool keys[KEY_LIMIT] = {};
  bool buttons[3] = {};
  // The pointer as last written on a "buttons" line, not where it is now.
  Vector pointer;
  // Recording: this step's held line, written once the step's events are.
  // Playing: what is held as of this step.
  bool play_keys[KEY_LIMIT] = {};
  bool play_buttons[3] = {};
  Vector play_pointer;
  // Playing: this step's events, side by side.
  std::vector<StepEvent> step_events;
  // Playing: the run came from a link, not a file.
  bool from_link = false;
};

Replay::Replay() : state(std::make_unique<State>()) {}
// Defined here and not in the header because deleting the State needs its complete type.
Replay::~Replay() = default;

Replay &Replay::getInstance() {
  static Replay replay;
  return replay;
}

// A new State drops the script, snapshots, options and held input in one go. The world hash
// function is kept outside it and stays set.
void Replay::reset() {
  recording = playing = fast = false;
  step = 0;
  last_hash = 0;
  path.clear();
  error.clear();
  state = std::make_unique<State>();
}

void Replay::fail(const std::string &message) {
  // The first message wins: end() may find several problems, and the earliest is the one reported.
  if (error.empty()) error = message;
}

// Only checks the name and sets the mode. The file is created by begin(), so a run that fails to
// start before then leaves an existing recording untouched.
int Replay::record(const std::string &file) {
  recording = true;
  playing = false;
  path = file;
  // Refused at once when it cannot be a file (begin() creates it without blocking).
  const std::string problem = notRegularProblem(file);
  if (!problem.empty()) {
    error = file + ": cannot create the replay file: " + problem;
    recording = false;
    return -1;
  }
  return 0;
}

int Replay::play(const std::string &file) {
  playing = true;
  recording = false;
  path = file;
  if (isReplayLink(file)) {
    // A run as a link: read as a file would be, under the link's name.
    path = RUN_LINK_NAME;
    state->from_link = true;
    std::string text;
    if (decodeReplayLink(file, text, error) != 0) return -1;
    if (parseReplay(text, path, state->script, error) != 0) return -1;
  } else {
    std::string problem;
    const int fd = openRegularFile(file, problem);
    if (fd < 0) {
      error = file + ": cannot open the replay file: " + problem;
      return -1;
    }
    FileDescriptorBuffer buffer(fd);
    struct stat info;
    // Checked before parsing, so an oversized file is never read into memory. A file of exactly
    // 67108864 bytes is still accepted.
    if (fstat(fd, &info) != 0 || info.st_size > MAX_REPLAY_BYTES) {
      error = file + ": not a replay file (larger than 64 MB)";
      return -1;
    }
    std::istream in(&buffer);
    if (parseReplay(in, file, state->script, error) != 0) return -1;
  }
  // The recorded seed and key repeat win over the configuration's (the parser has
  // checked that the repeat values are whole numbers, 0 for a file without them).
  Config &config = Config::getInstance();
  // Builds a comma-separated list of name:value pairs, with an override already in force appended
  // after the recorded ones: seed 42 and the override "a:1" give "random_seed:42", then the
  // restored settings, then "a:1". It has to be in place before the game manager starts.
  std::string seed = "random_seed:" + std::to_string(state->script.seed);
  for (const auto &setting : state->script.settings)
    if (isRestoredSetting(setting.first)) seed += "," + setting.first + ":" + setting.second.first;
  config.setOverride(config.getOverride().empty() ? seed : seed + "," + config.getOverride());
  return 0;
}

void Replay::addSnapshot(int at_step, const std::string &file) {
  state->snapshots.emplace(at_step, file);
  // There is no return value here, so a bad target is remembered for begin() to refuse. Only the
  // first one is kept.
  const std::string problem = notRegularProblem(file);
  if (!problem.empty() && state->snapshot_target_error.empty())
    state->snapshot_target_error =
        file + ": cannot write the snapshot of step " + std::to_string(at_step) + ": " + problem;
}

void Replay::addOption(const ReplayOption &option) {
  state->options.push_back(option);
}

const std::vector<ReplayOption> &Replay::getOptions() const {
  return state->script.options;
}

// Compares each file with those before it by identity and not by name, so two spellings of one
// path still clash. Call it once the recording or replay and the snapshots have been named.
int Replay::checkFiles(const std::string &log_file) {
  struct Named {
    std::string what;
    std::string file;
    std::string identity;
  };
  std::vector<Named> files;
  // A run from a link has no file on disk, and its path is just a label, so it is left out.
  if (recording || (playing && !state->from_link))
    files.push_back(Named{recording ? "the recording" : "the replay file", path, ""});
  for (const auto &snapshot : state->snapshots)
    files.push_back(
        Named{"the snapshot of step " + std::to_string(snapshot.first), snapshot.second, ""});
  if (!log_file.empty()) files.push_back(Named{"the log", log_file, ""});
  for (std::size_t i = 0; i < files.size(); i++) {
    files[i].identity = fileIdentity(files[i].file);
    for (std::size_t j = 0; j < i; j++) {
      if (files[j].identity != files[i].identity) continue;
      error = files[j].what + " (" + files[j].file + ") and " + files[i].what + " (" +
              files[i].file + ") are the same file";
      return -1;
    }
  }
  return 0;
}

int Replay::begin() {
  // Checked before the recording is created, and also in a run that neither records nor plays.
  if (!state->snapshot_target_error.empty()) {
    error = state->snapshot_target_error;
    return -1;
  }
  if (recording) {
    std::string problem;
    const int fd = createRegularFile(path, problem);
    if (fd < 0) {
      error = path + ": cannot create the replay file: " + problem;
      recording = false;
      return -1;
    }
    state->out_file = std::make_unique<FileDescriptorBuffer>(fd);
    // Attaching the buffer also clears the stream's failed state, so writes take effect from here
    // on. The State owns the buffer, which must outlive its use by the stream.
    state->out.rdbuf(state->out_file.get());
    char engine[32];
    std::snprintf(engine, sizeof(engine), "%.2f", static_cast<double>(KESTRIX_VERSION));
    state->out << "kestrix-replay " << REPLAY_VERSION << "\nengine " << engine << "\nseed "
               << GameManager::getInstance().getRandomSeed() << "\n";
    for (const auto &setting : replaySettings())
      state->out << "config " << setting.first << " " << setting.second << "\n";
    for (const ReplayOption &option : state->options) {
      state->out << "option " << option.name;
      for (const std::string &value : option.values) state->out << " " << replayWord(value);
      state->out << "\n";
    }
  } else if (playing) {
    // Compares the settings as text, after start-up has applied them. The parser must have filled
    // in each of these names, since at() throws for a missing one. The second half of a recorded
    // pair is its line in the file, used in the message.
    for (const auto &setting : replaySettings()) {
      const auto &recorded = state->script.settings.at(setting.first);
      if (recorded.first != setting.second) {
        error = path + ":" + std::to_string(recorded.second) + ": recorded with " + setting.first +
                " " + recorded.first + "; this run has " + setting.second;
        return -1;
      }
    }
  }
  return 0;
}

void Replay::noteEvent(const StepEvent &event) {
  if (!recording) return;
  std::ostream &out = state->out;
  out << step;
  switch (event.kind) {
    case StepEvent::Kind::CLOSED:
      out << " close\n";
      break;
    case StepEvent::Kind::KEY_PRESSED:
    case StepEvent::Kind::KEY_RELEASED:
      out << (event.kind == StepEvent::Kind::KEY_PRESSED ? " press " : " release ")
          << replayKeyName(event.key);
      if (event.kind == StepEvent::Kind::KEY_PRESSED) {
        // What the press typed, only where it says anything: older files read alike.
        if (event.character != 0) {
          // Room for "U+", up to eight hexadecimal digits and the null. The letter A is written as
          // "U+0041".
          char code[16];
          std::snprintf(code, sizeof(code), "U+%04lX", static_cast<unsigned long>(event.character));
          out << " " << code;
        }
        if (event.shift) out << " shift";
        if (event.control) out << " ctrl";
        if (event.alt) out << " alt";
      }
      out << "\n";
      break;
    case StepEvent::Kind::MOUSE_MOVED:
      out << " move " << formatFloat(event.position.getX()) << " "
          << formatFloat(event.position.getY()) << "\n";
      break;
    case StepEvent::Kind::MOUSE_CLICKED:
      out << " click " << replayButtonName(event.button) << " "
          << formatFloat(event.position.getX()) << " " << formatFloat(event.position.getY())
          << "\n";
      break;
  }
}

// Called with the full state, but writes only what changed. A key held from step 10 through 50
// gives one "held" line at step 10 naming it, and one at step 51 without it.
void Replay::noteHeld(const bool (&keys)[KEY_LIMIT], const bool (&buttons)[3], Vector pointer) {
  if (!recording) return;
  State &s = *state;
  if (!std::equal(keys, keys + KEY_LIMIT, s.keys)) {
    std::copy(keys, keys + KEY_LIMIT, s.keys);
    s.out << step << " held";
    for (int key = 0; key < KEY_LIMIT; key++)
      if (keys[key]) s.out << " " << replayKeyName(static_cast<Keyboard::Key>(key));
    s.out << "\n";
  }
  // The pointer counts only while a button is down, as deliverHeld() ignores it otherwise. Moves
  // with no button down reach the file through noteEvent().
  const bool any = buttons[0] || buttons[1] || buttons[2];
  const bool moved =
      any && (pointer.getX() != s.pointer.getX() || pointer.getY() != s.pointer.getY());
  if (!std::equal(buttons, buttons + 3, s.buttons) || moved) {
    std::copy(buttons, buttons + 3, s.buttons);
    s.pointer = pointer;
    s.out << step << " buttons " << formatFloat(pointer.getX()) << " "
          << formatFloat(pointer.getY());
    // The cast relies on LEFT, RIGHT and MIDDLE having the values 0, 1 and 2, the order in which
    // the buttons are polled.
    for (int b = 0; b < 3; b++)
      if (buttons[b]) s.out << " " << replayButtonName(static_cast<Mouse::Button>(b));
    s.out << "\n";
  }
}

void Replay::replayedInput(const StepEvent *&events, int &count, const bool *&keys,
                           const bool *&buttons, Vector &pointer) {
  // The pointers handed out lead into the State: the events hold until the next call, and nothing
  // survives reset(). A step without an entry yields no events but still reports the keys and
  // buttons held since an earlier one.
  State &s = *state;
  events = nullptr;
  count = 0;
  const ReplayStep *p_entry = s.script.find(step);
  if (p_entry) {
    const ReplayStep &entry = *p_entry;
    // The flag tells a line that names no keys, which releases them all, from a step with no such
    // line, which leaves them as they were.
    if (entry.held_given)
      for (int key = 0; key < KEY_LIMIT; key++)
        s.play_keys[key] = entry.keys.test(static_cast<std::size_t>(key));
    if (entry.buttons_given) {
      std::copy(entry.buttons, entry.buttons + 3, s.play_buttons);
      s.play_pointer = entry.pointer;
    }
    // The script keeps the events of all steps in one sequence, and an entry marks its share:
    // first_event 12 with event_count 3 takes events 12, 13 and 14.
    const auto first = s.script.events.begin() + static_cast<std::ptrdiff_t>(entry.first_event);
    s.step_events.assign(first, first + static_cast<std::ptrdiff_t>(entry.event_count));
    events = s.step_events.data();
    count = static_cast<int>(s.step_events.size());
  }
  keys = s.play_keys;
  buttons = s.play_buttons;
  pointer = s.play_pointer;
}

void Replay::notePathSteps(int steps) {
  // A step with no search is not written, and pathSteps() returns 0 for it when played.
  if (recording && steps > 0) state->out << step << " path " << steps << "\n";
}

int Replay::pathSteps() const {
  const ReplayStep *p_entry = state->script.find(step);
  return p_entry ? p_entry->path_steps : 0;
}

namespace {

// Writes the screen's text to the file; "" or what went wrong.
std::string writeSnapshot(const std::string &file) {
  std::string problem;
  const int fd = createRegularFile(file, problem);
  if (fd < 0) return problem;
  FileDescriptorBuffer buffer(fd);
  std::ostream out(&buffer);
  out << DisplayManager::getInstance().getScreenText();
  out.flush();
  // A write may fail only when buffered text is flushed or the file is closed, so both are checked
  // before calling it written.
  if (!out || !buffer.close()) return "a write failed";
  return "";
}

}  // namespace

// Runs after the step is drawn and while the counter still holds its number, which the snapshots,
// hash lines and messages all use.
void Replay::endStep() {
  State &s = *state;
  const auto range = s.snapshots.equal_range(step);
  for (auto it = range.first; it != range.second; ++it) {
    const std::string problem = writeSnapshot(it->second);
    if (!problem.empty() && s.snapshot_error.empty())
      s.snapshot_error = it->second + ": cannot write the snapshot of step " +
                         std::to_string(step) + ": " + problem;
  }
  // Steps 0, 30, 60 and so on, counted over the whole run.
  if (recording && step % HASH_PERIOD == 0)
    s.out << step << " hash " << hashText(currentWorldHash()) << "\n";
  if (playing) {
    const ReplayStep *p_entry = s.script.find(step);
    // After the first departure no more hashes are compared; the replay still runs to its recorded
    // end.
    if (p_entry && p_entry->hash_given && s.divergence.empty()) {
      const std::uint64_t hash = currentWorldHash();
      if (hash != p_entry->hash) {
        s.departed_at = step;
        s.divergence = path + ": the replay departs from the recording at step " +
                       std::to_string(step) + " (hash " + hashText(hash) + ", recorded " +
                       hashText(p_entry->hash) + ")";
      }
    }
    // The recorded run ended here: so does this one, in whatever loop it is (a splash
    // ended from outside included), and no further loop starts.
    if (step + 1 >= s.script.end_steps) GameManager::getInstance().quit(0);
  }
  // Last, so that the counter now equals the number of steps completed. A recording of 100 steps
  // quits at the end of step 99, and the 100 reached here is what end() compares with end_steps.
  step++;
}

int Replay::end() {
  State &s = *state;
  // Taken first in every mode, because summary() prints it even when the checks below fail.
  last_hash = currentWorldHash();
  int result = 0;
  if (recording) {
    s.out << "end " << step << " hash " << hashText(last_hash) << "\n";
    s.out.flush();
    // The buffer is missing when begin() never created the file, which counts as a failure too.
    if (!s.out || !s.out_file || !s.out_file->close())
      fail(path + ": cannot write the replay file");
    result = error.empty() ? 0 : -1;
  } else if (playing) {
    // A departure noticed on the way is reported in preference to a wrong ending, as it lies
    // closer to the cause.
    if (!s.divergence.empty())
      fail(s.divergence);
    else if (step != s.script.end_steps || last_hash != s.script.end_hash)
      fail(path + ": the replay ended at step " + std::to_string(step) + " with hash " +
           hashText(last_hash) + "; the recording ended at step " +
           std::to_string(s.script.end_steps) + " with hash " + hashText(s.script.end_hash));
    result = error.empty() ? 0 : -1;
  }
  if (!s.snapshot_error.empty()) {
    fail(s.snapshot_error);
    result = -1;
  }
  // Snapshots are taken at the end of their step: those at or past the step count never were.
  const auto missed = s.snapshots.lower_bound(step);
  // Names only the earliest one missed. A run of 100 steps covers 0 to 99, so a snapshot at 99 was
  // due and one at 100 is reported here.
  if (missed != s.snapshots.end()) {
    fail("snapshot at step " + std::to_string(missed->first) +
         " was not taken: the run ended at step " + std::to_string(step) + " (" + missed->second +
         " not written)");
    result = -1;
  }
  return result;
}

// A recording holds a hash every 30 steps, so the real departure may be earlier: a world that goes
// wrong at step 47 and stays wrong is noticed at step 60.
int Replay::getDepartureStep() const {
  return state->departed_at;
}

// Call after end(), which sets the hash; before that it prints as zeros.
std::string Replay::summary() const {
  const std::string line = "steps " + std::to_string(step) + " hash " + hashText(last_hash);
  return state->departed_at < 0 ? line
                                : line + " departed at step " + std::to_string(state->departed_at);
}

}  // namespace kx
