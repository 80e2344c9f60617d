// The real skyraid program: start-up banner and a start-up that fails for want of a log
// file (status 1, and the reasons on the standard error stream).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Each file the log could take is refused (HOME unset and no temporary folder, so the
// state folder's and the temporary one fail too): status 1, and each reason said.
TEST(Program, UnopenableLogEndsStartUpWithStatusOneAndSaysWhy) {
  kxtest::TempDirectory temp;
  temp.write("kx-config.txt", "headless:true,\n");
  const std::string tmp_log =
      temp.path() + "/missing-tmp/skyraid-" + std::to_string(getuid()) + ".log";
  const struct {
    std::string log;
    std::string reason;
  } cases[] = {
      {temp.path(), "it is a directory"},
      {temp.path() + "/missing/folder/x.log", "No such file or directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.log);
    const int status = runIn(temp.path(), "env -u HOME -u XDG_STATE_HOME TMPDIR='" + temp.path() +
                                              "/missing-tmp' KESTRIX_LOG='" + c.log +
                                              "' timeout 20 " + skyraid + " 2>stderr.txt");
    EXPECT_EQ(status, 1) << "a failed start-up is a failure";
    const std::string err = kxtest::readFile(temp.path() + "/stderr.txt");
    EXPECT_EQ(err.find("See the log"), std::string::npos) << "there is no log to see: " << err;
    EXPECT_NE(err.find("Error starting game manager! No log file could be opened (see above).\n"),
              std::string::npos)
        << err;
    const auto lines = kxtest::logMessages(err);
    EXPECT_EQ(kxtest::countMessages(
                  lines, "LogManager::startup(): Warning! Unable to open file '" + c.log + "'."),
              1);
    EXPECT_EQ(kxtest::countMessages(
                  lines, "LogManager::startup(): Cannot log to '" + c.log + "': " + c.reason + "."),
              1);
    EXPECT_EQ(kxtest::countMessages(lines, "LogManager::startup(): Cannot log to '" + tmp_log +
                                               "': No such file or directory."),
              1);
    EXPECT_EQ(kxtest::countMessages(
                  lines, "LogManager::startup(): Error! The log could not be opened anywhere."),
              1);
    EXPECT_EQ(kxtest::countMessages(lines, "GameManager::startUp(): Error! Starting log manager."),
              1);
    EXPECT_EQ(kxtest::countMessages(lines, "Error starting game manager!"), 1);
  }
}

}  // namespace
