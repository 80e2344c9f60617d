#pragma once
/// \file
/// Enemy saucers, their shots, and the explosions every part of the game leaves behind.

#include <string>

#include "Weapons.h"
#include "core/Event.h"
#include "core/EventCollision.h"
#include "core/Vector.h"
#include "world/Object.h"

/// A saucer: flies in from the right, hops now and then, shoots at a hero ahead of it.
/// Whatever destroys it, it is worth 10 points.
class Enemy : public kx::Object {
 public:
  Enemy();
  ~Enemy() override;
  int eventHandler(const kx::Event *p_e) override;

  /// Marks the saucer for deletion and remembers it, so that a second collision in
  /// the same step neither scores nor replaces it again.
  void destroy();
  bool isDestroyed() const { return destroyed; }

  int getJitterSlowdown() const { return jitter_slowdown; }

 private:
  void moveToStart();
  void fire();
  void jitter();
  void hit(const kx::EventCollision *p_collision);

  int fire_slowdown;
  int fire_countdown;
  int jitter_slowdown;
  int jitter_countdown;
  bool destroyed;
};

/// A saucer's shot: a green '=' flying toward where the hero was. Costs 20 points.
class EnemyBullet : public Shot {
 public:
  explicit EnemyBullet(kx::Vector start);
  int draw() override;

 private:
  void hit(const kx::EventCollision *p_collision) override;
};

/// A blast. `Explosion()` plays the "explosion" animation once where its creator puts
/// it; `Explosion(label, position)` bursts the named sprite into debris and is gone.
class Explosion : public kx::Object {
 public:
  Explosion();
  Explosion(const std::string &label, kx::Vector position);
  int eventHandler(const kx::Event *p_e) override;

 private:
  int time_to_live;
};
