#pragma once
/// \file
/// The player's weapons: bullets, falling bombs and the event a bomb sends when it hits.

#include <string>
#include <vector>

#include "core/Event.h"
#include "core/EventCollision.h"
#include "core/Vector.h"
#include "world/Object.h"

/// Sent to every interested object when a bomb blows something up.
const std::string BOMB_EVENT = "BombEvent";

class BombEvent : public kx::Event {
 public:
  BombEvent() { setType(BOMB_EVENT); }
  kx::Vector getPosition() const { return position; }
  void setPosition(kx::Vector new_position) { position = new_position; }

 private:
  kx::Vector position;
};

/// A shot: flies straight on at one cell per step and disappears when it leaves the
/// world; what it does on a collision is up to the kind of shot.
class Shot : public kx::Object {
 public:
  int eventHandler(const kx::Event *p_e) override;

 protected:
  /// Takes the sprite with that label, when one is given, and the type.
  Shot(const char *sprite, const std::string &shot_type, kx::Vector start);

 private:
  virtual void hit(const kx::EventCollision *p_collision) = 0;
};

/// A shot of the hero. Destroys the first saucer it meets (which is replaced) and
/// disappears when it leaves the world.
class Bullet : public Shot {
 public:
  explicit Bullet(kx::Vector start);

 private:
  void hit(const kx::EventCollision *p_collision) override;
};

/// A bomb: drifts back and falls ever faster. Blows up what it meets on the way down
/// and itself on the ground; it passes the hero.
class Bomb : public kx::Object {
 public:
  explicit Bomb(kx::Vector start);
  int eventHandler(const kx::Event *p_e) override;

 private:
  void hit(const kx::EventCollision *p_collision);

  std::vector<int> blown_up;  // ids of the objects this bomb has destroyed
};
