// The real skyraid program: start-up banner and a failing start-up (status 1, and the
// log file's path on the standard error stream).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/engine_fixture.h"

namespace {

// Runs a shell command in the directory; returns its exit status.
int runIn(const std::string &dir, const std::string &command) {
  // The directory is quoted so that blanks in its path survive the shell, and && keeps the command
  // from running anywhere else when cd fails.
  const int status = std::system(("cd '" + dir + "' && " + command).c_str());
  // std::system() returns a wait status, not an exit code. A shell that ended on a signal has no
  // exit code and gives -1, which matches no status expected below.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string skyraid = std::string(KX_GAME_DIR) + "/skyraid";

TEST(Program, HeadlessRunWritesTheBanner) {
  kxtest::TempDirectory temp;
  // Both environment variables are removed for the run, so the program falls back on this file and
  // on kestrix.log in its working directory.
  temp.write("kx-config.txt", "headless:true,\n");
  // Headless, nothing ends the game: stop it after a moment.
  const int status = runIn(temp.path(), "env -u KESTRIX_LOG -u KESTRIX_CONFIG timeout -s INT 2 " +
                                            skyraid + " 2>stderr.txt");
  // 124 is what timeout returns when the time ran out; a game that ended by itself would pass on
  // its own status.
  EXPECT_EQ(status, 124) << "still running when stopped";
  const auto lines = kxtest::logMessages(kxtest::readFile(temp.path() + "/kestrix.log"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "****************************************************");
  EXPECT_EQ(lines[1], "** Kestrix version 4.21 **");
  EXPECT_EQ(lines[2], "** Game engine started **");
  EXPECT_EQ(lines[3], "****************************************************");
}

TEST(Program, UnopenableLogEndsStartUpWithStatusOneAndNamesTheLog) {
  kxtest::TempDirectory temp;
  temp.write("kx-config.txt", "headless:true,\n");
  // A directory and a file in a missing folder both fail to open.
  for (const std::string &log : {temp.path(), temp.path() + "/missing/folder/x.log"}) {
    SCOPED_TRACE(log);
    const int status =
        runIn(temp.path(), "KESTRIX_LOG='" + log + "' timeout 20 " + skyraid + " 2>stderr.txt");
    EXPECT_EQ(status, 1) << "a failed start-up is a failure";
    const std::string err = kxtest::readFile(temp.path() + "/stderr.txt");
    EXPECT_NE(err.find("Error starting game manager! See the log: " + log + "\n"),
              std::string::npos)
        << err;
    // With no log file to write to, the log messages share standard error with the program's own
    // line. Each must appear exactly once, from the log manager's warning up to the program's
    // final error.
    const auto lines = kxtest::logMessages(err);
    EXPECT_EQ(kxtest::countMessages(
                  lines, "LogManager::startup(): Warning! Unable to open file '" + log + "'."),
              1);
    EXPECT_EQ(kxtest::countMessages(lines, "GameManager::startUp(): Error! Starting log manager."),
              1);
    EXPECT_EQ(kxtest::countMessages(lines, "Error starting game manager!"), 1);
  }
}

}  // namespace
