// libFuzzer target for kx-config's checker and the engine's configuration reader: any
// text gives a list of problems, each on a line of the text, and is applied as settings,
// without a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ConfigCheck.h"
#include "core/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const auto &problem : kxkit::checkConfigText(text))
    if (problem.line < 1 || problem.line > lines || problem.message.empty()) std::abort();
  // An empty text would read the configuration file instead.
  if (!text.empty()) {
    kx::Config::getInstance().loadConfig(text);
    kx::Config::getInstance().reset();
  }
  return 0;
}
