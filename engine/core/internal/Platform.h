#pragma once
/// \file
/// The few operating-system services the engine needs, behind one small POSIX layer.
/// What differs between the desktop and the browser is in internal/PlatformDesktop.cpp
/// and web/PlatformWeb.cpp, of which the build takes one.

#include <cstdarg>
#include <cstdint>
#include <string>

namespace kx {
namespace platform {

/// Microseconds on a monotonic clock: never jumps with the wall clock.
std::int64_t monotonicMicroseconds();

/// Sleeps about the given number of milliseconds (nothing for 0 or less).
void sleepMilliseconds(int milliseconds);
/// Sleeps about the given number of microseconds (nothing for 0 or less).
void sleepMicroseconds(int microseconds);

/// Result code of a timer resolution request the system refuses.
const int TIMERR_NOCANDO = 97;

/// Asks for a timer resolution in milliseconds. The sleeps here already have
/// sub-millisecond resolution, so these always succeed and return 0.
int timeBeginPeriod(unsigned int milliseconds);
int timeEndPeriod(unsigned int milliseconds);

/// Fills in the local time of day. Returns false when the time cannot be read.
bool localTimeOfDay(int &hour, int &minute, int &second);

/// Seconds since the epoch, for seeding.
std::int64_t calendarSeconds();

/// Copies the working directory into buf. Returns false when it does not fit.
bool workingDirectory(char *buf, std::size_t size);

/// The value of an environment variable, or null when it is not set.
const char *environment(const char *name);

/// True where the log may fall back to other places when its file cannot be written (the
/// desktop); false in a page, whose files live in memory, in the folder its data was put in.
bool logFallbacks();
/// True where every line of the log file goes to a console too (the browser's).
bool logToConsole();
/// Writes one line, formatted as by vprintf, to that console.
void consoleLine(const char *fmt, va_list args);

}  // namespace platform
}  // namespace kx
