/*
 * Turns the name of a data file into a path to open, by probing candidates with stat and taking
 * the first that exists. A search that finds nothing hands back the name it was given, so a failed
 * open still reports the name the caller used. The font lookup builds on that search, while the
 * state folder comes from environment variables alone.
 */
#include "core/internal/DataPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kx {

namespace {

bool exists(const std::string &path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// The running program's file, or empty when the system does not say.
std::string programFile() {
  // readlink adds no terminating zero, so the string is built from the returned count n.
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string dataPath(const std::string &path) {
  if (path.empty() || path[0] == '/' || exists(path)) return path;
  const std::string program = programFile();
  const std::size_t slash = program.rfind('/');
  // An empty program name, when the link could not be read, has no slash either and ends here.
  if (slash == std::string::npos) return path;
  const std::string program_name = program.substr(slash + 1);
  // Beside the program, then where an installed game keeps its data.
  std::vector<std::string> places(3, program.substr(0, slash));
  places[1].append("/../share/games/").append(program_name);
  places[2].append("/../share/").append(program_name);
  for (const std::string &place : places) {
    std::string candidate = place;
    candidate.append("/").append(path);
    if (exists(candidate)) return candidate;
  }
  return path;
}

std::string fontPath(const std::string &path) {
  // dataPath returns the name unchanged when it finds nothing, so only a second look tells a hit
  // from a miss.
  std::string found = dataPath(path);
  if (exists(found)) return found;
  return exists(SYSTEM_FONT_FILE) ? std::string(SYSTEM_FONT_FILE) : path;
}

bool workingDirectoryHoldsData(const std::vector<std::string> &data_files) {
  for (const std::string &file : data_files) {
    struct stat info {};
    if (file.empty() || file[0] == '/') continue;
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
  }
  return false;
}

std::string stateFolder(const std::string &game) {
  const char *state = std::getenv("XDG_STATE_HOME");
  // Testing the first character for '/' rejects an empty value as well as a relative one.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/" + game;
  const char *home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/" + game;
  return "";
}

}  // namespace kx
