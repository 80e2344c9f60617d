// LogManager: line format, levels, destinations, where a game's log goes and the time of day.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "support/engine_fixture.h"

namespace {

using kxtest::EngineFixture;

// "HH:MM:SS": two digits per field.
bool isTimeOfDay(const std::string &s) {
  // The length is tested first, so the two index accesses after it stay inside the string.
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  // The positions left out, 2 and 5, are the colons. The cast matters because isdigit() is
  // undefined for a negative char. Only the form is checked, not the range of each field.
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// True when some line of the text is a time of day, a blank, then exactly `rest`.
bool hasLine(const std::string &text, const std::string &rest) {
  // The length test comes before both substr() calls, since substr(9) throws on a line shorter
  // than 9. For "   0 loud 7", which has 11 characters, a matching line has 9 + 11 = 20: eight for
  // the time, one blank, then the rest.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.size() == 9 + rest.size() && isTimeOfDay(line.substr(0, 8)) && line[8] == ' ' &&
        line.substr(9) == rest)
      return true;
  return false;
}

TEST_F(EngineFixture, LevelledMessagesAreSilentByDefault) {
  ASSERT_EQ(startEngine(), 0);
  kx::LogManager &log = kx::LogManager::getInstance();
  // Level 5 is above the default level of 0, so nothing is written and the count returned is 0.
  EXPECT_EQ(log.writeLog(5, "quiet %d", 5), 0);
  EXPECT_EQ(log.writeLog("loud %d", 7), 6) << "the message's own characters";
  stopEngine();
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "loud 7"), 1);
  EXPECT_EQ(kxtest::countContaining(lines, "quiet"), 0);
  // Every line: the time of day, a blank, the step count in four columns, a blank.
  EXPECT_TRUE(hasLine(logText(), "   0 loud 7")) << logText();
}

TEST_F(EngineFixture, KestrixLogOverridesTheConfiguredName) {
  // Both names are in play here: the settings ask for configured.log, which must stay without a
  // single line.
  ASSERT_EQ(startEngine("headless:true,logfile:configured.log,"), 0);
  stopEngine();
  EXPECT_NE(logText().find("** Game engine started **"), std::string::npos);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/configured.log"), "");
}

TEST_F(EngineFixture, WideStepCountsArePrintedWhole) {
  // A frame time of 0 leaves nothing to wait for between frames; at the default 33 ms, 10001
  // frames would take over five minutes.
  ASSERT_EQ(startEngine("headless:true,frame_time:0,networking:false,"), 0);
  // Four columns hold counts up to 9999, so this count needs one digit more than the field has.
  runFrames(10001);
  kx::LogManager::getInstance().writeLog("after the loop");
  stopEngine();
  EXPECT_TRUE(hasLine(logText(), "10001 after the loop"))
      << "the field widens and is followed by one blank";
}

TEST(LogManager, WritesToStandardErrorWhenNotStarted) {
  kxtest::TempDirectory temp;
  // The variable is set before anything is logged, yet the first message still goes to standard
  // error: the file is opened by startUp(), not by writeLog().
  setenv("KESTRIX_LOG", (temp.path() + "/a.log").c_str(), 1);
  kx::LogManager &log = kx::LogManager::getInstance();
  testing::internal::CaptureStderr();
  log.writeLog("before start");
  std::string err = testing::internal::GetCapturedStderr();
  char step[16];
  // The managers are singletons, so the step count may be left over from an earlier test; the
  // expected prefix is built from the current count instead of assuming 0. The longest int takes
  // 11 characters, which with the blank and the terminator makes 13 of the 16.
  std::snprintf(step, sizeof(step), "%4d ", kx::GameManager::getInstance().getStepCount());
  // Exactly one line is expected, so the first line end must also be the last character. hasLine()
  // fails on empty output, which keeps back() from being called on an empty string.
  EXPECT_TRUE(hasLine(err, std::string(step) + "before start") && err.back() == '\n' &&
              err.find('\n') == err.size() - 1)
      << err;

  ASSERT_EQ(log.startUp(), 0);
  testing::internal::CaptureStderr();
  // The refused second start must leave the first one working: its warning and the next message
  // are both looked for in the file below.
  EXPECT_EQ(log.startUp(), -1);
  log.writeLog("while started");
  log.shutDown();
  log.writeLog("after stop");
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("after stop"), std::string::npos);
  // Together with the file checks below, this shows that each message goes to one destination, not
  // to both.
  EXPECT_EQ(err.find("while started"), std::string::npos);
  const std::string file = kxtest::readFile(temp.path() + "/a.log");
  EXPECT_NE(file.find("while started"), std::string::npos);
  EXPECT_NE(file.find("LogManager::startup(): Warning! LogManager already started."),
            std::string::npos);
  EXPECT_EQ(file.find("after stop"), std::string::npos);
}

TEST(LogManager, UnopenableFileFailsStartUp) {
  alarm(60);  // a start-up that waits on a FIFO ends the test instead of hanging it
  kxtest::TempDirectory temp;
  // The relative names count on the working directory being temp's folder, because the cases below
  // reach the same FIFOs through temp.path().
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(mkfifo("read-fifo", 0600), 0);
  // A reader on the second FIFO: opening it for writing would then succeed, and write.
  const int reader = open("read-fifo", O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets this open return without a writer, and keeps the read at the end of the test
  // from waiting.
  ASSERT_GE(reader, 0);
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {temp.path(), "it is a directory"},
      {temp.path() + "/missing/dir/x.log", "No such file or directory"},
      {temp.path() + "/fifo", "it is not a regular file"},
      {temp.path() + "/read-fifo", "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},  // a device other than the null device
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    setenv("KESTRIX_LOG", c.name.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kx::LogManager::getInstance().startUp(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    // No file is open when a start-up fails, so both messages, the general warning and the line
    // with the reason, are looked for on standard error.
    EXPECT_NE(err.find("LogManager::startup(): Warning! Unable to open file '" + c.name + "'."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("LogManager::startup(): Cannot log to '" + c.name + "': " + c.reason + "."),
              std::string::npos)
        << err;
    // A manager that counted as started would answer the next case with -1 as well, but for the
    // wrong reason.
    EXPECT_FALSE(kx::LogManager::getInstance().isStarted());
  }
  char byte;
  // read() gives 0 when no writer has the FIFO open and -1 when one has but sent nothing; 1 would
  // mean that a byte of the log arrived.
  EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written to the FIFO's reader";
  close(reader);
}

// The null device is the way to keep no log at all: it is taken, and nothing is refused.
TEST(LogManager, NullDeviceTakesTheLog) {
  kxtest::TempDirectory temp;
  setenv("KESTRIX_LOG", "/dev/null", 1);
  testing::internal::CaptureStderr();
  kx::LogManager &log_manager = kx::LogManager::getInstance();
  ASSERT_EQ(log_manager.startUp(), 0);
  // The count returned is that of a written message, although the device drops the text.
  EXPECT_GT(log_manager.writeLog("kept nowhere"), 0);
  EXPECT_EQ(log_manager.getLogFileName(), "/dev/null");
  log_manager.shutDown();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Unable to open file"), std::string::npos) << err;
  EXPECT_EQ(err.find("Cannot log to"), std::string::npos) << err;
}

// Where the log of a game (setGameName) goes, and what is tried when a file is refused.
// Every path of a case is relative to the case's own folder, except those starting with
// '/' and a value starting with '.', which is given to the variable as it is. The working
// directory is the folder's "work".
struct PlaceCase {
  const char *name;
  void (*prepare)(const std::string &base);  // plants files before the start-up
  const char *kestrix_log;                   // null: not set
  const char *home;                          // null: not set
  const char *state_home;                    // XDG_STATE_HOME; null: not set
  const char *tmpdir;                        // null: not set
  const char *refused;  // the first file tried and refused, null when the first one is used
  const char *reason;   // why it was refused
  const char *used;     // where the log goes; null: nowhere, startUp fails
};

void nothing(const std::string &) {}
void fifo(const std::string &base) {
  mkfifo((base + "/fifo").c_str(), 0600);
}
// An empty file is enough: its presence in the working directory is what marks the folder as the
// game's own.
void configHere(const std::string &base) {
  std::FILE *f = std::fopen((base + "/work/kx-config.txt").c_str(), "w");
  if (f) std::fclose(f);
}
void fontHere(const std::string &base) {
  std::FILE *f = std::fopen((base + "/work/kx-font.ttf").c_str(), "w");
  if (f) std::fclose(f);
}
// The configuration is planted too, because without it this folder would not count as the game's
// and its kestrix.log would not be tried.
void fifoInTheGamesFolder(const std::string &base) {
  configHere(base);
  mkfifo((base + "/work/kestrix.log").c_str(), 0600);
}
// mkdir() makes one level at a time, so each parent comes before its child; "home" itself is made
// by the test before this runs.
void fifoInTheStateFolder(const std::string &base) {
  mkdir((base + "/home/.local").c_str(), 0700);
  mkdir((base + "/home/.local/state").c_str(), 0700);
  mkdir((base + "/home/.local/state/game").c_str(), 0700);
  mkfifo((base + "/home/.local/state/game/kestrix.log").c_str(), 0600);
}
// HOME will name this regular file, so making .local below it fails with "Not a directory".
void homeIsAFile(const std::string &base) {
  std::FILE *f = std::fopen((base + "/homefile").c_str(), "w");
  if (f) std::fclose(f);
}
// The setting goes straight into the Config singleton, so this must run after the test's reset()
// and before startUp().
void absoluteName(const std::string &base) {
  kx::Config::getInstance().loadConfig("logfile:" + base + "/elsewhere.log,");
}
void relativeName(const std::string &) {
  kx::Config::getInstance().loadConfig("logfile:custom.log,");
}

// The user's number is part of the name, which keeps the logs of several users apart in one shared
// folder: user 1000 gets tmp/game-1000.log. These two strings must stay defined above the table,
// which stores their c_str() pointers while it is initialised.
const std::string TMP_LOG = "tmp/game-" + std::to_string(getuid()) + ".log";
const std::string STATE_LOG = "home/.local/state/game/kestrix.log";

// In the second row KESTRIX_LOG becomes the case folder's "fifo", which is refused, and the log
// goes to the state folder. The rows show the order of the places: KESTRIX_LOG, the working
// directory if it holds the game's configuration or font, the state folder, then the temporary
// folder. Each row fills in at least one of `refused` and `used`, because the test passes one of
// them to full(), which cannot take null.
const PlaceCase PLACE_CASES[] = {
    {"KESTRIX_LOG is used", nothing, "mine.log", "home", nullptr, "tmp", nullptr, nullptr,
     "mine.log"},
    {"KESTRIX_LOG a FIFO", fifo, "fifo", "home", nullptr, "tmp", "fifo", "it is not a regular file",
     STATE_LOG.c_str()},
    {"kestrix.log a FIFO in the game's folder", fifoInTheGamesFolder, nullptr, "home", nullptr,
     "tmp", "work/kestrix.log", "it is not a regular file", STATE_LOG.c_str()},
    {"the state folder's file a FIFO", fifoInTheStateFolder, nullptr, "home", nullptr, "tmp",
     STATE_LOG.c_str(), "it is not a regular file", TMP_LOG.c_str()},
    {"KESTRIX_LOG relative, in a missing folder", nothing, "./missing/k.log", "home", nullptr,
     "tmp", "work/missing/k.log", "No such file or directory", STATE_LOG.c_str()},
    {"KESTRIX_LOG in a missing folder", nothing, "/nonexistent/dir/k.log", "home", nullptr, "tmp",
     "/nonexistent/dir/k.log", "No such file or directory", STATE_LOG.c_str()},
    {"KESTRIX_LOG a directory, no home", nothing, "work", nullptr, nullptr, "tmp", "work",
     "it is a directory", TMP_LOG.c_str()},
    {"the game's folder: its configuration", configHere, nullptr, "home", nullptr, "tmp", nullptr,
     nullptr, "work/kestrix.log"},
    {"the game's folder: its font", fontHere, nullptr, "home", nullptr, "tmp", nullptr, nullptr,
     "work/kestrix.log"},
    {"another folder: the state folder", nothing, nullptr, "home", nullptr, "tmp", nullptr, nullptr,
     STATE_LOG.c_str()},
    {"another folder: XDG_STATE_HOME", nothing, nullptr, "home", "state", "tmp", nullptr, nullptr,
     "state/game/kestrix.log"},
    {"a relative XDG_STATE_HOME is ignored", nothing, nullptr, "home", "./state", "tmp", nullptr,
     nullptr, STATE_LOG.c_str()},
    {"another folder: the configured name", relativeName, nullptr, "home", nullptr, "tmp", nullptr,
     nullptr, "home/.local/state/game/custom.log"},
    {"an absolute configured name", absoluteName, nullptr, "home", nullptr, "tmp", nullptr, nullptr,
     "elsewhere.log"},
    {"another folder, no home", nothing, nullptr, nullptr, nullptr, "tmp", nullptr, nullptr,
     TMP_LOG.c_str()},
    {"a state folder that cannot be made", homeIsAFile, nullptr, "homefile", nullptr, "tmp",
     "homefile/.local/state/game/kestrix.log", "Not a directory", TMP_LOG.c_str()},
    {"nowhere", nothing, "work", nullptr, nullptr, "/nonexistent-tmp", "work", "it is a directory",
     nullptr},
};

TEST(LogManager, AGamesLogGoesToTheFirstFileThatCanTakeIt) {
  alarm(60);
  kx::LogManager &log = kx::LogManager::getInstance();
  log.setGameName("game");
  for (const PlaceCase &c : PLACE_CASES) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    const std::string base = temp.path();
    // "mine.log" becomes a path in the case's folder, while "./state" and "/nonexistent-tmp" pass
    // through unchanged.
    auto full = [&base](const char *path) {
      if (path[0] == '/' || path[0] == '.') return std::string(path);
      return base + "/" + path;
    };
    // A null value removes the variable instead of skipping it, since the environment still holds
    // what the case before set.
    auto set = [&full](const char *variable, const char *value) {
      if (value)
        setenv(variable, full(value).c_str(), 1);
      else
        unsetenv(variable);
    };
    // The folders come first because the prepare functions plant files inside "work" and "home".
    for (const char *folder : {"work", "home", "tmp", "state"}) mkdir(full(folder).c_str(), 0700);
    // The reset drops a logfile name loaded by an earlier case. It has to precede prepare(), which
    // may load one for this case.
    kx::Config::getInstance().reset();
    c.prepare(base);
    // The working directory decides whether the log stays in the game's folder, and a value such
    // as "./missing/k.log" is resolved against it.
    ASSERT_EQ(chdir(full("work").c_str()), 0);
    set("KESTRIX_LOG", c.kestrix_log);
    set("HOME", c.home);
    set("XDG_STATE_HOME", c.state_home);
    set("TMPDIR", c.tmpdir);

    // Before the start-up the getter names the first candidate, without having tried to open it;
    // the same call further down names the file that took the log.
    EXPECT_EQ(log.getLogFileName(), full(c.refused ? c.refused : c.used))
        << "the first file it tries";
    testing::internal::CaptureStderr();
    const int result = log.startUp();
    const std::vector<std::string> err =
        kxtest::logMessages(testing::internal::GetCapturedStderr());
    const std::string refusal = c.refused ? "LogManager::startup(): Cannot log to '" +
                                                full(c.refused) + "': " + c.reason + "."
                                          : "";
    if (c.refused) {
      EXPECT_EQ(kxtest::countMessages(err, "LogManager::startup(): Warning! Unable to open file '" +
                                               full(c.refused) + "'."),
                1);
      EXPECT_EQ(kxtest::countMessages(err, refusal), 1);
    }
    // Nothing was started, so there is nothing to shut down and the case ends here.
    if (!c.used) {
      EXPECT_EQ(result, -1);
      EXPECT_FALSE(log.isLogFileOpen());
      EXPECT_EQ(kxtest::countMessages(
                    err, "LogManager::startup(): Error! The log could not be opened anywhere."),
                1);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(log.isLogFileOpen());
    // For the FIFO given by KESTRIX_LOG, the name has now changed from the case's "fifo" to the
    // file in the state folder.
    EXPECT_EQ(log.getLogFileName(), full(c.used));
    const std::string instead = "LogManager::startup(): Logging to '" + full(c.used) + "' instead.";
    if (c.refused)
      EXPECT_EQ(kxtest::countMessages(err, instead), 1);
    else
      EXPECT_TRUE(err.empty()) << "nothing to say when the log goes where it should";
    log.writeLog("case %s", c.name);
    // Without the shut-down the next case's startUp() would be refused as a second start.
    log.shutDown();
    const std::vector<std::string> file = kxtest::logMessages(kxtest::readFile(full(c.used)));
    EXPECT_EQ(kxtest::countMessages(file, std::string("case ") + c.name), 1);
    // The log itself says why it is where it is.
    if (c.refused) {
      // The refusal was found before this file was open, so finding it here shows that startUp()
      // also writes it to the file it settles on.
      EXPECT_EQ(kxtest::countMessages(file, refusal), 1);
      EXPECT_EQ(kxtest::countMessages(file, instead), 1);
    }
  }
}

// The file in the temporary folder, which other users can write to: never followed
// through a link, never someone else's, never a FIFO.
struct SharedCase {
  const char *name;
  // `file` is the path the log will be tried at; `mine` is the player's own file, which a planted
  // link may lead to.
  void (*plant)(const std::string &file, const std::string &mine);
  const char *reason;  // null: the log goes there
  bool needs_root;     // planting as another user
};

// This only has to differ from the user running the tests; chown() takes a number that has no
// account behind it.
const uid_t OTHER_USER = 65534;

// The row with nothing planted must stay first: the test recognises it by comparing plant
// functions with entry 0. The lambdas capture nothing, so that they convert to plain function
// pointers, and get their paths as arguments.
const SharedCase SHARED_CASES[] = {
    {"nothing there", [](const std::string &, const std::string &) {}, nullptr, false},
    {"the player's log of an earlier run",
     [](const std::string &file, const std::string &) {
       std::FILE *f = std::fopen(file.c_str(), "w");
       // The old line gives the test something to miss afterwards, as proof that the file was
       // emptied and not appended to.
       if (f) std::fputs("an old log line\n", f);
       if (f) std::fclose(f);
     },
     nullptr, false},
    {"another user's symbolic link to the player's file",
     [](const std::string &file, const std::string &mine) {
       // lchown() changes the owner of the link itself; chown() would follow it and give the
       // player's file away.
       if (symlink(mine.c_str(), file.c_str()) != 0 ||
           lchown(file.c_str(), OTHER_USER, OTHER_USER) != 0)
         std::perror("plant");
     },
     "it is a symbolic link", true},
    {"a symbolic link to a missing file",
     [](const std::string &file, const std::string &mine) {
       // The target does not exist, so an open that followed the link and was allowed to create
       // files would make it. The test looks for that name afterwards.
       if (symlink((mine + ".new").c_str(), file.c_str()) != 0) std::perror("plant");
     },
     "it is a symbolic link", false},
    {"another user's file",
     [](const std::string &file, const std::string &) {
       std::FILE *f = std::fopen(file.c_str(), "w");
       if (f) std::fputs("their words\n", f);
       if (f) std::fclose(f);
       if (chown(file.c_str(), OTHER_USER, OTHER_USER) != 0) std::perror("plant");
     },
     "it belongs to another user", true},
    {"a hard link to the player's file",
     [](const std::string &file, const std::string &mine) {
       // A hard link is a regular file with the player as its owner, so neither type nor owner
       // gives it away; the link count of 2 does.
       if (link(mine.c_str(), file.c_str()) != 0) std::perror("plant");
     },
     "it has other names (hard links)", false},
    {"a FIFO",
     [](const std::string &file, const std::string &) {
       if (mkfifo(file.c_str(), 0666) != 0) std::perror("plant");
     },
     "it is not a regular file", false},
    {"a directory",
     [](const std::string &file, const std::string &) {
       if (mkdir(file.c_str(), 0777) != 0) std::perror("plant");
     },
     "it is a directory", false},
};

TEST(LogManager, TheTemporaryFolderFileIsOnlyEverThePlayersOwn) {
  alarm(60);
  kx::LogManager &log = kx::LogManager::getInstance();
  log.setGameName("game");
  const std::string words = "the player's own words\n";
  for (const SharedCase &c : SHARED_CASES) {
    SCOPED_TRACE(c.name);
    // Giving a file or link to another user takes root, so without it these rows are passed over
    // and the others still run.
    if (c.needs_root && geteuid() != 0) {
      std::printf("skipped without root: %s\n", c.name);
      continue;
    }
    kxtest::TempDirectory temp;
    const std::string mine = temp.write("mine.txt", words);
    mkdir((temp.path() + "/work").c_str(), 0700);
    mkdir((temp.path() + "/tmp").c_str(), 01777);
    const std::string file = temp.path() + "/tmp/game-" + std::to_string(getuid()) + ".log";
    // Planting needs the tmp folder to exist and must be done before startUp() looks at the path.
    c.plant(file, mine);
    ASSERT_EQ(chdir((temp.path() + "/work").c_str()), 0);
    // With no KESTRIX_LOG, no home and an empty working directory, the temporary folder is the one
    // place left, so a refusal there makes startUp() fail instead of moving on.
    unsetenv("KESTRIX_LOG");
    unsetenv("HOME");
    unsetenv("XDG_STATE_HOME");
    setenv("TMPDIR", (temp.path() + "/tmp").c_str(), 1);
    kx::Config::getInstance().reset();

    testing::internal::CaptureStderr();
    const int result = log.startUp();
    const std::vector<std::string> err =
        kxtest::logMessages(testing::internal::GetCapturedStderr());
    if (c.reason) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(kxtest::countMessages(
                    err, "LogManager::startup(): Cannot log to '" + file + "': " + c.reason + "."),
                1)
          << (err.empty() ? "" : err.front());
    } else {
      ASSERT_EQ(result, 0);
      log.writeLog("this run");
      log.shutDown();
      const std::string text = kxtest::readFile(file);
      EXPECT_EQ(kxtest::countMessages(kxtest::logMessages(text), "this run"), 1);
      EXPECT_EQ(text.find("an old log line"), std::string::npos) << "emptied first";
      struct stat info {};
      ASSERT_EQ(stat(file.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, geteuid());
      // Only in this row does the log manager create the file, so only here is the mode its own
      // choice; the earlier run's file was made by fopen() with other permissions.
      if (c.plant == SHARED_CASES[0].plant) {
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new one: only the player reads it";
      }
    }
    EXPECT_EQ(kxtest::readFile(mine), words) << "the player's file is untouched";
    EXPECT_NE(access((mine + ".new").c_str(), F_OK), 0) << "no file made through a link";
    // lstat() looks at the entry itself, so a link is not mistaken for the file behind it. The
    // condition picks out the row with another user's file, whose contents must have survived the
    // refused start-up.
    struct stat planted {};
    if (lstat(file.c_str(), &planted) == 0 && S_ISREG(planted.st_mode) &&
        planted.st_uid == OTHER_USER) {
      EXPECT_EQ(kxtest::readFile(file), "their words\n");
    }
  }
}

TEST(LogManager, TimeStringIsTwoDigitsPerField) {
  EXPECT_TRUE(isTimeOfDay(kx::getTimeString()));
}

}  // namespace
