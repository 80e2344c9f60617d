// libFuzzer target for the replay file reader. Every input is read as a replay file;
// a file that is refused gets one message naming it and a line of it, a file that is
// taken holds only steps before its end, each with known keys and buttons and finite
// positions.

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
  for (const auto &entry : script.steps) {
    if (entry.first < 0 || entry.first >= script.end_steps) std::abort();
    for (const kx::StepEvent &event : entry.second.events) {
      if (!std::isfinite(event.position.getX()) || !std::isfinite(event.position.getY()))
        std::abort();
      if (event.key < kx::Keyboard::UNDEFINED_KEY || event.key >= kx::KEY_LIMIT) std::abort();
      if (event.button < kx::Mouse::UNDEFINED_MOUSE_BUTTON || event.button > kx::Mouse::MIDDLE)
        std::abort();
    }
    if (entry.second.path_steps < 0) std::abort();
  }
  return 0;
}
