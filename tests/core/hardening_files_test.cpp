// Files that are not files: FIFOs, devices, directories and endless lines in place of
// sprites, sounds, music and the configuration. Each load ends at once with its
// failure message; nothing blocks and nothing grows without bound. And a configuration
// of many entries is split once.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/Config.h"
#include "core/LogManager.h"
#include "graphics/ResourceManager.h"
#include "support/engine_fixture.h"

using kxtest::countContaining;
using kxtest::countMessages;

namespace {

const std::string LONG_LINE(200 * 1024, '1');  // longer than any line a reader accepts

// Makes one kind of non-file (or file) at `path`.
struct Kind {
  const char *name;
  const char *file;  // a name for files of this kind
  std::function<bool(const std::string &path)> make;
};

const Kind KINDS[] = {
    {"fifo", "fifo", [](const std::string &p) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"symlink to /dev/zero", "zero",
     [](const std::string &p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"directory", "dir", [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0; }},
};

class FilesTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(startEngine("headless:true,networking:false,"), 0);
    kx::LogManager::getInstance().setLogLevel(0);
  }
};

// Sprites: the path of a file that cannot be opened, or the NOT loaded path.
TEST_F(FilesTest, SpritesThatAreNotFilesAreNotLoaded) {
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  for (const Kind &kind : KINDS) {
    SCOPED_TRACE(kind.name);
    const std::string path = temp.path() + "/" + std::string("sprite-") + kind.file;
    ASSERT_TRUE(kind.make(path));
    EXPECT_EQ(rm.loadSprite(path, "bad"), -1);
    const auto m = messages();
    EXPECT_EQ(countMessages(m, "RM::loadSprite(): Error! '" + path + "' is not a regular file."),
              1);
    EXPECT_EQ(countMessages(m, "RM::loadSprite(): Error! Cannot open file '" + path + "'."), 1);
  }
  EXPECT_EQ(countMessages(messages(), "RM::loadSprite(): Sprite 'bad' not loaded."), 3);
  EXPECT_EQ(rm.getSprite("bad"), nullptr);
}

struct LongLineCase {
  const char *name;
  std::string contents;
};

TEST_F(FilesTest, SpriteLinesHaveALengthCap) {
  const LongLineCase cases[] = {
      {"first line", LONG_LINE + "\n3\n1\n1\ngreen\nabc\n"},
      {"no line end at all", LONG_LINE + LONG_LINE},
      {"robust header", "<HEADER>\n" + LONG_LINE + "\n</HEADER>\n"},
      {"simple frame row", "1\n3\n1\n1\ngreen\n" + LONG_LINE + "\n"},
  };
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  int n = 0;
  for (const LongLineCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string label = "long" + std::to_string(n++);
    const std::string path = temp.write(label + ".txt", c.contents);
    EXPECT_EQ(rm.loadSprite(path, label), -1);
    EXPECT_EQ(countMessages(messages(), "RM::loadSprite(): Sprite '" + label + "' NOT loaded."), 1);
  }
  EXPECT_GE(countMessages(messages(), "getLine(): Error! Line longer than 65536 characters."), 4);
  // A symbolic link to a good sprite file is a regular file.
  const std::string good = temp.write("good.txt", "1\n3\n1\n1\ngreen\nabc\n");
  ASSERT_EQ(symlink(good.c_str(), (temp.path() + "/link.txt").c_str()), 0);
  EXPECT_EQ(rm.loadSprite(temp.path() + "/link.txt", "linked"), 0);
}

// Sounds and music: the load fails with its message, at once.
TEST_F(FilesTest, SoundsAndMusicThatAreNotFilesAreNotLoaded) {
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  for (const Kind &kind : KINDS) {
    SCOPED_TRACE(kind.name);
    const std::string path = temp.path() + "/fire-" + std::string(kind.file) + ".wav";
    ASSERT_TRUE(kind.make(path));
    EXPECT_EQ(rm.loadSound(path, "fire"), -1);
    EXPECT_EQ(rm.loadMusic(path, "tune"), -1);
    const auto m = messages();
    EXPECT_EQ(
        countMessages(m, "RM::loadSound(): Error! Cannot load sound from file '" + path + "'."), 1);
    EXPECT_EQ(
        countMessages(m, "RM::loadmusic(): Error! Cannot load music from file '" + path + "'."), 1);
  }
  EXPECT_EQ(rm.getSound("fire"), nullptr);
  EXPECT_EQ(rm.getMusic("tune"), nullptr);
}

// The configuration: a non-file is a file that cannot be opened; an overlong line is
// left out with a warning and the other lines apply.
class ConfigFilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("KESTRIX_CONFIG");
    kx::Config::getInstance().reset();
    kx::LogManager::getInstance().setLogLevel(0);
  }
  kxtest::TempDirectory temp;
};

TEST_F(ConfigFilesTest, NonFilesAreConfigurationsThatCannotBeOpened) {
  kx::LogManager::getInstance().setLogLevel(1);
  for (const Kind &kind : KINDS) {
    SCOPED_TRACE(kind.name);
    const std::string path = temp.path() + "/config-" + std::string(kind.file);
    ASSERT_TRUE(kind.make(path));
    setenv("KESTRIX_CONFIG", path.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kx::Config::getInstance().readConfig(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("Config::readConfig(): Cannot open Kestrix configuration file '" + path + "'."),
        std::string::npos)
        << err;
  }
}

TEST_F(ConfigFilesTest, AnOverlongLineIsLeftOut) {
  const std::string path =
      temp.write("kx-config.txt", "frame_time:16,\n" + LONG_LINE + "\nwindow_title:Ok,\n");
  setenv("KESTRIX_CONFIG", path.c_str(), 1);
  testing::internal::CaptureStderr();
  kx::Config::getInstance().loadConfig("");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(
      err.find("Config::readConfig(): Warning! Line 2 is longer than 65536 characters; ignored."),
      std::string::npos)
      << err;
  EXPECT_EQ(kx::Config::getInstance().getFrameTime(), 16);
  EXPECT_EQ(kx::Config::getInstance().getWindowTitle(), "Ok");
}

// Splitting once reads every key as match() does: first entry wins, empty values and
// keyless items as match() treats them.
struct SplitCase {
  const char *name;
  std::string text;
  int frame_time;
  const char *title;
};

TEST_F(ConfigFilesTest, LoadingReadsEveryKeyAsMatchDoes) {
  std::string many;
  for (int i = 0; i < 300000; i++) many += "unused_key_" + std::to_string(i) + ":v,";
  const SplitCase cases[] = {
      {"plain", "frame_time:16,window_title:A B,", 16, "AB"},
      {"first wins", "frame_time:16,frame_time:20,window_title:A,window_title:B,", 16, "A"},
      {"empty value keeps the default", "frame_time:,window_title::,", 33, "Kestrix"},
      {"keyless item ends the list", "frame_time:16,:::,window_title:A,", 16, "Kestrix"},
      {"runs of separators", ",,frame_time::16,,,window_title:A:B,,", 16, "A"},
      {"300000 other entries first", many + "frame_time:17,window_title:Far,", 17, "Far"},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.name);
    kx::Config &config = kx::Config::getInstance();
    config.reset();
    config.loadConfig(c.text);
    EXPECT_EQ(config.getFrameTime(), c.frame_time);
    EXPECT_EQ(config.getWindowTitle(), c.title);
    if (c.text.size() < 1000) {
      EXPECT_EQ(config.getWindowTitle(), kx::match(c.text, "window_title").empty()
                                             ? "Kestrix"
                                             : kx::match(c.text, "window_title"));
    }
  }
}

TEST_F(ConfigFilesTest, AVerboseLogStillShowsEveryMatch) {
  // At level 25 each key is looked up through match(), with its lines.
  kx::LogManager::getInstance().setLogLevel(25);
  testing::internal::CaptureStderr();
  kx::Config::getInstance().loadConfig("frame_time:16,");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("match(\"frame_time:16,\", \"grid_height\")"), std::string::npos) << err;
  EXPECT_EQ(kx::Config::getInstance().getFrameTime(), 16);
}

}  // namespace
