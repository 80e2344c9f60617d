/*
 * Turns keyboard, mouse and step events into the player's flying, shooting, bombing and dying.
 * Each action has a countdown that must reach 0 before it can run again and is then reset from its
 * slowdown; step events lower the fire, bomb and hit countdowns, key events the two move
 * countdowns. Losing the last health marks the ship for deletion, and its destructor then builds
 * the game-over screen.
 */
#include "Hero.h"

#include "GameOver.h"
#include "Tuning.h"
#include "Weapons.h"
#include "common.h"
#include "core/EventMouse.h"
#include "graphics/DisplayManager.h"
#include "world/WorldManager.h"

namespace {

// Counts a pacing countdown down by one, not below 0.
void countDown(int &countdown) {
  if (--countdown < 0) countdown = 0;
}

}  // namespace

// --- Reticle ---------------------------------------------------------------

Reticle::Reticle() {
  setType("Reticle");
  setSolidness(kx::SPECTRAL);
  setAltitude(kx::MAX_ALTITUDE);
  registerInterest(kx::MOUSE_EVENT);
}

int Reticle::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::MOUSE_EVENT) {
    const auto *p_mouse = static_cast<const kx::EventMouse *>(p_e);
    if (p_mouse->getMouseAction() == kx::MOUSE_MOVED) {
      setPosition(p_mouse->getMousePosition());
      return 1;
    }
  }
  return 0;
}

int Reticle::draw() {
  return kx::DisplayManager::getInstance().drawCharacter(getPosition(), '+', kx::RED, 0);
}

// --- Hero ------------------------------------------------------------------

Hero::Hero()
    : move_slowdown_y(tuning::HERO_MOVE_SLOWDOWN),
      move_countdown_y(tuning::HERO_MOVE_SLOWDOWN),
      move_slowdown_x(tuning::HERO_MOVE_SLOWDOWN),
      move_countdown_x(tuning::HERO_MOVE_SLOWDOWN),
      hit_slowdown(tuning::HERO_HIT_SLOWDOWN),
      hit_countdown(0),
      fire_slowdown(tuning::HERO_FIRE_SLOWDOWN),
      fire_countdown(tuning::HERO_FIRE_SLOWDOWN),
      bomb_slowdown(tuning::HERO_BOMB_SLOWDOWN),
      bomb_countdown(tuning::HERO_BOMB_SLOWDOWN),
      p_reticle(nullptr),
      health(tuning::HERO_HEALTH) {
  setSprite("ship");
  setType("Hero");
  setPosition(kx::Vector(worldWidth() * 0.5f, worldHeight() * 0.5f));
  registerInterest(kx::KEYBOARD_EVENT);
  registerInterest(kx::STEP_EVENT);
  registerInterest(kx::MOUSE_EVENT);
  // The ship does not delete it; GameOver's destructor finds it by its type name.
  p_reticle = new Reticle;
  health = tuning::HERO_HEALTH;
}

Hero::~Hero() {
  // Every end of a game goes through here. While the engine shuts down the world
  // is stopped and would refuse the screen, which nobody would then free: build
  // it only in a running world.
  if (kx::WorldManager::getInstance().isStarted()) new GameOver;
}

int Hero::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::KEYBOARD_EVENT) {
    keyboard(static_cast<const kx::EventKeyboard *>(p_e));
    return 1;
  }
  if (p_e->getType() == kx::MOUSE_EVENT) {
    const auto *p_mouse = static_cast<const kx::EventMouse *>(p_e);
    if (p_mouse->getMouseAction() == kx::MOUSE_CLICKED &&
        p_mouse->getMouseButton() == kx::Mouse::LEFT)
      fire(p_mouse->getMousePosition());
    return 1;
  }
  if (p_e->getType() == kx::STEP_EVENT) {
    step();
    return 1;
  }
  return 0;
}

void Hero::keyboard(const kx::EventKeyboard *p_keyboard_event) {
  const bool held = p_keyboard_event->getKeyboardAction() == kx::KEY_HELD;
  switch (p_keyboard_event->getKey()) {
    case kx::Keyboard::W:
      if (held) moveY(-1);
      // Only W and S events lower this countdown, whatever their action, and after the move has
      // been tried. With a slowdown of 1, a held event moves, sets 1 and drops back to 0, so the
      // next held event moves again; a slowdown of 3 would move on every third.
      countDown(move_countdown_y);
      break;
    case kx::Keyboard::S:
      if (held) moveY(+1);
      countDown(move_countdown_y);
      break;
    case kx::Keyboard::A:
      if (held) moveX(-1);
      countDown(move_countdown_x);
      break;
    case kx::Keyboard::D:
      if (held) moveX(+1);
      countDown(move_countdown_x);
      break;
    case kx::Keyboard::SPACE:
      if (p_keyboard_event->getKeyboardAction() == kx::KEY_PRESSED) dropBomb();
      break;
    case kx::Keyboard::Q:
      if (p_keyboard_event->getKeyboardAction() == kx::KEY_PRESSED) {
        // takeHit() refuses while the last hit still protects the ship; the 0 stays, and step()
        // tries again until the hit goes through.
        health = 0;  // the player gives up
        takeHit();
      }
      break;
    default:
      break;
  }
}

void Hero::moveY(int dy) {
  if (move_countdown_y > 0) return;
  // Reset before the border check, so a move refused at the edge uses up the wait too.
  move_countdown_y = move_slowdown_y;
  const kx::Vector target(getPosition().getX(), getPosition().getY() + static_cast<float>(dy));
  // Both bounds are exclusive: in a world 24 rows high the ship keeps to rows 2 to 21.
  if (target.getY() > 1 && target.getY() < worldHeight() - 2)
    kx::WorldManager::getInstance().moveObject(this, target);
}

void Hero::moveX(int dx) {
  if (move_countdown_x > 0) return;
  move_countdown_x = move_slowdown_x;
  const kx::Vector target(getPosition().getX() + static_cast<float>(dx), getPosition().getY());
  if (target.getX() > 1 && target.getX() < worldWidth() - 2)
    kx::WorldManager::getInstance().moveObject(this, target);
}

void Hero::dropBomb() {
  if (bomb_countdown > 0) return;
  bomb_countdown = bomb_slowdown;
  new Bomb(getPosition());
}

void Hero::fire(kx::Vector target) {
  if (fire_countdown > 0) return;
  if (getPosition().getX() > target.getX()) return;  // only level with the ship or ahead
  // Set only after both checks, so a click behind the ship does not delay the next shot.
  fire_countdown = fire_slowdown;
  kx::Vector aim = target - getPosition();
  // Normalizing makes the speed independent of the click's distance: a click 30 columns and 40
  // rows away becomes (0.6, 0.8), which is then scaled by BULLET_SPEED.
  aim.normalize();
  aim.scale(tuning::BULLET_SPEED);
  // The bullet starts 3 columns ahead of the ship, but the aim was taken from the ship itself, so
  // the path runs parallel to the line to the click.
  Bullet *p_bullet = new Bullet(kx::Vector(getPosition().getX() + 3, getPosition().getY()));
  p_bullet->setVelocity(aim);
  playSound("fire");
}

void Hero::step() {
  countDown(fire_countdown);
  countDown(bomb_countdown);
  countDown(hit_countdown);
  if (health <= 0) takeHit();
}

void Hero::takeHit() {
  if (hit_countdown != 0) return;  // still protected from the last hit
  health--;
  changeDisplay("Health:", tuning::HEALTH_PER_HIT);
  playSound("explode");
  if (health <= 0) {
    kx::DisplayManager::getInstance().shakeScreen(tuning::SHAKE_X, tuning::SHAKE_Y,
                                                  tuning::SHAKE_STEPS, false);
    kx::WorldManager::getInstance().markForDelete(this);
  }
  // With 3 here, three step events must pass before another hit counts.
  hit_countdown = hit_slowdown;
}
