// The splash in a real window under X: a real key press skips it, and the real game
// shows the green lettering one second after it starts.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/GameManager.h"
#include "core/Splash.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"

namespace {

// Runs shell commands at chosen steps of the game loop.
class Script : public kx::Object {
 public:
  Script(int focus_at, int key_at, std::string title)
      : focus_step(focus_at), key_step(key_at), window_title(std::move(title)) {
    setType("Script");
    setSolidness(kx::SPECTRAL);
    registerInterest(kx::STEP_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::STEP_EVENT) return 0;
    const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
    const std::string search = "xdotool search --sync --name '^" + window_title + "$' ";
    if (step == focus_step) run(search + "windowfocus --sync");
    if (step == key_step) run(search + "windowfocus --sync key space");
    return 1;
  }

 private:
  static void run(const std::string &command) {
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
  }
  int focus_step;
  int key_step;
  std::string window_title;
};

class SplashWindowTest : public kxtest::EngineFixture {};

TEST_F(SplashWindowTest, ARealKeyPressSkipsTheSplash) {
  ASSERT_EQ(startEngine(std::string("headless:false,window_title:KxSplashKey,font_file:") +
                        KX_FONT_FILE + ","),
            0);
  new Script(2, 12, "KxSplashKey");
  ASSERT_EQ(kx::splash(), 0);
  const int steps = kx::GameManager::getInstance().getStepCount();
  // The key is read in the frame it was sent or, when X delivers it a moment later, the next.
  EXPECT_GE(steps, 13);
  EXPECT_LE(steps, 15) << "the splash would have run 90 steps";
  const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(true);
  kx::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next()) {
    EXPECT_NE(li.currentObject()->getType(), "Splash");
    EXPECT_NE(li.currentObject()->getType(), "SplashKestrix");
  }
  stopEngine();
}

// The root window's pixels as 8-bit RGB, read with xwd and ImageMagick.
std::string screenshotRgb(int &width, int &height) {
  width = 0;
  height = 0;
  FILE *size = popen("xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2}'", "r");
  if (size) {
    if (std::fscanf(size, "%dx%d", &width, &height) != 2) width = height = 0;
    pclose(size);
  }
  std::string rgb;
  FILE *p = popen("xwd -root -silent | convert xwd:- -depth 8 rgb:-", "r");
  if (!p) return rgb;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) rgb.append(buf, n);
  pclose(p);
  return rgb;
}

TEST(SplashGameTest, TheGameShowsTheGreenLetteringOneSecondIn) {
  kxtest::TempDirectory temp;
  const std::string log = temp.path() + "/skyraid.log";
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    if (chdir(KX_GAME_DIR) != 0) _exit(127);
    setenv("KESTRIX_LOG", log.c_str(), 1);
    unsetenv("KESTRIX_CONFIG");
    execl("./skyraid", "skyraid", static_cast<char *>(nullptr));
    _exit(127);
  }
  // One second from the moment the game's window exists (a loaded machine may take a
  // while to start the program at all).
  // Display tests never run side by side, so the only named visible window is the game's.
  const std::string wait = "timeout 20 xdotool search --sync --onlyvisible --name . >/dev/null";
  EXPECT_EQ(std::system(wait.c_str()), 0) << "the game opened no window";
  usleep(1000 * 1000);
  int w = 0, h = 0;
  const std::string rgb = screenshotRgb(w, h);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);

  ASSERT_GT(w, 0);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  int green = 0, other_bright = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = static_cast<unsigned char>(rgb[i]);
    const int g = static_cast<unsigned char>(rgb[i + 1]);
    const int b = static_cast<unsigned char>(rgb[i + 2]);
    if (g > 150 && r < 80 && b < 80)
      green++;
    else if (r > 150 || b > 150)
      other_bright++;
  }
  // 47 x 8 cells of lettering, about a hundred of them drawn characters.
  EXPECT_GT(green, 1000) << "green pixels on screen one second in";
  EXPECT_GT(green, other_bright) << "the lettering is the main thing on screen";
  const std::string text = kxtest::readFile(log);
  EXPECT_NE(text.find("Game engine started"), std::string::npos);
}

}  // namespace
