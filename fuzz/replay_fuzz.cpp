// libFuzzer target for the replay file reader. Every input is read as a replay file;
// a file that is refused gets one message naming it and a line of it, a file that is
// taken holds only steps before its end, in order and within the caps, each with known
// keys and buttons and finite positions, and game options within their cap whose values
// are written back as they were read.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/internal/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  kx::ReplayScript script;
  std::string error;
  const int result = kx::parseReplay(text, "fuzz.replay", script, error);
  if (result != 0) {
    // "fuzz.replay:LINE: what"
    if (result != -1 || error.rfind("fuzz.replay:", 0) != 0) std::abort();
    const long line = std::strtol(error.c_str() + 12, nullptr, 10);
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (line < 1 || line > lines) std::abort();
    return 0;
  }
  if (!error.empty() || script.end_steps < 0) std::abort();
  std::size_t events = 0;
  int previous = -1;
  for (const kx::ReplayStep &entry : script.steps) {
    if (entry.step < 0 || entry.step >= script.end_steps || entry.step <= previous) std::abort();
    previous = entry.step;
    if (entry.event_count > static_cast<std::uint32_t>(kx::MAX_EVENTS_PER_STEP)) std::abort();
    if (entry.first_event != events || script.find(entry.step) != &entry) std::abort();
    events += entry.event_count;
    if (entry.path_steps < 0) std::abort();
  }
  if (events != script.events.size() || script.steps.size() > kx::MAX_INPUT_STEPS) std::abort();
  for (const kx::StepEvent &event : script.events) {
    if (!std::isfinite(event.position.getX()) || !std::isfinite(event.position.getY()))
      std::abort();
    // Presses and releases name any key; held lines only the first KEY_LIMIT (a bitset).
    if (event.key < kx::Keyboard::UNDEFINED_KEY || event.key >= kx::Keyboard::KEY_VALUES)
      std::abort();
    if (event.button < kx::Mouse::UNDEFINED_MOUSE_BUTTON || event.button > kx::Mouse::MIDDLE)
      std::abort();
  }
  // The game's options: within their cap, named "--...", each value written back by
  // replayWord reads as itself.
  if (script.options.size() > kx::MAX_REPLAY_OPTIONS) std::abort();
  for (const kx::ReplayOption &option : script.options) {
    if (option.name.rfind("--", 0) != 0) std::abort();
    for (const std::string &value : option.values) {
      std::string back;
      if (!kx::parseReplayWord(kx::replayWord(value), back) || back != value) std::abort();
    }
  }
  return 0;
}
