// Configuration: the key:value matcher and the configuration file.

#include "core/Config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "core/LogManager.h"
#include "support/engine_fixture.h"

namespace {

struct MatchCase {
  const char *text;
  const char *key;
  const char *expected;
};

TEST(Match, FindsTheValueUnderAKey) {
  const MatchCase cases[] = {
      {"a:1,b:2", "b", "2"},
      {"a : 1 , b : 2", "b", "2"},
      {"title:My Game,", "title", "MyGame"},
      {"a:1,a:2", "a", "1"},
      {"a,b:2", "a", ""},
      {"a,b:2", "b", "2"},
      {"x:1:2", "x", "1"},
      {"", "a", ""},
      {"a:1", "missing", ""},
      {"A:1", "a", ""},
      {",,,a:1,,,b:2,,", "b", "2"},
      {"::a::1", "a", "1"},
      {"a:1,:::,b:2", "b", ""},  // an item with no key ends the parsing
      {"\ta:\n1\r", "a", "1"},
  };
  for (const MatchCase &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.key);
    EXPECT_EQ(kx::match(c.text, c.key), c.expected);
  }
}

// One configuration file and what it must give.
struct FileCase {
  const char *name;
  std::string contents;
  std::function<void(const kx::Config &)> check;
  const char *message;  // expected on standard error, or "" for nothing
};

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KESTRIX_CONFIG");
    kx::Config::getInstance().reset();
  }
  void TearDown() override { kx::Config::getInstance().reset(); }
  std::string load(const std::string &contents) {
    temp.write("kx-config.txt", contents);
    testing::internal::CaptureStderr();
    kx::Config::getInstance().loadConfig("");
    return testing::internal::GetCapturedStderr();
  }
  kxtest::TempDirectory temp;
};

TEST_F(ConfigFile, AppliesSettingsAsWritten) {
  using C = const kx::Config &;
  const FileCase cases[] = {
      {"two lines", "frame_time:16,\nwindow_title:Space Game\n",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 16);
         EXPECT_EQ(c.getWindowTitle(), "SpaceGame");
       },
       ""},
      {"missing comma swallows the next key", "frame_time:16\nwindow_title:X\n",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 16);
         EXPECT_EQ(c.getWindowTitle(), "Kestrix");
       },
       ""},
      {"comment line", "#frame_time:16,\nheadless:true,\n",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 33);
         EXPECT_TRUE(c.getHeadless());
       },
       ""},
      {"blank before hash is not a comment", "  #frame_time:16,\n",
       [](C c) { EXPECT_EQ(c.getFrameTime(), 33); }, ""},
      {"CRLF line ends", "frame_time:20,\r\nnetworking:false,\r\n",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 20);
         EXPECT_FALSE(c.getNetworking());
       },
       ""},
      {"colour by name", "window_background_color:yellow,",
       [](C c) { EXPECT_EQ(c.getWindowBackgroundColor(), kx::YELLOW); }, ""},
      {"colour names are case-sensitive", "window_background_color:Yellow,",
       [](C c) { EXPECT_EQ(c.getWindowBackgroundColor(), kx::BLACK); },
       "loadConfig(): Unsupported window color 'Yellow'"},
      {"style none", "window_style:none,", [](C c) { EXPECT_EQ(c.getWindowStyle(), 0); }, ""},
      {"style 7", "window_style:7,", [](C c) { EXPECT_EQ(c.getWindowStyle(), 7); }, ""},
      {"style 0 refused", "window_style:0,", [](C c) { EXPECT_EQ(c.getWindowStyle(), 5); },
       "loadConfig(): Unsupported window style '0'"},
      {"fullscreen", "window_state:fullscreen,", [](C c) { EXPECT_EQ(c.getWindowState(), 1); }, ""},
      {"unknown state", "window_state:maximised,", [](C c) { EXPECT_EQ(c.getWindowState(), 0); },
       "loadConfig(): Unsupported window state 'maximised'"},
      {"booleans are exactly true", "networking:TRUE,show_mouse:true,headless:yes,",
       [](C c) {
         EXPECT_FALSE(c.getNetworking());
         EXPECT_TRUE(c.getShowMouse());
         EXPECT_FALSE(c.getHeadless());
       },
       ""},
      {"numbers read their leading digits", "frame_time:16ms,grid_width:abc,random_seed:-1,",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 16);
         EXPECT_EQ(c.getGridWidth(), 0);
         EXPECT_EQ(c.getRandomSeed(), -1);
       },
       ""},
      {"every other key",
       "font_scale:1.5,window_horizontal_pixels:640,window_vertical_pixels:480,"
       "window_horizontal_chars:40,window_vertical_chars:12,font_file:f.ttf,logfile:l.log,grid_"
       "height:4,",
       [](C c) {
         EXPECT_FLOAT_EQ(c.getFontScale(), 1.5f);
         EXPECT_EQ(c.getWindowHorizontalPixels(), 640);
         EXPECT_EQ(c.getWindowVerticalPixels(), 480);
         EXPECT_EQ(c.getWindowHorizontalChars(), 40);
         EXPECT_EQ(c.getWindowVerticalChars(), 12);
         EXPECT_EQ(c.getFontFile(), "f.ttf");
         EXPECT_EQ(c.getLogfile(), "l.log");
         EXPECT_EQ(c.getGridHeight(), 4);
       },
       ""},
      {"empty value keeps the default", "frame_time:,",
       [](C c) { EXPECT_EQ(c.getFrameTime(), 33); }, ""},
  };
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.name);
    kx::Config::getInstance().reset();
    const std::string err = load(c.contents);
    c.check(kx::Config::getInstance());
    if (*c.message)
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

TEST_F(ConfigFile, BadFilesKeepTheDefaults) {
  std::string binary;
  for (int i = 0; i < 4096; i++) binary += static_cast<char>((i * 37) & 0xff);
  const std::string huge_line(10 * 1024 * 1024, 'x');
  const std::string cases[] = {"",
                               binary,
                               "frame_time 16 window_title Foo",
                               huge_line,
                               huge_line + ":" + huge_line,
                               std::string(100000, ',')};
  for (const std::string &contents : cases) {
    SCOPED_TRACE(contents.size());
    kx::Config::getInstance().reset();
    load(contents);
    const kx::Config &c = kx::Config::getInstance();
    EXPECT_EQ(c.getFrameTime(), 33);
    EXPECT_EQ(c.getWindowTitle(), "Kestrix");
    EXPECT_EQ(c.getWindowHorizontalChars(), 80);
  }
}

TEST_F(ConfigFile, EnvironmentNamesTheFile) {
  temp.write("other.txt", "frame_time:12,");
  setenv("KESTRIX_CONFIG", (temp.path() + "/other.txt").c_str(), 1);
  load("frame_time:99,");
  EXPECT_EQ(kx::Config::getInstance().getFrameTime(), 12);

  // A missing file changes nothing; the message (level 1) names it.
  kx::Config::getInstance().reset();
  setenv("KESTRIX_CONFIG", "no-such-file.txt", 1);
  kx::LogManager::getInstance().setLogLevel(1);
  const std::string err = load("frame_time:99,");
  kx::LogManager::getInstance().setLogLevel(0);
  EXPECT_EQ(kx::Config::getInstance().getFrameTime(), 33);
  EXPECT_NE(
      err.find("Config::readConfig(): Cannot open Kestrix configuration file 'no-such-file.txt'."),
      std::string::npos)
      << err;
  unsetenv("KESTRIX_CONFIG");
}

TEST_F(ConfigFile, TextGivenDirectlyNeedsNoFile) {
  kx::Config::getInstance().loadConfig("grid_width:30,grid_height:10");
  EXPECT_EQ(kx::Config::getInstance().getGridWidth(), 30);
  EXPECT_EQ(kx::Config::getInstance().getGridHeight(), 10);
}

}  // namespace
