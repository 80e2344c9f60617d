// Starting the display for real: the program's default window, and fonts that are
// missing or unreadable, both in the engine and in the real program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "core/Config.h"
#include "core/GameManager.h"
#include "display_window.h"
#include "support/game_process.h"
#include "support/shell.h"

using kxtest::countMessages;
using kxtest::DisplayWindow;
using kxtest::TempDirectory;

namespace {

// Waits for a window with the title to appear; its id, or "".
std::string findWindow(const std::string &title) {
  for (int i = 0; i < 200; i++) {
    const std::string id =
        kxtest::runLine("xdotool search --name '^" + title + "$' 2>/dev/null | head -1");
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

}  // namespace

TEST(SkyraidProgram, OpensTheDefaultWindowAndClosesOnRequest) {
  TempDirectory dir;
  std::filesystem::copy_file(KX_FONT_FILE, dir.path() + "/kx-font.ttf");
  kxtest::GameProcess program("", "", dir.path());
  ASSERT_TRUE(program.started());
  const std::string id = findWindow("Kestrix");
  ASSERT_FALSE(id.empty()) << "no window titled Kestrix";
  EXPECT_EQ(kxtest::runLine("xdotool getwindowname " + id), "Kestrix");
  const std::string geometry = kxtest::runLine("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Geometry: 1024x768"), std::string::npos) << geometry;

  // Closing the window ends the game loop and the program, cleanly.
  ASSERT_EQ(std::system((std::string(KX_CLOSE_WINDOW) + " " + id).c_str()), 0);
  const int status = program.wait(std::chrono::seconds(20));
  ASSERT_NE(status, -1) << "the program did not end after the close request";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> log =
      kxtest::logMessages(kxtest::readFile(dir.path() + "/kestrix.log"));
  EXPECT_EQ(countMessages(log, "** Game engine stopped **"), 1);
  EXPECT_EQ(countMessages(log, "Error starting game manager!"), 0);
}

// A font that cannot be used ends the display's start-up, the engine's and the program's,
// with their messages and without a crash.
struct FontCase {
  const char *name;
  const char *file_name;  // as configured
  const char *contents;   // written to the file; nullptr: no file
};

// A font found nowhere is not among them: the display falls back to the installed
// DejaVu Sans Mono (FontPlace below).
const FontCase FONT_CASES[] = {
    {"Empty", "kx-font.ttf", ""},
    {"NotAFont", "kx-font.ttf", "this is not a TrueType font\n"},
};

class BadFont : public DisplayWindow, public ::testing::WithParamInterface<FontCase> {
 protected:
  std::string config() const {
    const std::string file = GetParam().file_name;
    return file == "kx-font.ttf" ? "" : "font_file:" + file + ",";
  }
  void writeFont() {
    std::filesystem::remove(temp.path() + "/kx-font.ttf");
    if (GetParam().contents) temp.write(GetParam().file_name, GetParam().contents);
  }
  std::string message() const {
    return std::string("DisplayManager::startUp(): Error! Unable to open font from file '") +
           GetParam().file_name + "'.";
  }
};

TEST_P(BadFont, EndsEngineStartUp) {
  temp.write("kx-config.txt", "headless:false," + config());
  writeFont();
  setenv("KESTRIX_LOG", logPath().c_str(), 1);
  unsetenv("KESTRIX_CONFIG");
  kx::Config::getInstance().reset();
  started = true;
  EXPECT_EQ(kx::GameManager::getInstance().startUp(), -1);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  EXPECT_FALSE(dm.isStarted());
  EXPECT_EQ(kx::renderWindow(), nullptr) << "the half-made window is released";
  EXPECT_EQ(dm.drawCharacter(kx::Vector(1, 1), 'A', kx::RED), -1);
  const std::vector<std::string> m = messages();
  EXPECT_EQ(countMessages(m, message()), 1);
  EXPECT_EQ(countMessages(m, "GameManager::startUp(): Error! Starting display manager."), 1);
  EXPECT_EQ(countMessages(m, "DisplayManager not started!"), 1);
}

TEST_P(BadFont, EndsTheProgram) {
  temp.write("kx-config.txt", config());
  writeFont();
  unsetenv("KESTRIX_LOG");
  unsetenv("KESTRIX_CONFIG");
  kxtest::GameProcess program("", "", temp.path());
  ASSERT_TRUE(program.started());
  const int status = program.wait(std::chrono::seconds(20));
  ASSERT_NE(status, -1) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "the program died of a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a failed start-up is a failure";
  const std::vector<std::string> log =
      kxtest::logMessages(kxtest::readFile(temp.path() + "/kestrix.log"));
  EXPECT_EQ(countMessages(log, message()), 1);
  EXPECT_EQ(countMessages(log, "Error starting game manager!"), 1);
}

// Where the configured font is, or is not: a font found nowhere (neither in the working
// directory nor beside the program) is replaced by the system's DejaVu Sans Mono, which
// the log says in one line naming both; a font that is found opens without a word.
struct FontPlaceCase {
  const char *name;
  const char *setting;  // in kx-config.txt
  const char *placed;   // where the test puts a copy of the font; nullptr: nowhere
  const char *named;    // the file the fallback line names; nullptr: no fallback
};

const char *const SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

const FontPlaceCase FONT_PLACE_CASES[] = {
    {"DefaultMissing", "", nullptr, "kx-font.ttf"},
    {"ConfiguredMissing", "font_file:fonts/other.ttf,", nullptr, "fonts/other.ttf"},
    {"DefaultPresent", "", "kx-font.ttf", nullptr},
    {"ConfiguredPresent", "font_file:fonts/other.ttf,", "fonts/other.ttf", nullptr},
    {"AbsolutePresent", "font_file:" KX_FONT_FILE ",", nullptr, nullptr},
};

class FontPlace : public DisplayWindow, public ::testing::WithParamInterface<FontPlaceCase> {};

TEST_P(FontPlace, OpensTheWindowAndSaysOnlyAFallback) {
  const FontPlaceCase &c = GetParam();
  ASSERT_TRUE(std::filesystem::exists(SYSTEM_FONT)) << "the system font (fonts-dejavu-core)";
  temp.write("kx-config.txt", std::string("headless:false,") + c.setting);
  std::filesystem::remove(temp.path() + "/kx-font.ttf");
  if (c.placed) {
    const std::filesystem::path placed = temp.path() + "/" + c.placed;
    std::filesystem::create_directories(placed.parent_path());
    std::filesystem::copy_file(KX_FONT_FILE, placed);
  }
  setenv("KESTRIX_LOG", logPath().c_str(), 1);
  unsetenv("KESTRIX_CONFIG");
  kx::Config::getInstance().reset();
  started = true;
  ASSERT_EQ(kx::GameManager::getInstance().startUp(), 0);
  EXPECT_TRUE(kx::DisplayManager::getInstance().isStarted());
  const std::vector<std::string> m = messages();
  EXPECT_EQ(kxtest::countContaining(m, "Unable to open font"), 0);
  if (c.named) {
    const std::string line = std::string("DisplayManager::startUp(): Warning! Font file '") +
                             c.named + "' not found; using '" + SYSTEM_FONT + "' instead.";
    EXPECT_EQ(countMessages(m, line), 1);
    EXPECT_EQ(kxtest::countContaining(m, "Font file"), 1) << "one line, no other";
  } else {
    EXPECT_EQ(kxtest::countContaining(m, "Font file"), 0);
    EXPECT_EQ(kxtest::countContaining(m, "not found"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, FontPlace, ::testing::ValuesIn(FONT_PLACE_CASES),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(SkyraidProgram, EndsCleanlyWithoutAWindowSystem) {
  TempDirectory dir;
  std::filesystem::copy_file(KX_FONT_FILE, dir.path() + "/kx-font.ttf");
  const char *saved = std::getenv("DISPLAY");
  const std::string previous = saved ? saved : "";
  unsetenv("DISPLAY");
  kxtest::GameProcess program("", "", dir.path());
  if (saved) setenv("DISPLAY", previous.c_str(), 1);
  ASSERT_TRUE(program.started());
  const int status = program.wait(std::chrono::seconds(20));
  ASSERT_NE(status, -1) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "the program died of a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a failed start-up is a failure";
  const std::vector<std::string> log =
      kxtest::logMessages(kxtest::readFile(dir.path() + "/kestrix.log"));
  EXPECT_EQ(countMessages(log, "DisplayManager::startUp(): Unable to allocate window!"), 1);
  EXPECT_EQ(countMessages(log, "Error starting game manager!"), 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, BadFont, ::testing::ValuesIn(FONT_CASES),
                         [](const auto &param_info) { return std::string(param_info.param.name); });
