#include "core/LogManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/internal/DataPath.h"
#include "core/internal/FileCheck.h"
#include "core/internal/Platform.h"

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

// Read from the working directory first, so their presence makes it the game's folder.
const char *const CONFIG_FILE = "kx-config.txt";

// The file named by "KESTRIX_LOG", else the configured one.
std::string chosenLogFile() {
  const char *env = platform::environment("KESTRIX_LOG");
  return env ? std::string(env) : Config::getInstance().getLogfile();
}

std::string absolutePath(const std::string &name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(name, error);
  return error ? name : path.lexically_normal().string();
}

std::string baseName(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return base.empty() ? std::string("kestrix.log") : base;
}

// The folder for temporary files: $TMPDIR when absolute, else /tmp; no trailing slash.
std::string temporaryFolder() {
  const char *tmp = platform::environment("TMPDIR");
  std::string folder = tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Makes the folder and its missing parents, for the player only.
void makeFolders(const std::string &folder) {
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    mkdir(folder.substr(0, at).c_str(), 0700);  // most of them are there already
    if (at == std::string::npos) break;
  }
}

// Opens a file in a folder other users can write to (/tmp) for writing, emptied. Never
// through a symbolic link, and only a new file or the player's own regular file with no
// other name (a hard link planted there): otherwise -1 with `problem` saying why.
int openOwnFile(const std::string &path, std::string &problem) {
  problem.clear();
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem = openProblem(errno, true);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0)
    problem = std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    problem = "it is not a regular file";
  else if (info.st_uid != geteuid())
    problem = "it belongs to another user";
  else if (info.st_nlink != 1)
    problem = "it has other names (hard links)";
  if (problem.empty()) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (ftruncate(fd, 0) != 0) problem = std::strerror(errno);
  }
  if (!problem.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The null device takes a log that nobody wants kept (KESTRIX_LOG=/dev/null): writing to it
// never blocks and keeps nothing, so it is the one file beside regular ones a log may use.
bool isNullDevice(const std::string &path) {
  struct stat info {
  }, null_info{};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
         stat("/dev/null", &null_info) == 0 && S_ISCHR(null_info.st_mode) &&
         info.st_rdev == null_info.st_rdev;
}

// Opens the log's file: the null device as it is, anything else only as a regular file.
int openLogFile(const std::string &path, std::string &problem) {
  if (!isNullDevice(path)) return createRegularFile(path, problem);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) problem = std::strerror(errno);
  return fd;
}

}  // namespace

void LogManager::setGameName(const std::string &name) {
  game_name.clear();
  for (const char c : name) game_name += c == '/' ? '_' : c;  // one folder, one file name
}

std::vector<LogManager::Place> LogManager::places() const {
  std::vector<Place> list;
  const bool fallbacks = platform::logFallbacks() && !game_name.empty();
  if (!fallbacks) {
    list.push_back(Place{chosenLogFile(), false, ""});
    return list;
  }
  const char *env = platform::environment("KESTRIX_LOG");
  const Config &config = Config::getInstance();
  const std::string configured = config.getLogfile();
  const std::string state = stateFolder(game_name);
  const bool absolute = !configured.empty() && configured[0] == '/';
  // Named in full, so that a message about one says which file it is.
  if (env != nullptr) {
    list.push_back(Place{absolutePath(env), false, ""});
  } else if (absolute || (workingDirectoryHoldsData({CONFIG_FILE, config.getFontFile()}) &&
                          access(".", W_OK) == 0)) {
    list.push_back(Place{absolutePath(configured), false, ""});
  }
  // From another folder (the root, a system folder, the player's home), which is not where
  // the game keeps its files, the log goes where a program keeps what it writes for its
  // user: the state folder, also the first file tried after a refusal.
  if (!state.empty()) list.push_back(Place{state + "/" + baseName(configured), false, state});
  list.push_back(Place{
      temporaryFolder() + "/" + game_name + "-" + std::to_string(getuid()) + ".log", true, ""});
  // A file named twice is tried once.
  std::vector<Place> once;
  for (const Place &place : list) {
    bool seen = false;
    for (const Place &kept : once) seen = seen || kept.path == place.path;
    if (!seen) once.push_back(place);
  }
  return once;
}

std::string LogManager::getLogFileName() const {
  return p_f != nullptr ? file_name : absolutePath(places().front().path);
}

int LogManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  const std::vector<Place> list = places();
  std::vector<std::string> refusals;  // said on standard error now, and in the log once open
  FILE *p = nullptr;
  std::string opened;
  for (const Place &place : list) {
    if (!place.folder.empty()) makeFolders(place.folder);
    std::string problem;
    const int fd =
        place.shared ? openOwnFile(place.path, problem) : openLogFile(place.path, problem);
    if (fd >= 0) {
      p = fdopen(fd, "w");
      if (p == nullptr) {
        problem = std::strerror(errno);
        ::close(fd);
      }
    }
    if (p != nullptr) {
      opened = place.path;
      break;
    }
    writeLog("LogManager::startup(): Warning! Unable to open file '%s'.", place.path.c_str());
    writeLog("LogManager::startup(): Cannot log to '%s': %s.", place.path.c_str(), problem.c_str());
    refusals.push_back("LogManager::startup(): Warning! Unable to open file '" + place.path + "'.");
    refusals.push_back("LogManager::startup(): Cannot log to '" + place.path + "': " + problem +
                       ".");
  }
  if (p == nullptr) {
    if (!game_name.empty())
      writeLog("LogManager::startup(): Error! The log could not be opened anywhere.");
    return -1;
  }
  file_name = absolutePath(opened);
  Manager::startUp();
  if (!refusals.empty()) {
    const std::string instead = "LogManager::startup(): Logging to '" + file_name + "' instead.";
    writeLog("%s", instead.c_str());  // still on standard error, below the refusals
    p_f = p;
    for (const std::string &line : refusals) writeLog("%s", line.c_str());
    writeLog("%s", instead.c_str());
  }
  p_f = p;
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
  if (log_time_string) ok = std::fprintf(out, "%s ", getTimeString()) >= 0 && ok;
  if (log_step_count)
    ok = std::fprintf(out, "%4d ", GameManager::getInstance().getStepCount()) >= 0 && ok;
  if (p_f && platform::logToConsole()) {
    va_list console_args;
    va_copy(console_args, args);
    platform::consoleLine(fmt, console_args);
    va_end(console_args);
  }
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
