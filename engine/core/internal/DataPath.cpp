#include "core/internal/DataPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kx {

namespace {

bool exists(const std::string &path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// The running program's file, or empty when the system does not say.
std::string programFile() {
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
  if (slash == std::string::npos) return path;
  const std::string folder = program.substr(0, slash);
  const std::string program_name = program.substr(slash + 1);
  for (const std::string &place :
       {folder, folder + "/../share/games/" + program_name, folder + "/../share/" + program_name}) {
    const std::string candidate = place + "/" + path;
    if (exists(candidate)) return candidate;
  }
  return path;
}

std::string fontPath(const std::string &path) {
  const std::string found = dataPath(path);
  if (exists(found)) return found;
  return exists(SYSTEM_FONT_FILE) ? std::string(SYSTEM_FONT_FILE) : path;
}

}  // namespace kx
