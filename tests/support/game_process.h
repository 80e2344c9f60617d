#pragma once
// The real build/game/skyraid, run in its own directory as a child process.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace kxtest {

/// Starts skyraid in `directory` (its run directory by default) with its log at log_path
/// (none: KESTRIX_LOG is cleared, and the log is kestrix.log in that directory), the
/// configuration file config_path (none: KESTRIX_CONFIG is cleared, and kx-config.txt in
/// that directory is read) and the null audio driver. A process still running when the
/// object goes is killed.
class GameProcess {
 public:
  explicit GameProcess(const std::string &log_path, const std::string &config_path = "",
                       const std::string &directory = KX_GAME_DIR);
  ~GameProcess();
  GameProcess(const GameProcess &) = delete;
  void operator=(const GameProcess &) = delete;

  /// The wait status, or -1 when it is still running after the time given.
  int wait(std::chrono::milliseconds limit);
  /// False when the process could not be made.
  bool started() const { return pid > 0; }

  pid_t pid = -1;
};

}  // namespace kxtest
