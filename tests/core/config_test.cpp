// Configuration: the key:value matcher and the configuration file.

#include "core/Config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "support/engine_fixture.h"

namespace {

// Checks how key:value text is matched and how the settings singleton takes its values from a
// file, from text passed in, or from its defaults. Tables of cases pair an input with the expected
// value or settings, and the loops trace each case so that a failure names its input. The
// singleton, the KESTRIX_CONFIG variable and the log level are shared by the whole process, so the
// tests put them back after changing them. File-based cases go through a fixture that writes a
// temporary file, loads it and hands back what reached standard error.
struct MatchCase {
  const char *text;
  const char *key;
  const char *expected;
};

// Whitespace is dropped even inside a value, repeated separators count as one, and the first of
// two equal keys wins. A missing key and a key without a value both give "", so a caller can't
// tell them apart. In "x:1:2" the second colon ends the value, which leaves "1".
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
  // Runs after the load, on the singleton itself. Its EXPECT failures don't stop the test, so the
  // message is still compared afterwards.
  std::function<void(const kx::Config &)> check;
  const char *message;  // expected on standard error, or "" for nothing
};

// The singleton outlives each test, so the fixture resets it on both sides, while the temporary
// directory is made anew with each fixture object.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the caller's environment would name another file and hide the one
    // that load() writes.
    unsetenv("KESTRIX_CONFIG");
    kx::Config::getInstance().reset();
  }
  // Tests outside this fixture read the defaults without a reset of their own, so nothing loaded
  // here may stay behind.
  void TearDown() override { kx::Config::getInstance().reset(); }
  // Writes the file that is read when KESTRIX_CONFIG is unset. The empty argument sends
  // loadConfig() to a file; non-empty text would be parsed directly. The capture must start before
  // the load and end right after it, so the result holds that load's messages and nothing else.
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
  // Refused values leave the default in place and are named in the message. The number 4294967297
  // is 2^32 + 1: cut down to 32 bits it would become 1, a plausible setting, so expecting the
  // defaults 0 and 16 shows that it is refused and not wrapped.
  const FileCase cases[] = {
      {"two lines", "frame_time:16,\nwindow_title:Space Game\n",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 16);
         EXPECT_EQ(c.getWindowTitle(), "SpaceGame");
       },
       ""},
      {"missing comma swallows the next key", "frame_time:16\nwindow_title:X\n",
       [](C c) {
         // Line ends don't separate items. With whitespace gone the text is
         // "frame_time:16window_title:X", so the value is "16window_title", whose leading digits
         // give 16, and window_title is never seen as a key.
         EXPECT_EQ(c.getFrameTime(), 16);
         EXPECT_EQ(c.getWindowTitle(), "Kestrix");
       },
       ""},
      {"comment line", "#frame_time:16,\nheadless:true,\n",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 33);
         // The default is false, so true proves that the comment ends with its own line and the
         // next line is still read.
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
         // The default is true, so false shows that "TRUE" is taken as a value that switches
         // networking off. It is neither ignored nor reported.
         EXPECT_FALSE(c.getNetworking());
         EXPECT_TRUE(c.getShowMouse());
         EXPECT_FALSE(c.getHeadless());
       },
       ""},
      {"numbers read their leading digits", "frame_time:16ms,grid_width:abc,random_seed:-1,",
       [](C c) {
         EXPECT_EQ(c.getFrameTime(), 16);
         // The default is 20: text without leading digits is stored as 0, with no message and no
         // fallback to the default.
         EXPECT_EQ(c.getGridWidth(), 0);
         EXPECT_EQ(c.getRandomSeed(), -1);
       },
       ""},
      {"every other key",
       "font_scale:1.5,window_horizontal_pixels:640,window_vertical_pixels:480,"
       "window_horizontal_chars:40,window_vertical_chars:12,font_file:f.ttf,logfile:l.log,grid_"
       "height:4,",
       [](C c) {
         // The values in this case differ from the defaults, so a key that went unread would fail
         // its check.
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
      {"network, display and spectating keys",
       "network_max_pending:4096,network_max_message:512,network_connect_timeout:250,"
       "display:terminal,terminal_key_delay:300,terminal_key_repeat:40,spectate_port:7000,"
       "spectate_address:0.0.0.0,spectate_max_viewers:3,spectate_max_pending:2048,",
       [](C c) {
         EXPECT_EQ(c.getNetworkMaxPending(), 4096);
         EXPECT_EQ(c.getNetworkMaxMessage(), 512);
         EXPECT_EQ(c.getNetworkConnectTimeout(), 250);
         EXPECT_TRUE(c.getTerminal());
         EXPECT_EQ(c.getTerminalKeyDelay(), 300);
         EXPECT_EQ(c.getTerminalKeyRepeat(), 40);
         EXPECT_EQ(c.getSpectatePort(), 7000);
         EXPECT_EQ(c.getSpectateAddress(), "0.0.0.0");
         EXPECT_EQ(c.getSpectateMaxViewers(), 3);
         EXPECT_EQ(c.getSpectateMaxPending(), 2048);
       },
       ""},
      {"unknown display", "display:tty,", [](C c) { EXPECT_FALSE(c.getTerminal()); },
       "loadConfig(): Unsupported display 'tty'"},
      {"port out of range", "spectate_port:70000,", [](C c) { EXPECT_EQ(c.getSpectatePort(), 0); },
       "loadConfig(): Unsupported spectate_port '70000'"},
      {"zero where a number above 0 is wanted", "terminal_key_delay:0,",
       [](C c) { EXPECT_EQ(c.getTerminalKeyDelay(), 500); },
       "loadConfig(): Unsupported terminal_key_delay '0'"},
      {"key repeat, 0 allowed", "key_repeat_delay:250,key_repeat_interval:0,",
       [](C c) {
         EXPECT_EQ(c.getKeyRepeatDelay(), 250);
         // Here 0 is also the default, so this line alone can't show that 0 was accepted; the
         // empty standard error expected for the case does.
         EXPECT_EQ(c.getKeyRepeatInterval(), 0);
       },
       ""},
      {"key repeat off by default", "frame_time:16,",
       [](C c) {
         EXPECT_EQ(c.getKeyRepeatDelay(), 0);
         EXPECT_EQ(c.getKeyRepeatInterval(), 0);
       },
       ""},
      {"negative where a number 0 or above is wanted", "key_repeat_delay:-5,",
       [](C c) { EXPECT_EQ(c.getKeyRepeatDelay(), 0); },
       "loadConfig(): Unsupported key_repeat_delay '-5'"},
      {"the first entry wins over a refused one",
       "key_repeat_interval:100,key_repeat_interval:4294967297,",
       [](C c) { EXPECT_EQ(c.getKeyRepeatInterval(), 100); }, ""},
      {"beyond the int range, alone", "key_repeat_interval:4294967297,",
       [](C c) { EXPECT_EQ(c.getKeyRepeatInterval(), 0); },
       "loadConfig(): Unsupported key_repeat_interval '4294967297'"},
      {"beyond the int range where a number above 0 is wanted", "spectate_max_viewers:4294967297,",
       [](C c) { EXPECT_EQ(c.getSpectateMaxViewers(), 16); },
       "loadConfig(): Unsupported spectate_max_viewers '4294967297'"},
  };
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp() runs once for the whole table, so each case has to clear what the one before it
    // loaded. Otherwise a check for a default such as 33 would depend on the order of the cases.
    kx::Config::getInstance().reset();
    const std::string err = load(c.contents);
    c.check(kx::Config::getInstance());
    // An empty message is a strict demand for silence, while a given one need only appear
    // somewhere in the output.
    if (*c.message)
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

TEST_F(ConfigFile, BadFilesKeepTheDefaults) {
  std::string binary;
  // Since 37 is odd, the products modulo 256 pass through all 256 byte values, 16 times each over
  // 4096 bytes. The file therefore holds NUL bytes, line ends, '#', ':' and ',' in a fixed,
  // repeatable order.
  for (int i = 0; i < 4096; i++) binary += static_cast<char>((i * 37) & 0xff);
  // Ten times the 1048576-byte limit, so these files test the size check and not the parser.
  const std::string huge_line(10 * 1024 * 1024, 'x');
  const std::string cases[] = {"",
                               binary,
                               "frame_time 16 window_title Foo",
                               huge_line,
                               huge_line + ":" + huge_line,
                               std::string(100000, ',')};
  for (const std::string &contents : cases) {
    // The contents may be binary or megabytes long, so the trace shows the size, which is
    // different for each case.
    SCOPED_TRACE(contents.size());
    kx::Config::getInstance().reset();
    // The returned messages are dropped on purpose: this test is about the settings and says
    // nothing on what is printed.
    load(contents);
    const kx::Config &c = kx::Config::getInstance();
    EXPECT_EQ(c.getFrameTime(), 33);
    EXPECT_EQ(c.getWindowTitle(), "Kestrix");
    EXPECT_EQ(c.getWindowHorizontalChars(), 80);
  }
}

// Only a regular file of at most MAX_CONFIG_FILE_SIZE bytes is read; the rest keep every
// default, with a message, and neither block nor fill the memory.
TEST_F(ConfigFile, ReadsOnlyRegularFilesOfBoundedSize) {
  const std::string settings = "frame_time:16,\n";
  // Sits at the limit, so that the single '#' added for larger.txt takes it one byte over. The
  // pair pins the boundary: the first must still give 16, the second the default 33.
  const std::string largest = kxtest::paddedWithComments(settings, kx::MAX_CONFIG_FILE_SIZE);
  temp.write("largest.txt", largest);
  temp.write("larger.txt", largest + "#");
  std::filesystem::create_directory(temp.path() + "/directory.txt");
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
  // /dev/zero covers the opposite danger, a source that never ends.
  ASSERT_EQ(mkfifo((temp.path() + "/fifo.txt").c_str(), 0600), 0);
  struct Case {
    const char *file;
    int frame_time;
    const char *message;  // unlevelled, on standard error; "" for none
  };
  const Case cases[] = {
      {"largest.txt", 16, ""},   {"larger.txt", 33, "is larger than 1048576 bytes; ignored."},
      {"directory.txt", 33, ""}, {"fifo.txt", 33, ""},
      {"/dev/zero", 33, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    kx::Config::getInstance().reset();
    // A leading '/' marks a path to use as it stands; other names lie in the temporary directory.
    const std::string path = c.file[0] == '/' ? c.file : temp.path() + "/" + c.file;
    setenv("KESTRIX_CONFIG", path.c_str(), 1);
    testing::internal::CaptureStderr();
    kx::Config::getInstance().loadConfig("");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kx::Config::getInstance().getFrameTime(), c.frame_time);
    if (*c.message)
      EXPECT_NE(err.find("Config::readConfig(): Error! '" + path + "' " + c.message),
                std::string::npos)
          << err;
    else
      EXPECT_EQ(err, "");
  }
  unsetenv("KESTRIX_CONFIG");
}

TEST_F(ConfigFile, EnvironmentNamesTheFile) {
  temp.write("other.txt", "frame_time:12,");
  setenv("KESTRIX_CONFIG", (temp.path() + "/other.txt").c_str(), 1);
  // Writes a competing 99 to the usual file; getting 12 shows that the file named by the
  // environment takes its place.
  load("frame_time:99,");
  EXPECT_EQ(kx::Config::getInstance().getFrameTime(), 12);

  // A missing file changes nothing; the message (level 1) names it.
  kx::Config::getInstance().reset();
  setenv("KESTRIX_CONFIG", "no-such-file.txt", 1);
  // The message about a missing file needs log level 1. The level goes back to 0 before the
  // checks, so it is restored whatever they find.
  kx::LogManager::getInstance().setLogLevel(1);
  const std::string err = load("frame_time:99,");
  kx::LogManager::getInstance().setLogLevel(0);
  // Neither 12 nor 99: a named file that can't be opened doesn't make the reader fall back to the
  // usual one.
  EXPECT_EQ(kx::Config::getInstance().getFrameTime(), 33);
  EXPECT_NE(
      err.find("Config::readConfig(): Cannot open Kestrix configuration file 'no-such-file.txt'."),
      std::string::npos)
      << err;
  unsetenv("KESTRIX_CONFIG");
}

// The defaults, as the key table writes them, read back as the settings they stand for.
TEST(ConfigKeys, DefaultsAreTheDocumentedOnes) {
  // Nothing is loaded or reset here, so this relies on every earlier test having left the
  // singleton at its defaults.
  const kx::Config &c = kx::Config::getInstance();
  EXPECT_EQ(c.getWindowHorizontalPixels(), 1024);
  EXPECT_EQ(c.getWindowVerticalPixels(), 768);
  EXPECT_EQ(c.getWindowHorizontalChars(), 80);
  EXPECT_EQ(c.getWindowVerticalChars(), 24);
  EXPECT_EQ(c.getWindowStyle(), 5);
  EXPECT_EQ(c.getWindowState(), 0);
  EXPECT_EQ(c.getWindowBackgroundColor(), kx::BLACK);
  EXPECT_EQ(c.getFrameTime(), 33);
  EXPECT_FLOAT_EQ(c.getFontScale(), 2.0f);
  EXPECT_EQ(c.getWindowTitle(), "Kestrix");
  EXPECT_FALSE(c.getShowMouse());
  EXPECT_FALSE(c.getHeadless());
  EXPECT_EQ(c.getFontFile(), "kx-font.ttf");
  EXPECT_EQ(c.getLogfile(), "kestrix.log");
  EXPECT_EQ(c.getRandomSeed(), 0);
  EXPECT_TRUE(c.getNetworking());
  EXPECT_EQ(c.getNetworkMaxPending(), 1024 * 1024);
  EXPECT_EQ(c.getNetworkMaxMessage(), 16 * 1024 * 1024);
  EXPECT_EQ(c.getNetworkConnectTimeout(), 5000);
  EXPECT_EQ(c.getGridWidth(), 20);
  EXPECT_EQ(c.getGridHeight(), 8);
  EXPECT_FALSE(c.getTerminal());
  EXPECT_EQ(c.getTerminalKeyDelay(), 500);
  EXPECT_EQ(c.getTerminalKeyRepeat(), 100);
  EXPECT_EQ(c.getSpectatePort(), 0);
  EXPECT_EQ(c.getSpectateAddress(), "127.0.0.1");
  EXPECT_EQ(c.getSpectateMaxViewers(), 16);
  EXPECT_EQ(c.getSpectateMaxPending(), 1 << 20);
}

// Every key of the table is read, in the table's order, which begins with the order the
// configuration reader has always had; keys are unique.
TEST(ConfigKeys, TheReaderLooksUpEveryKeyInTheTableOrder) {
  // A required prefix, not the full table: new keys can follow these without a change here, but
  // inserting or moving one among them fails the test.
  const char *const first[] = {"frame_time",
                               "font_scale",
                               "window_horizontal_pixels",
                               "window_vertical_pixels",
                               "window_horizontal_chars",
                               "window_vertical_chars",
                               "window_background_color",
                               "window_style",
                               "window_state",
                               "window_title",
                               "show_mouse",
                               "headless",
                               "font_file",
                               "logfile",
                               "random_seed",
                               "networking",
                               "grid_width",
                               "grid_height"};
  const std::vector<kx::ConfigKey> &keys = kx::Config::keys();
  // Fatal, because the loop below indexes keys by the length of this list and would run past the
  // end of a shorter table.
  ASSERT_GE(keys.size(), std::size(first));
  for (std::size_t i = 0; i < std::size(first); i++) EXPECT_STREQ(keys[i].name, first[i]);
  std::set<std::string> names;
  // insert() reports false in second when the name is already in the set, which is how a duplicate
  // key shows up.
  for (const kx::ConfigKey &key : keys) EXPECT_TRUE(names.insert(key.name).second) << key.name;

  // match()'s own lines (level 25) show the order in which the reader asks.
  kx::LogManager::getInstance().setLogLevel(25);
  testing::internal::CaptureStderr();
  // No key in the table is called "a", so the settings stay as they are while each lookup still
  // leaves its trace line.
  kx::Config::getInstance().loadConfig("a:1");
  const std::string err = testing::internal::GetCapturedStderr();
  kx::LogManager::getInstance().setLogLevel(0);
  std::size_t at = 0;
  for (const kx::ConfigKey &key : keys) {
    SCOPED_TRACE(key.name);
    // Each search starts where the last match was found, so a key asked for too early isn't found
    // and the order is proved. The closing quote in the pattern keeps a name from matching a
    // longer one that begins with it.
    at = err.find(std::string("match(\"a:1\", \"") + key.name + "\")", at);
    // Must stop the test: npos as the next starting point would make every later search fail as
    // well.
    ASSERT_NE(at, std::string::npos);
  }
}

TEST_F(ConfigFile, TextGivenDirectlyNeedsNoFile) {
  // The last item has no comma after it and is still read. Both values differ from the defaults,
  // 20 and 8.
  kx::Config::getInstance().loadConfig("grid_width:30,grid_height:10");
  EXPECT_EQ(kx::Config::getInstance().getGridWidth(), 30);
  EXPECT_EQ(kx::Config::getInstance().getGridHeight(), 10);
}

}  // namespace
