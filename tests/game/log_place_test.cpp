// The real skyraid, replaying a recorded game headless: where its log goes from each
// working folder, and what it says and does when the file it would log to is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

using kxtest::countMessages;
using kxtest::quote;
using kxtest::readFile;

namespace {

const std::string REPLAY = std::string(KX_TEST_DATA_DIR) + "/replay/skyraid-game.replay";
const std::string PLAYERS_WORDS = "the player's own words\n";

// The replay's last line: what a run that started and played prints.
std::string endLine() {
  const std::string replay = readFile(REPLAY);
  const std::size_t at = replay.rfind("\nend ");
  const std::size_t end = replay.find('\n', at + 1);
  return "steps " + replay.substr(at + 5, end - at - 5) + "\n";
}

// In a case's folder: "work" (the working directory unless the case says another),
// "home", "tmp" (TMPDIR) and the player's file "mine.txt".
struct ProgramCase {
  const char *name;
  void (*prepare)(const std::string &base);
  const char *cwd;          // relative to the case's folder, or absolute
  const char *kestrix_log;  // relative to the case's folder, or absolute; null: not set
  bool home;                // HOME is the case's "home"; false: not set
  const char *state_home;   // XDG_STATE_HOME relative to the case's folder; null: not set
  const char *refused;      // the file said to be refused first, null when none is
  const char *reason;
  const char *used;  // where the log goes, relative or absolute; null: nowhere (exit 1)
};

void nothing(const std::string &) {}
void fontHere(const std::string &base) {
  std::filesystem::copy_file(KX_FONT_FILE, base + "/work/kx-font.ttf");
}
void configHere(const std::string &base) {
  std::FILE *f = std::fopen((base + "/work/kx-config.txt").c_str(), "w");
  if (f) std::fputs("headless:true,\n", f);
  if (f) std::fclose(f);
}
void fifo(const std::string &base) {
  mkfifo((base + "/fifo").c_str(), 0600);
}
void fifoInTheGamesFolder(const std::string &base) {
  configHere(base);
  mkfifo((base + "/work/kestrix.log").c_str(), 0600);
}
// Another user's link, in the temporary folder, to a file of the player's.
void plantedLink(const std::string &base) {
  const std::string link = base + "/tmp/skyraid-" + std::to_string(getuid()) + ".log";
  if (symlink((base + "/mine.txt").c_str(), link.c_str()) != 0) std::perror("symlink");
  if (geteuid() == 0 && lchown(link.c_str(), 65534, 65534) != 0) std::perror("lchown");
}

const std::string STATE_LOG = "home/.local/state/skyraid/kestrix.log";
const std::string TMP_LOG = "tmp/skyraid-" + std::to_string(getuid()) + ".log";

const ProgramCase CASES[] = {
    {"from its own folder (its font there)", fontHere, "work", nullptr, true, nullptr, nullptr,
     nullptr, "work/kestrix.log"},
    {"from a folder with its configuration", configHere, "work", nullptr, true, nullptr, nullptr,
     nullptr, "work/kestrix.log"},
    {"from another folder", nothing, "work", nullptr, true, nullptr, nullptr, nullptr,
     STATE_LOG.c_str()},
    {"from the root folder", nothing, "/", nullptr, true, nullptr, nullptr, nullptr,
     STATE_LOG.c_str()},
    {"from another folder with XDG_STATE_HOME", nothing, "work", nullptr, true, "state", nullptr,
     nullptr, "state/skyraid/kestrix.log"},
    {"from another folder without HOME", nothing, "work", nullptr, false, nullptr, nullptr, nullptr,
     TMP_LOG.c_str()},
    {"kestrix.log a FIFO in its folder", fifoInTheGamesFolder, "work", nullptr, true, nullptr,
     "work/kestrix.log", "it is not a regular file", STATE_LOG.c_str()},
    {"KESTRIX_LOG a FIFO", fifo, "work", "fifo", true, nullptr, "fifo", "it is not a regular file",
     STATE_LOG.c_str()},
    {"KESTRIX_LOG in a missing folder", nothing, "work", "/nonexistent/dir/k.log", true, nullptr,
     "/nonexistent/dir/k.log", "No such file or directory", STATE_LOG.c_str()},
    {"without HOME, a link planted in the temporary folder", plantedLink, "work", nullptr, false,
     nullptr, TMP_LOG.c_str(), "it is a symbolic link", nullptr},
};

TEST(LogPlace, TheGameLogsWhereItShouldAndSaysWhatItRefused) {
  const bool root_log_there = access("/kestrix.log", F_OK) == 0;
  for (const ProgramCase &c : CASES) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    const std::string base = temp.path();
    auto full = [&base](const char *path) {
      return path[0] == '/' ? std::string(path) : base + "/" + path;
    };
    for (const char *folder : {"work", "home", "tmp"}) mkdir(full(folder).c_str(), 0700);
    temp.write("mine.txt", PLAYERS_WORDS);
    c.prepare(base);

    std::string env = "env -u KESTRIX_LOG -u KESTRIX_CONFIG -u XDG_STATE_HOME -u HOME";
    env += " ALSOFT_DRIVERS=null TMPDIR=" + quote(full("tmp"));
    if (c.kestrix_log) env += " KESTRIX_LOG=" + quote(full(c.kestrix_log));
    if (c.home) env += " HOME=" + quote(full("home"));
    if (c.state_home) env += " XDG_STATE_HOME=" + quote(full(c.state_home));
    int status = -1;
    const std::string out = kxtest::run(
        "cd " + quote(full(c.cwd)) + " && " + env + " timeout -k 5 100 " + KX_GAME_DIR +
            "/skyraid --headless --fast --replay " + quote(REPLAY) + " 2>" + quote(full("err.txt")),
        &status);
    const std::vector<std::string> err = kxtest::logMessages(readFile(full("err.txt")));
    std::string err_text;
    for (const std::string &line : err) err_text += line + "\n";

    if (c.refused) {
      EXPECT_EQ(countMessages(err, "LogManager::startup(): Cannot log to '" + full(c.refused) +
                                       "': " + c.reason + "."),
                1)
          << err_text;
    } else {
      EXPECT_EQ(kxtest::countContaining(err, "LogManager::"), 0) << err_text;
    }
    EXPECT_EQ(readFile(full("mine.txt")), PLAYERS_WORDS) << "the player's file is untouched";
    if (!c.used) {
      EXPECT_EQ(status, 1) << out << err_text;
      EXPECT_EQ(countMessages(err,
                              "LogManager::startup(): Error! The log could not be opened "
                              "anywhere."),
                1)
          << err_text;
      EXPECT_EQ(countMessages(err,
                              "Error starting game manager! No log file could be opened "
                              "(see above)."),
                1)
          << err_text;
      continue;
    }
    EXPECT_EQ(status, 0) << out << err_text;
    EXPECT_EQ(out, endLine()) << err_text;
    const std::vector<std::string> log = kxtest::logMessages(readFile(full(c.used)));
    EXPECT_EQ(countMessages(log, "** Game engine started **"), 1) << full(c.used);
    EXPECT_EQ(countMessages(log, "** Game engine stopped **"), 1) << full(c.used);
    if (c.refused) {
      const std::string instead =
          "LogManager::startup(): Logging to '" + full(c.used) + "' instead.";
      EXPECT_EQ(countMessages(err, instead), 1) << err_text;
      EXPECT_EQ(countMessages(log, instead), 1) << "the log says why it is there";
    }
    if (std::string(c.used) != "work/kestrix.log" && c.prepare != fifoInTheGamesFolder) {
      EXPECT_NE(access(full("work/kestrix.log").c_str(), F_OK), 0) << "nothing in the folder";
    }
  }
  if (!root_log_there) {
    EXPECT_NE(access("/kestrix.log", F_OK), 0) << "a game started from / wrote /kestrix.log";
  }
}

}  // namespace
