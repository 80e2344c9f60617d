// The browser's side of the platform (core/internal/Platform.h); the desktop's is
// core/internal/PlatformDesktop.cpp, and engine/CMakeLists.txt picks one of them.
#include <emscripten.h>
#include <emscripten/console.h>

#include <cstdarg>
#include <cstdio>

#include "core/internal/Platform.h"

// In a page, the engine's clock leaves out the time the page was hidden, and a sleep
// does not end while it is: a hidden tab neither runs the game nor owes it frames when
// it shows again. (Browsers slow a hidden page's timers to about one a second.) The
// page's script (web/kestrix.js) keeps that clock; elsewhere (node) it is the plain one.
// NOLINTBEGIN
// clang-format off
EM_JS(double, kx_page_clock, (), {
  return globalThis.kxPageClock ? globalThis.kxPageClock.now() : performance.now();
});
EM_JS(int, kx_page_hidden, (), {
  return globalThis.kxPageClock && globalThis.kxPageClock.hidden() ? 1 : 0;
});
// clang-format on
// NOLINTEND

namespace kx {
namespace platform {

std::int64_t monotonicMicroseconds() {
  return static_cast<std::int64_t>(kx_page_clock() * 1000.0);
}

void sleepMicroseconds(int microseconds) {
  if (microseconds <= 0) return;
  // The page runs between the engine's frames: the sleep gives the browser its turn
  // (events, painting, sound) and comes back on a timer. The browser's timers count
  // whole milliseconds; the loop carries what a sleep overran into the next frame.
  emscripten_sleep(static_cast<unsigned>((microseconds + 500) / 1000));
  while (kx_page_hidden()) emscripten_sleep(250);
}

// A page's files live in memory, in the folder its data was put in.
bool logFallbacks() {
  return false;
}

// In a page the log file lives in memory: every line goes to the browser's console too.
bool logToConsole() {
  return true;
}

void consoleLine(const char *fmt, va_list args) {
  char console_line[1024];
  std::vsnprintf(console_line, sizeof console_line, fmt, args);
  emscripten_console_log(console_line);
}

}  // namespace platform
}  // namespace kx
