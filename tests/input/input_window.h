#pragma once
// A started engine with a real window that records the input events it receives, frame
// by frame, while a script sends real X input (xdotool) at chosen frames.

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../graphics/display_window.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/GameManager.h"
#include "input/InputManager.h"
#include "world/Object.h"

namespace kxtest {

/// One input event as received.
struct Received {
  int step;
  bool keyboard;  // else mouse
  int key_or_button;
  int action;
  kx::Vector position;
  // Keyboard: what the event says was typed, and the modifiers.
  char32_t character = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

/// Runs shell commands (the X input) at chosen steps, records every keyboard and mouse
/// event with the step it came in, and ends the game loop at the last step.
class InputRecorder : public kx::Object {
 public:
  InputRecorder(std::vector<Received> &out, std::map<int, std::vector<std::string>> script,
                int last)
      : received(out), commands(std::move(script)), last_step(last) {
    setType("InputRecorder");
    registerInterest(kx::STEP_EVENT);
    // Straight to the input manager, which sends these events.
    kx::InputManager::getInstance().registerInterest(this, kx::KEYBOARD_EVENT);
    kx::InputManager::getInstance().registerInterest(this, kx::MOUSE_EVENT);
  }
  ~InputRecorder() override {
    kx::InputManager::getInstance().unregisterInterest(this, kx::KEYBOARD_EVENT);
    kx::InputManager::getInstance().unregisterInterest(this, kx::MOUSE_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::STEP_EVENT) {
      step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
      for (const std::string &command : commands[step])
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
      if (step >= last_step) kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (p_e->getType() == kx::KEYBOARD_EVENT) {
      const auto *p_k = static_cast<const kx::EventKeyboard *>(p_e);
      Received r = {step, true, p_k->getKey(), p_k->getKeyboardAction(), kx::Vector()};
      r.character = p_k->getCharacter();
      r.shift = p_k->isShift();
      r.control = p_k->isControl();
      r.alt = p_k->isAlt();
      received.push_back(r);
      return 1;
    }
    if (p_e->getType() == kx::MOUSE_EVENT) {
      const auto *p_m = static_cast<const kx::EventMouse *>(p_e);
      received.push_back(
          {step, false, p_m->getMouseButton(), p_m->getMouseAction(), p_m->getMousePosition()});
      return 1;
    }
    return 0;
  }

 private:
  std::vector<Received> &received;
  std::map<int, std::vector<std::string>> commands;
  int last_step;
  int step = -1;
};

class InputWindow : public DisplayWindow {
 protected:
  void SetUp() override {
    ASSERT_EQ(startWindow(), 0);
    id = std::to_string(static_cast<unsigned long>(window().getSystemHandle()));
    // Keyboard input goes to the focused window; the pointer starts inside it.
    run("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 5 5");
  }
  void TearDown() override {
    // X input state outlives the test: let go of everything a test may have held.
    std::system(
        ("xdotool keyup a b x period F5 F11 F12 minus KP_Subtract KP_7 space Up Home Next "
         "Shift_L Control_L Alt_L BackSpace bracketleft grave mouseup 1 mouseup 2 mouseup 3 "
         "2>/dev/null"));
    DisplayWindow::TearDown();
  }
  static void run(const std::string &command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  /// Runs the game loop for steps 0 to last with the script, recording what arrives.
  void play(std::map<int, std::vector<std::string>> script, int last) {
    new InputRecorder(received, std::move(script), last);
    kx::GameManager::getInstance().run();
  }
  std::string xdotool(const std::string &args) const { return "xdotool " + args; }

  std::string id;
  std::vector<Received> received;
};

}  // namespace kxtest
