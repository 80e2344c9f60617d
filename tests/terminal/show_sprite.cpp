// A small game for the tests: shows a sprite file in the middle of the screen, a line of
// text on the row below it, and quits on Q, or by itself after --steps N steps. It takes
// every option of the engine's games (--terminal, --headless, --snapshot STEP:FILE ...).
//
//   show_sprite --sprite FILE [--text TEXT] [--steps N] [engine options]

#include <cstdlib>
#include <string>

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/GameOptions.h"
#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "world/Object.h"

namespace {

std::string sprite_file;
std::string text;
int steps = 0;  // 0: until Q

// The sprite at (40, 12); the text centred on row 20.
class Shown : public kx::Object {
 public:
  Shown() {
    setType("Shown");
    setSprite("shown");
    setSolidness(kx::SPECTRAL);
    setPosition(kx::Vector(40, 12));
    registerInterest(kx::KEYBOARD_EVENT);
    registerInterest(kx::STEP_EVENT);
  }

  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::KEYBOARD_EVENT) {
      const auto *p_key = static_cast<const kx::EventKeyboard *>(p_e);
      if (p_key->getKey() == kx::Keyboard::Q && p_key->getKeyboardAction() == kx::KEY_PRESSED)
        kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (p_e->getType() == kx::STEP_EVENT) {
      if (steps > 0 && ++step_count >= steps) kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    return Object::eventHandler(p_e);
  }

  int draw() override {
    const int result = Object::draw();
    if (!text.empty())
      kx::DisplayManager::getInstance().drawText(kx::Vector(40, 20), text, kx::JUSTIFY_CENTER,
                                                 kx::YELLOW);
    return result;
  }

 private:
  int step_count = 0;
};

}  // namespace

int main(int argc, char **argv) {
  kx::GameOptions options("show_sprite", "1.0");
  options.addOption("--sprite", {"FILE"}, "the sprite file to show", [](const auto &values) {
    sprite_file = values[0];
    return true;
  });
  options.addOption("--text", {"TEXT"}, "a line of text under it", [](const auto &values) {
    text = values[0];
    return true;
  });
  options.addOption("--steps", {"N"}, "quit after N steps", [](const auto &values) {
    steps = std::atoi(values[0].c_str());
    return steps > 0;
  });
  return options.main(argc, argv, [&options] {
    if (kx::ResourceManager::getInstance().loadSprite(sprite_file, "shown") != 0) {
      options.say("show_sprite: cannot load '" + sprite_file + "'", true);
      return 1;
    }
    new Shown;
    return 0;
  });
}
