// A small game for the polling tests: each step it writes what the input manager's
// polling answers (keys down, keys pressed this step, buttons down, the pointer) and
// ends after --steps N steps (200 by default). With --keys it also logs every key press
// it is sent: "probe press KEY U+XXXX shift ctrl alt" (the character and the modifiers
// only where there are some). Runs through the options layer, so it records, replays and
// plays in a window, a terminal or headless like any game.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/GameOptions.h"
#include "core/LogManager.h"
#include "core/internal/ReplayFile.h"
#include "input/InputManager.h"
#include "world/Object.h"

namespace {

class Probe : public kx::Object {
 public:
  Probe(kx::GameOptions &init_options, int init_steps, bool init_keys)
      : options(init_options), steps(init_steps), keys(init_keys) {
    setSolidness(kx::SPECTRAL);
    setVisible(false);
    registerInterest(kx::STEP_EVENT);
    if (keys) registerInterest(kx::KEYBOARD_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::KEYBOARD_EVENT) {
      const auto *p_key = static_cast<const kx::EventKeyboard *>(p_e);
      if (p_key->getKeyboardAction() != kx::KEY_PRESSED) return 1;
      std::string line = std::string("probe press ") + kx::replayKeyName(p_key->getKey());
      if (p_key->getCharacter() != 0) {
        char code[16];
        std::snprintf(code, sizeof code, " U+%04lX",
                      static_cast<unsigned long>(p_key->getCharacter()));
        line += code;
      }
      if (p_key->isShift()) line += " shift";
      if (p_key->isControl()) line += " ctrl";
      if (p_key->isAlt()) line += " alt";
      kx::LogManager::getInstance().writeLog("%s", line.c_str());
      return 1;
    }
    if (p_e->getType() != kx::STEP_EVENT) return 0;
    const kx::InputManager &input = kx::InputManager::getInstance();
    std::string line = "step " + std::to_string(step) + " down";
    std::string pressed = " pressed";
    for (int k = kx::Keyboard::SPACE; k <= kx::Keyboard::BACKTICK; k++) {
      const auto key = static_cast<kx::Keyboard::Key>(k);
      if (input.isKeyDown(key)) line += " " + std::to_string(k);
      if (input.wasKeyPressed(key)) pressed += " " + std::to_string(k);
    }
    line += pressed + " buttons";
    for (kx::Mouse::Button b : {kx::Mouse::LEFT, kx::Mouse::RIGHT, kx::Mouse::MIDDLE})
      if (input.isButtonDown(b)) line += " " + std::to_string(b);
    char at[64];
    std::snprintf(at, sizeof at, " pointer %.2f,%.2f",
                  static_cast<double>(input.getPointer().getX()),
                  static_cast<double>(input.getPointer().getY()));
    options.say(line + at);
    if (++step >= steps) kx::GameManager::getInstance().setGameOver(true);
    return 1;
  }

 private:
  kx::GameOptions &options;
  int steps;
  bool keys;
  int step = 0;
};

}  // namespace

int main(int argc, char **argv) {
  kx::GameOptions options("poll_probe", "1.0");
  int steps = 200;
  options.addOption("--steps", {"N"}, "steps to run", [&steps](const std::vector<std::string> &v) {
    steps = std::atoi(v[0].c_str());
    return steps > 0;
  });
  bool keys = false;
  options.addOption("--keys", {}, "log every key press", [&keys](const std::vector<std::string> &) {
    keys = true;
    return true;
  });
  return options.main(argc, argv, [&] {
    new Probe(options, steps, keys);
    return 0;
  });
}
