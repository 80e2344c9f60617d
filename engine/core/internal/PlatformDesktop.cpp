// The desktop's side of the platform (core/internal/Platform.h); the browser's is
// core/web/PlatformWeb.cpp, and engine/CMakeLists.txt picks one of them.
#include <cerrno>
#include <cstdarg>
#include <ctime>

#include "core/internal/Platform.h"

namespace kx {
namespace platform {

std::int64_t monotonicMicroseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void sleepMicroseconds(int microseconds) {
  if (microseconds <= 0) return;
  struct timespec request;
  request.tv_sec = microseconds / 1000000;
  request.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000L;
  struct timespec remaining;
  while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}

bool logFallbacks() {
  return true;
}

bool logToConsole() {
  return false;
}

void consoleLine(const char *, va_list) {}

}  // namespace platform
}  // namespace kx
