#pragma once
/// \file
/// LogManager: writes the engine's and the game's diagnostic lines to one file.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/Manager.h"

namespace kx {

/// Writes one line per call: the time of day, the step count and the message.
/// Before `startUp` and after `shutDown` lines go to the standard error stream.
/// Levelled messages are written only when their level is at most the log level (0).
class LogManager : public Manager {
 public:
  static LogManager &getInstance();
  ~LogManager() override;
  LogManager(const LogManager &) = delete;
  void operator=(const LogManager &) = delete;

  /// Opens the log file ("KESTRIX_LOG", else the configured name), truncating it.
  /// Returns 0, or -1 after a message on standard error.
  int startUp() override;
  /// Closes the log file; later lines go to standard error. The flush flag, the level
  /// and the line format return to their defaults, so a second `startUp` in the same
  /// process logs like the first. Settings made before `startUp` are kept.
  void shutDown() override;

  /// The log file's path, made absolute: the one opened by `startUp`, or before that the
  /// one it would open ("KESTRIX_LOG", else the configured name). A program that fails
  /// to start prints it, so the player knows where the reason is.
  std::string getLogFileName() const;

  /// Flush after every line when true.
  void setFlush(bool do_flush = true);
  void setLogLevel(int new_log_level) { log_level = new_log_level; }
  int getLogLevel() const { return log_level; }
  void setLogTimeString(bool on) { log_time_string = on; }
  void setLogStepCount(bool on) { log_step_count = on; }

  /// Writes one line, always. Returns the characters of the message, or -1.
  int writeLog(const char *fmt, ...) const __attribute__((format(printf, 2, 3)));
  /// Writes one line when level is at most the log level, else returns 0.
  int writeLog(int level, const char *fmt, ...) const __attribute__((format(printf, 3, 4)));

 private:
  LogManager();
  int writeLine(const char *fmt, va_list args) const;

  bool do_flush;
  int log_level;
  bool log_time_string;
  bool log_step_count;
  FILE *p_f;
  std::string file_name;  // the file opened by startUp
};

/// The local time of day as "HH:MM:SS", or "(time error)". The text lives until the next call.
const char *getTimeString();

}  // namespace kx
