// A game of its own folder, built only against the installed browser package (see
// CMakeLists.txt beside it): it marks the corners of its window and writes the window's
// size in cells, its title and the step count, so that a test can tell its own
// configuration (kx-config.txt: 80 x 28 cells, the title from TITLE) is the one in force
// and that it runs.

#include <kestrix/core/Config.h>
#include <kestrix/core/GameManager.h>
#include <kestrix/core/GameOptions.h>
#include <kestrix/graphics/DisplayManager.h>
#include <kestrix/world/Object.h>

#include <string>

namespace {

class Frame : public kx::Object {
 public:
  Frame() {
    setType("Frame");
    setSolidness(kx::SPECTRAL);
  }

  int draw() override {
    const kx::DisplayManager &display = kx::DisplayManager::getInstance();
    const int columns = display.getCharColumns();
    const int rows = display.getCharRows();
    const float right = static_cast<float>(columns - 1);
    const float bottom = static_cast<float>(rows - 1);
    display.drawCharacter(kx::Vector(0, 0), '+', kx::WHITE);
    display.drawCharacter(kx::Vector(right, 0), '+', kx::WHITE);
    display.drawCharacter(kx::Vector(0, bottom), '+', kx::WHITE);
    display.drawCharacter(kx::Vector(right, bottom), '+', kx::WHITE);
    const std::string size =
        "outside " + std::to_string(columns) + "x" + std::to_string(rows) + " cells";
    display.drawText(kx::Vector(2, 1), size, kx::JUSTIFY_LEFT, kx::YELLOW);
    display.drawText(kx::Vector(2, 3), "title " + kx::Config::getInstance().getWindowTitle(),
                     kx::JUSTIFY_LEFT, kx::WHITE);
    const int steps = kx::GameManager::getInstance().getStepCount();
    display.drawText(kx::Vector(2, 2), "step " + std::to_string(steps), kx::JUSTIFY_LEFT,
                     kx::GREEN);
    return 0;
  }
};

}  // namespace

int main(int argc, char **argv) {
  kx::GameOptions options("outside", "1.0");
  return options.main(argc, argv, [] {
    new Frame;  // the world manager owns it from here on
    return 0;
  });
}
