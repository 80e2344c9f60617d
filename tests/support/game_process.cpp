/*
 * Starts the game as a child process and looks after it until it has been reaped. wait() polls for
 * its end and resets `pid` once the status is collected, so the destructor kills and reaps only a
 * child that is still outstanding.
 */
#include "support/game_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace kxtest {

GameProcess::GameProcess(const std::string &log_path, const std::string &config_path,
                         const std::string &directory) {
  pid = fork();
  if (pid == 0) {
    // The child leaves with _exit so that the test program's exit handlers and buffered output are
    // not run twice. Status 126 means the directory could not be entered, 127 that the program
    // could not be executed.
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (log_path.empty())
      unsetenv("KESTRIX_LOG");
    else
      setenv("KESTRIX_LOG", log_path.c_str(), 1);
    if (config_path.empty())
      unsetenv("KESTRIX_CONFIG");
    else
      setenv("KESTRIX_CONFIG", config_path.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    execl(KX_GAME_DIR "/skyraid", "skyraid", static_cast<char *>(nullptr));
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

int GameProcess::wait(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace kxtest
