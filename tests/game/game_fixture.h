#pragma once
// Runs Skyraid in-process on a headless engine: loads the game's data from the
// build, populates the world, and drives it one step at a time, sending keyboard
// and mouse events straight to the input manager as the real input would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "Enemy.h"
#include "GameOver.h"
#include "Hero.h"
#include "Scenery.h"
#include "Screens.h"
#include "Weapons.h"
#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/GameManager.h"
#include "game.h"
#include "graphics/ViewObject.h"
#include "input/InputManager.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"

namespace skyraidtest {

class GameFixture : public kxtest::EngineFixture {
 protected:
  /// Starts the engine in the test's directory with the game's sprites and sounds
  /// beside it, then loads them and builds the title world, as the program does.
  void startGame(const std::string &config = "headless:true,") {
    ASSERT_EQ(startEngine(config), 0);
    ASSERT_EQ(symlink(KX_GAME_DIR "/sprites", (temp.path() + "/sprites").c_str()), 0);
    ASSERT_EQ(symlink(KX_GAME_DIR "/sounds", (temp.path() + "/sounds").c_str()), 0);
    loadResources();
    populateWorld();
  }

  /// One step of the game loop without its sleep: the step event, then the world's
  /// update and draw. Step numbers avoid multiples of 30 (where the points display
  /// gains a point) unless a test asks for one with `stepNumbered`.
  void step(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      if (next_step % 30 == 0) next_step++;
      stepNumbered(next_step++);
    }
  }
  void stepNumbered(int number) {
    const kx::EventStep step_event(number);
    kx::GameManager::getInstance().onEvent(&step_event);
    kx::WorldManager::getInstance().update();
    kx::WorldManager::getInstance().draw();
  }

  void key(kx::Keyboard::Key key_value, kx::KeyboardAction action) {
    kx::EventKeyboard event;
    event.setKey(key_value);
    event.setKeyboardAction(action);
    kx::InputManager::getInstance().onEvent(&event);
  }
  /// A key pressed and released at once.
  void tap(kx::Keyboard::Key key_value) {
    key(key_value, kx::KEY_PRESSED);
    key(key_value, kx::KEY_RELEASED);
  }
  void mouse(kx::MouseAction action, kx::Vector position,
             kx::Mouse::Button button = kx::Mouse::UNDEFINED_MOUSE_BUTTON) {
    kx::EventMouse event;
    event.setMouseAction(action);
    event.setMouseButton(button);
    event.setMousePosition(position);
    kx::InputManager::getInstance().onEvent(&event);
  }
  void click(kx::Vector position) { mouse(kx::MOUSE_CLICKED, position, kx::Mouse::LEFT); }

  /// Objects of a type; inactive ones too when asked.
  static kx::ObjectList ofType(const std::string &type, bool inactive = false) {
    const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(inactive);
    kx::ObjectList found;
    for (int i = 0; i < all.getCount(); ++i)
      if (all[i]->getType() == type) found.insert(all[i]);
    return found;
  }
  static int count(const std::string &type, bool inactive = false) {
    return ofType(type, inactive).getCount();
  }
  template <class T>
  static T *first(const std::string &type) {
    const kx::ObjectList list = ofType(type);
    return list.isEmpty() ? nullptr : dynamic_cast<T *>(list[0]);
  }
  static Hero *hero() { return first<Hero>("Hero"); }
  static GameStart *title() {
    const kx::ObjectList list = ofType("GameStart", true);
    return list.isEmpty() ? nullptr : dynamic_cast<GameStart *>(list[0]);
  }
  /// The heads-up display with that label ("Points:" or "Health:"), or none.
  static kx::ViewObject *display(const std::string &label) {
    const kx::ObjectList list = ofType("ViewObject");
    for (int i = 0; i < list.getCount(); ++i) {
      auto *p_view = dynamic_cast<kx::ViewObject *>(list[i]);
      if (p_view && p_view->getViewString() == label) return p_view;
    }
    return nullptr;
  }
  static int points() { return display("Points:") ? display("Points:")->getValue() : -9999; }
  static int healthShown() { return display("Health:") ? display("Health:")->getValue() : -9999; }

  /// Steps until the title screen is active again; false if it does not come back.
  bool runUntilTitle(int max_steps = 1000) {
    for (int i = 0; i < max_steps; ++i) {
      if (title() && title()->isActive()) return true;
      step();
    }
    return title() && title()->isActive();
  }

  int next_step = 1;
};

}  // namespace skyraidtest
