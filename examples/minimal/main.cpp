// A minimal Kestrix game: one ship, moved with W, A, S and D; Q quits.

#include <cstdio>
#include <string>

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Splash.h"
#include "graphics/DisplayManager.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

class Ship : public kx::Object {
 public:
  Ship() {
    setType("Ship");
    setPosition(kx::Vector(10, 10));
    registerInterest(kx::KEYBOARD_EVENT);
  }

  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::KEYBOARD_EVENT) return Object::eventHandler(p_e);
    const auto *p_k = static_cast<const kx::EventKeyboard *>(p_e);
    if (p_k->getKeyboardAction() == kx::KEY_RELEASED) return 0;
    kx::Vector step(0, 0);
    switch (p_k->getKey()) {
      case kx::Keyboard::W:
        step = kx::Vector(0, -1);
        break;
      case kx::Keyboard::S:
        step = kx::Vector(0, 1);
        break;
      case kx::Keyboard::A:
        step = kx::Vector(-1, 0);
        break;
      case kx::Keyboard::D:
        step = kx::Vector(1, 0);
        break;
      case kx::Keyboard::Q:
        kx::GameManager::getInstance().setGameOver(true);
        return 1;
      default:
        return 0;
    }
    const kx::Vector where(getPosition().getX() + step.getX(), getPosition().getY() + step.getY());
    kx::WorldManager::getInstance().moveObject(this, where);
    return 1;
  }

  // No sprite file needed: the ship draws itself as one character.
  int draw() override {
    return kx::DisplayManager::getInstance().drawCharacter(getPosition(), '@', kx::GREEN, 0);
  }
};

}  // namespace

int main() {
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    kx::LogManager::getInstance().writeLog("Error starting game manager!");
    const std::string log_file = kx::LogManager::getInstance().getLogFileName();
    game_manager.shutDown();
    // The reason is in the log: say where, and fail.
    std::fprintf(stderr, "Error starting game manager! See the log: %s\n", log_file.c_str());
    return 1;
  }
  kx::LogManager::getInstance().setFlush(true);
  kx::splash();
  new Ship;  // the world manager owns it from here on
  game_manager.run();
  game_manager.shutDown();
  return 0;
}
