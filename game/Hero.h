#pragma once
/// \file
/// The player's ship and its aiming reticle.

#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/Vector.h"
#include "world/Object.h"

/// Follows the mouse and shows where the player aims: a red '+' over everything.
class Reticle : public kx::Object {
 public:
  Reticle();
  /// Moves to the pointer on MOUSE_MOVED (returns 1); every other event returns 0.
  int eventHandler(const kx::Event *p_e) override;
  int draw() override;
};

/// The player's ship: W, A, S and D fly it, the left button fires toward the click,
/// SPACE drops a bomb, Q gives up. Its destruction brings up the game-over screen.
class Hero : public kx::Object {
 public:
  Hero();
  ~Hero() override;
  int eventHandler(const kx::Event *p_e) override;

  /// Loses one health unless protected by a recent hit; destroys the ship at 0.
  void takeHit();

  int getHealth() const { return health; }

 private:
  void keyboard(const kx::EventKeyboard *p_keyboard_event);
  void moveX(int dx);
  void moveY(int dy);
  void fire(kx::Vector target);
  void dropBomb();
  void step();

  int move_slowdown_y;
  int move_countdown_y;
  int move_slowdown_x;
  int move_countdown_x;
  int hit_slowdown;
  int hit_countdown;
  int fire_slowdown;
  int fire_countdown;
  int bomb_slowdown;
  int bomb_countdown;
  Reticle *p_reticle;  // not owned: the world deletes every object
  int health;
};
