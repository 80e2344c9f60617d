/*
 * Formats printf-style messages into single lines, each led by the time of day and the step count
 * when those flags are on. Both `writeLog` overloads pass through `writeLine`, which picks the
 * destination by whether `p_f` is open. `startUp` opens the file and `shutDown` closes it, so
 * logging works before, between and after those calls.
 */
#include "core/LogManager.h"

#include <cstdarg>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/internal/Platform.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/console.h>
#endif

namespace kx {

LogManager::LogManager()
    : do_flush(false), log_level(0), log_time_string(true), log_step_count(true), p_f(nullptr) {
  setType("LogManager");
}

LogManager::~LogManager() {
  if (p_f) std::fclose(p_f);
}

LogManager &LogManager::getInstance() {
  static LogManager log_manager;
  return log_manager;
}

namespace {

// The file named by "KESTRIX_LOG", else the configured one, made absolute.
std::string chosenLogFile() {
  const char *env = platform::environment("KESTRIX_LOG");
  return env ? std::string(env) : Config::getInstance().getLogfile();
}

std::string absolutePath(const std::string &name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(name, error);
  return error ? name : path.string();
}

}  // namespace

// `shutDown` leaves `file_name` alone, so after a stop this still names the file last opened.
std::string LogManager::getLogFileName() const {
  return absolutePath(file_name.empty() ? chosenLogFile() : file_name);
}

int LogManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  const std::string name = chosenLogFile();
  FILE *p = std::fopen(name.c_str(), "w");
  if (!p) {
    // `p_f` is still null here, so this warning reaches standard error.
    writeLog("LogManager::startup(): Warning! Unable to open file '%s'.", name.c_str());
    return -1;
  }
  p_f = p;
  // Made absolute now, so a later change of working directory does not alter the reported path.
  file_name = absolutePath(name);
  Manager::startUp();
  writeLog(5, "LogManager::startUp(): successfully started.");
  return 0;
}

void LogManager::shutDown() {
  Manager::shutDown();
  // Must come before the close, or the line would go to standard error instead of the log.
  writeLog(5, "LogManager::shutDown(): successfully stopped.");
  if (p_f) {
    std::fclose(p_f);
    p_f = nullptr;
  }
  do_flush = false;
  log_level = 0;
  log_time_string = true;
  log_step_count = true;
}

void LogManager::setFlush(bool new_do_flush) {
  do_flush = new_do_flush;
  if (do_flush && p_f) std::fflush(p_f);
}

int LogManager::writeLine(const char *fmt, va_list args) const {
  FILE *out = p_f ? p_f : stderr;
  bool ok = true;
  // The write stands left of `&& ok`, so a failed part does not stop the later ones from being
  // tried.
  if (log_time_string) ok = std::fprintf(out, "%s ", getTimeString()) >= 0 && ok;
  if (log_step_count)
    ok = std::fprintf(out, "%4d ", GameManager::getInstance().getStepCount()) >= 0 && ok;
#if defined(__EMSCRIPTEN__)
  // In a page the log file lives in memory: every line goes to the browser's console too.
  if (p_f) {
    va_list console_args;
    // `vfprintf` below consumes `args`, so the console formatting needs its own copy. It is cut at
    // 1023 characters; the file's line is not.
    va_copy(console_args, args);
    char console_line[1024];
    std::vsnprintf(console_line, sizeof console_line, fmt, console_args);
    va_end(console_args);
    emscripten_console_log(console_line);
  }
#endif
  const int written = std::vfprintf(out, fmt, args);
  ok = written >= 0 && ok;
  ok = std::fputc('\n', out) != EOF && ok;
  if (do_flush) std::fflush(out);
  return ok ? written : -1;
}

int LogManager::writeLog(const char *fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  const int result = writeLine(fmt, args);
  va_end(args);
  return result;
}

int LogManager::writeLog(int level, const char *fmt, ...) const {
  // With the default level 0, a level 1 message returns here before any formatting.
  if (level > log_level) return 0;
  va_list args;
  va_start(args, fmt);
  const int result = writeLine(fmt, args);
  va_end(args);
  return result;
}

const char *getTimeString() {
  static char time_str[32];
  int hour, minute, second;
  if (!platform::localTimeOfDay(hour, minute, second)) return "(time error)";
  std::snprintf(time_str, sizeof(time_str), "%02d:%02d:%02d", hour, minute, second);
  return time_str;
}

}  // namespace kx
