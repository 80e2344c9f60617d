#pragma once
/// \file
/// LogManager: writes the engine's and the game's diagnostic lines to one file.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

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

  /// Opens the log file ("KESTRIX_LOG", else the configured name), truncating it. Only a
  /// regular file, or a new one, is opened: a FIFO, a device or a directory is refused at
  /// once, without waiting. Without a game name (`setGameName`) that file is the only one
  /// tried. Returns 0, or -1 after a message on standard error saying why.
  int startUp() override;
  /// Closes the log file; later lines go to standard error. The flush flag, the level
  /// and the line format return to their defaults, so a second `startUp` in the same
  /// process logs like the first. Settings made before `startUp` are kept.
  void shutDown() override;

  /// Names the game the log belongs to (GameOptions gives its own name), which decides
  /// where its log goes and what is tried when that file cannot be used:
  ///
  /// 1. "KESTRIX_LOG" when it is set; else the configured name (`Config::getLogfile`),
  ///    which is kept when absolute, and for a relative name taken in the working
  ///    directory when that is the game's folder (it holds "kx-config.txt" or the
  ///    configured font) and can be written to; otherwise the log goes to the same file
  ///    name in the state folder, $XDG_STATE_HOME/NAME or ~/.local/state/NAME (made
  ///    when missing).
  /// 2. When that file cannot be opened or is not a regular file: the state folder's file,
  ///    then $TMPDIR/NAME-UID.log ($TMPDIR defaults to /tmp; UID is the player's user id).
  ///    That one is opened without following a symbolic link, and used only when it is
  ///    new or the player's own regular file with no other link to it.
  ///
  /// Each file refused is reported on standard error with its reason, then the one used
  /// instead; the log file gets the same lines. When none can be opened, `startUp` fails.
  void setGameName(const std::string &name);

  /// The log file's path, made absolute: the open one, or while none is open the first
  /// one `startUp` would try (see `setGameName`). A program that fails to start prints it,
  /// so the player knows where the reason is; before the start-up it tells which file the
  /// log will take.
  std::string getLogFileName() const;
  /// True while a log file is open (from a successful `startUp` to `shutDown`).
  bool isLogFileOpen() const { return p_f != nullptr; }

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
  // One file startUp may open: `shared` when it lies in a folder other users can write
  // to; `folder`, when not empty, is made first.
  struct Place {
    std::string path;
    bool shared;
    std::string folder;
  };
  std::vector<Place> places() const;

  bool do_flush;
  int log_level;
  bool log_time_string;
  bool log_step_count;
  FILE *p_f;
  std::string file_name;  // the file opened by startUp, absolute
  std::string game_name;  // empty: only the first file is tried, where it is named
};

/// The local time of day as "HH:MM:SS", or "(time error)". The text lives until the next call.
const char *getTimeString();

}  // namespace kx
