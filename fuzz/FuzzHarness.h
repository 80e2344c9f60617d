#pragma once
// What the fuzz targets that run the engine share: one headless engine per process in a
// scratch directory (removed at exit), and each input handed over as a file there or as a
// stream with a leading selector byte.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"

namespace kxfuzz {

namespace detail {
// Never destroyed: they are used by the exit handler, after static destructors may run.
inline std::vector<std::string> &scratchFiles() {
  static auto *p_files = new std::vector<std::string>;
  return *p_files;
}
inline std::string &scratchDir() {
  static auto *p_dir = new std::string;
  return *p_dir;
}
inline void removeScratch() {
  for (const std::string &file : scratchFiles()) std::remove(file.c_str());
  if (!scratchDir().empty()) rmdir(scratchDir().c_str());
}
}  // namespace detail

/// A file in the scratch directory, removed at exit.
inline std::string scratchPath(const std::string &name) {
  const std::string path = detail::scratchDir() + "/" + name;
  for (const std::string &known : detail::scratchFiles())
    if (known == path) return path;
  detail::scratchFiles().push_back(path);
  return path;
}

/// Starts the engine headless (networking off, log thrown away) the first time it is
/// called, after writing `files` (name, contents) into the scratch directory; aborts when
/// it does not start. The working directory stays as it is: libFuzzer reads its corpus
/// paths from it.
inline void startEngine(const char *target,
                        const std::vector<std::pair<std::string, std::string>> &files = {}) {
  if (!detail::scratchDir().empty()) return;
  char name[] = "/tmp/kestrix-fuzz-XXXXXX";
  if (!mkdtemp(name)) {
    std::perror("fuzz directory");
    std::abort();
  }
  detail::scratchDir() = name;
  std::atexit(detail::removeScratch);
  const std::string config = scratchPath("kx-config.txt");
  std::ofstream(config) << "headless:true,networking:false,\n";
  for (const auto &file : files) std::ofstream(scratchPath(file.first)) << file.second;
  setenv("KESTRIX_CONFIG", config.c_str(), 1);
  setenv("KESTRIX_LOG", "/dev/null", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);  // no sound card: mix into nothing
  if (kx::GameManager::getInstance().startUp() != 0) {
    std::fprintf(stderr, "%s: the engine did not start\n", target);
    std::abort();
  }
}

/// Writes the input to the scratch file `name` and returns its path.
inline std::string inputFile(const std::uint8_t *data, std::size_t size, const char *name) {
  const std::string path = scratchPath(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  return path;
}

/// The input after its first byte, as a stream; `selector` gets the first byte. False for
/// an empty input.
inline bool selectorAndStream(const std::uint8_t *data, std::size_t size, std::uint8_t &selector,
                              std::stringstream &stream) {
  if (size == 0) return false;
  selector = data[0];
  stream.str(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
  return true;
}

}  // namespace kxfuzz
