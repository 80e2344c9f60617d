/*
 * Turns key presses into one-cell moves made through the world manager, and reports a key as
 * handled (1) or not (0). Other events go to the base class.
 */
#include "Ship.h"

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "graphics/DisplayManager.h"
#include "world/WorldManager.h"

Ship::Ship() {
  setType("Ship");
  setPosition(kx::Vector(10, 10));
  registerInterest(kx::KEYBOARD_EVENT);
}

int Ship::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() != kx::KEYBOARD_EVENT) return Object::eventHandler(p_e);
  const auto *p_k = static_cast<const kx::EventKeyboard *>(p_e);
  // A release must not act, or letting go of a key would move the ship a second time.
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
  // y grows downward: from (10, 10), W asks for (10, 9) and S for (10, 11).
  const kx::Vector where(getPosition().getX() + step.getX(), getPosition().getY() + step.getY());
  kx::WorldManager::getInstance().moveObject(this, where);
  return 1;
}

int Ship::draw() {
  return kx::DisplayManager::getInstance().drawCharacter(getPosition(), '@', kx::GREEN, 0);
}
