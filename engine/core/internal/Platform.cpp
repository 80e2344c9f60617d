/*
 * Wraps the POSIX and C library calls that need no per-platform variant; the millisecond sleep
 * passes through sleepMicroseconds, which each platform defines for itself.
 */
#include "core/internal/Platform.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace kx {
namespace platform {

void sleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) sleepMicroseconds(milliseconds * 1000);
}

int timeBeginPeriod(unsigned int) {
  return 0;
}

int timeEndPeriod(unsigned int) {
  return 0;
}

bool localTimeOfDay(int &hour, int &minute, int &second) {
  time_t now = time(nullptr);
  if (now == static_cast<time_t>(-1)) return false;
  struct tm local;
  // localtime_r fills this local struct instead of the C library's shared one. The outputs are
  // written after both calls succeed, so on failure the caller's values stay as they were.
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
