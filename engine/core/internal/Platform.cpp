#include "core/internal/Platform.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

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
#endif

namespace kx {
namespace platform {

std::int64_t monotonicMicroseconds() {
#if defined(__EMSCRIPTEN__)
  return static_cast<std::int64_t>(kx_page_clock() * 1000.0);
#else
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
#endif
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) sleepMicroseconds(milliseconds * 1000);
}

void sleepMicroseconds(int microseconds) {
  if (microseconds <= 0) return;
#if defined(__EMSCRIPTEN__)
  // The page runs between the engine's frames: the sleep gives the browser its turn
  // (events, painting, sound) and comes back on a timer. The browser's timers count
  // whole milliseconds; the loop carries what a sleep overran into the next frame.
  emscripten_sleep(static_cast<unsigned>((microseconds + 500) / 1000));
  while (kx_page_hidden()) emscripten_sleep(250);
  return;
#endif
  struct timespec request;
  request.tv_sec = microseconds / 1000000;
  request.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000L;
  struct timespec remaining;
  while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}

bool localTimeOfDay(int &hour, int &minute, int &second) {
  time_t now = time(nullptr);
  if (now == static_cast<time_t>(-1)) return false;
  struct tm local;
  if (!localtime_r(&now, &local)) return false;
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
  return true;
}

std::int64_t calendarSeconds() {
  return static_cast<std::int64_t>(time(nullptr));
}

bool workingDirectory(char *buf, std::size_t size) {
  return getcwd(buf, size) != nullptr;
}

const char *environment(const char *name) {
  return std::getenv(name);
}

}  // namespace platform
}  // namespace kx
