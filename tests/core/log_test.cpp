// LogManager: line format, levels, destinations and the time of day.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "support/engine_fixture.h"

namespace {

using kxtest::EngineFixture;

// "HH:MM:SS": two digits per field.
bool isTimeOfDay(const std::string &s) {
  // The size is tested first, so the fixed indexes below stay inside the string. Only the shape
  // counts, not the range: "99:99:99" passes.
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// True when some line of the text is a time of day, a blank, then exactly `rest`.
bool hasLine(const std::string &text, const std::string &rest) {
  // The 9 below is eight characters of time plus one blank. The exact size is compared before
  // substr() runs, so a shorter line, even an empty one, is passed over without an out-of-range
  // position.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.size() == 9 + rest.size() && isTimeOfDay(line.substr(0, 8)) && line[8] == ' ' &&
        line.substr(9) == rest)
      return true;
  return false;
}

// A message with level 5 returns 0 and leaves no trace under the default settings, while one
// without a level is written. The 6 is the length of "loud 7" after formatting; the time and step
// prefix is not counted.
TEST_F(EngineFixture, LevelledMessagesAreSilentByDefault) {
  ASSERT_EQ(startEngine(), 0);
  kx::LogManager &log = kx::LogManager::getInstance();
  EXPECT_EQ(log.writeLog(5, "quiet %d", 5), 0);
  EXPECT_EQ(log.writeLog("loud %d", 7), 6) << "the message's own characters";
  stopEngine();
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "loud 7"), 1);
  EXPECT_EQ(kxtest::countContaining(lines, "quiet"), 0);
  // Every line: the time of day, a blank, the step count in four columns, a blank.
  EXPECT_TRUE(hasLine(logText(), "   0 loud 7")) << logText();
}

// The text is found through the fixture's own log while the configured name reads back empty, so
// the environment's name replaces the configured one instead of adding a second destination.
TEST_F(EngineFixture, KestrixLogOverridesTheConfiguredName) {
  ASSERT_EQ(startEngine("headless:true,logfile:configured.log,"), 0);
  stopEngine();
  EXPECT_NE(logText().find("** Game engine started **"), std::string::npos);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/configured.log"), "");
}

TEST_F(EngineFixture, WideStepCountsArePrintedWhole) {
  ASSERT_EQ(startEngine("headless:true,frame_time:0,networking:false,"), 0);
  // 10001 has five digits, one more than the four-column field, so a prefix of fixed width would
  // cut it or lose the blank.
  runFrames(10001);
  kx::LogManager::getInstance().writeLog("after the loop");
  stopEngine();
  EXPECT_TRUE(hasLine(logText(), "10001 after the loop"))
      << "the field widens and is followed by one blank";
}

TEST(LogManager, WritesToStandardErrorWhenNotStarted) {
  kxtest::TempDirectory temp;
  // Set before startUp(), which opens the file this names; the same path is read back at the end.
  setenv("KESTRIX_LOG", (temp.path() + "/a.log").c_str(), 1);
  kx::LogManager &log = kx::LogManager::getInstance();
  testing::internal::CaptureStderr();
  log.writeLog("before start");
  std::string err = testing::internal::GetCapturedStderr();
  char step[16];
  // The step count is asked for, not assumed to be 0, because the game manager is shared by every
  // test in the process.
  std::snprintf(step, sizeof(step), "%4d ", kx::GameManager::getInstance().getStepCount());
  // hasLine() runs first, so err is known to hold text before back() is called. The newline
  // conditions then prove that exactly one line was written.
  EXPECT_TRUE(hasLine(err, std::string(step) + "before start") && err.back() == '\n' &&
              err.find('\n') == err.size() - 1)
      << err;

  ASSERT_EQ(log.startUp(), 0);
  testing::internal::CaptureStderr();
  // The second start fails without closing the open log: its own warning and the next message both
  // land in the file, not on standard error.
  EXPECT_EQ(log.startUp(), -1);
  log.writeLog("while started");
  log.shutDown();
  log.writeLog("after stop");
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("after stop"), std::string::npos);
  EXPECT_EQ(err.find("while started"), std::string::npos);
  const std::string file = kxtest::readFile(temp.path() + "/a.log");
  EXPECT_NE(file.find("while started"), std::string::npos);
  EXPECT_NE(file.find("LogManager::startup(): Warning! LogManager already started."),
            std::string::npos);
  EXPECT_EQ(file.find("after stop"), std::string::npos);
}

TEST(LogManager, UnopenableFileFailsStartUp) {
  kxtest::TempDirectory temp;
  // Two ways to fail: the name of an existing directory, and a file inside a directory that does
  // not exist.
  for (const std::string &name : {temp.path(), temp.path() + "/missing/dir/x.log"}) {
    SCOPED_TRACE(name);
    setenv("KESTRIX_LOG", name.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kx::LogManager::getInstance().startUp(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("LogManager::startup(): Warning! Unable to open file '" + name + "'."),
              std::string::npos)
        << err;
    // A failed start must leave the manager stopped. Otherwise the next name in the loop would
    // meet the "already started" refusal instead of a failed open.
    EXPECT_FALSE(kx::LogManager::getInstance().isStarted());
  }
}

// Only the shape can be checked, since the value depends on the clock.
TEST(LogManager, TimeStringIsTwoDigitsPerField) {
  EXPECT_TRUE(isTimeOfDay(kx::getTimeString()));
}

}  // namespace
