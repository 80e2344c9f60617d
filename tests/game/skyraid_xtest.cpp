// End to end: the real skyraid program in its run directory, in a real window under
// the X display, played with real X input through xdotool. Screenshots of the
// controls, of play and of the title coming back are kept in build/artifacts/.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

const std::string ARTIFACTS = std::string(KX_BINARY_DIR) + "/artifacts";

using kxtest::pause;
using kxtest::run;

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Pixels close to a pure colour of the game's palette.
  int near(int r, int g, int b) const {
    int found = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      if (std::abs(rgb[i] - r) < 60 && std::abs(rgb[i + 1] - g) < 60 &&
          std::abs(rgb[i + 2] - b) < 60)
        found++;
    return found;
  }
};

// Reads a binary PPM (what `convert ... ppm:-` writes).
Pixels readPpm(const std::string &data) {
  Pixels p;
  int maxval = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3)
    return p;
  const size_t start = static_cast<size_t>(used) + 1;
  const size_t size = static_cast<size_t>(p.width) * p.height * 3;
  if (maxval != 255 || data.size() < start + size) return p;
  p.rgb.assign(data.begin() + start, data.begin() + start + size);
  return p;
}

class Skyraid : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void launch() {
    mkdir(ARTIFACTS.c_str(), 0755);
    log_path = ARTIFACTS + "/skyraid_xtest.log";
    std::remove(log_path.c_str());
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(KX_GAME_DIR) != 0) _exit(126);
      setenv("KESTRIX_LOG", log_path.c_str(), 1);
      setenv("ALSOFT_DRIVERS", "null", 1);
      execl("./skyraid", "skyraid", static_cast<char *>(nullptr));
      _exit(127);
    }
    // The window is named after the configuration's title, "Kestrix".
    window = kxtest::findWindow("Kestrix");
    ASSERT_FALSE(window.empty()) << "no skyraid window";
    run("xdotool windowfocus " + window + " 2>/dev/null");
    pause(300);
  }

  void xdo(const std::string &args) {
    int status = 0;
    run("xdotool " + args, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args;
  }

  // Saves the window as build/artifacts/<name>.png and returns its pixels.
  Pixels screenshot(const std::string &name) {
    const std::string file = ARTIFACTS + "/" + name + ".png";
    int status = 0;
    run("import -window " + window + " " + file, &status);
    EXPECT_EQ(status, 0) << "screenshot " << name;
    return readPpm(run("convert " + file + " ppm:-"));
  }

  // Takes screenshots until `seen` holds for one (kept as <name>.png), for up to
  // `ms`: under load the game's frames take longer than their 33 ms.
  template <class Check>
  Pixels waitFor(const std::string &name, Check seen, int ms) {
    Pixels shot;
    for (int waited = 0; waited <= ms; waited += 250) {
      shot = screenshot(name);
      if (seen(shot)) return shot;
      pause(250);
    }
    return shot;
  }

  // Waits for the program to end; its exit code, or -1 when it does not end.
  int waitExit(int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pause(50);
    }
    return -1;
  }

  pid_t pid = -1;
  std::string window;
  std::string log_path;
};

TEST_F(Skyraid, PlayedFromTitleToGameOverAndQuit) {
  launch();
  auto yellow_title = [](const Pixels &p) { return p.near(255, 255, 0) > 500; };
  auto cyan_controls = [](const Pixels &p) { return p.near(0, 255, 255) > 2000; };
  // Skip the engine's splash with a key the title screen ignores.
  xdo("key Return");
  const Pixels title = waitFor("skyraid-title", yellow_title, 15000);
  ASSERT_GT(title.width, 0);
  ASSERT_TRUE(yellow_title(title)) << "the yellow title";

  xdo("keydown Tab");
  const Pixels controls = waitFor("skyraid-controls", cyan_controls, 5000);
  xdo("keyup Tab");
  EXPECT_TRUE(cyan_controls(controls)) << "the cyan controls screen";
  const Pixels hidden = waitFor(
      "skyraid-title-after-tab", [](const Pixels &p) { return p.near(0, 255, 255) < 500; }, 5000);
  EXPECT_LT(hidden.near(0, 255, 255), 500) << "hidden again";

  xdo("key p");
  auto playing = [](const Pixels &p) {
    return p.near(0, 255, 0) > 1000 && p.near(255, 0, 0) > 200 && p.near(255, 255, 255) > 200;
  };
  pause(1000);
  const Pixels play = waitFor("skyraid-play", playing, 5000);
  EXPECT_GT(play.near(0, 255, 0), 1000) << "ground and points";
  EXPECT_GT(play.near(255, 0, 0), 200) << "health";
  EXPECT_GT(play.near(255, 255, 255), 200) << "the ship";
  // A cyan dialogue line may show in play (about 2000 pixels); the controls screen has
  // over 20000.
  EXPECT_LT(play.near(0, 255, 255), 10000) << "no controls screen";

  // Fly up and ahead, fire at a point ahead of the ship, drop a bomb.
  xdo("keydown d keydown w");
  pause(500);
  xdo("keyup d keyup w");
  const int click_x = title.width * 72 / 80, click_y = title.height * 6 / 24;
  xdo("mousemove --window " + window + " " + std::to_string(click_x) + " " +
      std::to_string(click_y));
  pause(100);
  xdo("click 1");
  pause(150);
  xdo("key space");
  pause(300);
  screenshot("skyraid-fire");

  // Give up: the game-over screen shows, passes, and the title returns.
  xdo("key q");
  const Pixels over = waitFor(
      "skyraid-gameover", [](const Pixels &p) { return p.near(255, 0, 0) > 1500; }, 5000);
  EXPECT_GT(over.near(255, 0, 0), 1500) << "the red game-over screen";
  const Pixels back = waitFor(
      "skyraid-title-again",
      [&](const Pixels &p) { return yellow_title(p) && p.near(255, 0, 0) < 100; }, 20000);
  EXPECT_GT(back.near(255, 255, 0), 500) << "the title is back";
  EXPECT_LT(back.near(255, 0, 0), 100) << "displays and game-over screen gone";

  xdo("key q");
  EXPECT_EQ(waitExit(10000), 0);

  const std::vector<std::string> log = kxtest::logMessages(kxtest::readFile(log_path));
  ASSERT_FALSE(log.empty());
  for (const char *bad : {"NOT loaded", "not found", "Error"})
    EXPECT_EQ(kxtest::countContaining(log, bad), 0) << bad;
  EXPECT_EQ(kxtest::countContaining(log, "Game engine stopped"), 1);
}

}  // namespace
