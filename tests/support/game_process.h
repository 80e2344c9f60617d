#pragma once
// The real build/game/skyraid, run in its own directory as a child process.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace kxtest {

/// Starts skyraid in its run directory with its log at log_path, the configuration file
/// config_path (none: the environment's KESTRIX_CONFIG is cleared) and the null audio
/// driver. A process still running when the object goes is killed.
class GameProcess {
 public:
  explicit GameProcess(const std::string &log_path, const std::string &config_path = "");
  ~GameProcess();
  GameProcess(const GameProcess &) = delete;
  void operator=(const GameProcess &) = delete;

  /// The wait status, or -1 when it is still running after the time given.
  int wait(std::chrono::milliseconds limit);

  pid_t pid = -1;
};

}  // namespace kxtest
