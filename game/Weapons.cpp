/*
 * Gives the player's shots and bombs their starting state and decides what a collision does to
 * each side. Both event handlers return 1 for an event they used and 0 otherwise, and hand
 * collisions to a hit method. A bullet is used up by the first live enemy it meets, while a bomb
 * falls on through its targets until it reaches the ground. Objects are removed through the world
 * manager's markForDelete, never with delete.
 */
#include "Weapons.h"

#include "Enemy.h"
#include "Tuning.h"
#include "common.h"
#include "core/EventOut.h"
#include "world/WorldManager.h"

// --- Shot and Bullet --------------------------------------------------------

Shot::Shot(const char *sprite, const std::string &shot_type, kx::Vector start) {
  if (sprite) setSprite(sprite);
  setType(shot_type);
  setSolidness(kx::SOFT);
  setSpeed(tuning::BULLET_SPEED);
  setPosition(start);
}

int Shot::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::OUT_EVENT) {
    kx::WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  if (p_e->getType() == kx::COLLISION_EVENT) {
    hit(static_cast<const kx::EventCollision *>(p_e));
    return 1;
  }
  return 0;
}

Bullet::Bullet(kx::Vector start) : Shot("bullet", "Bullet", start) {}

// The cast rests on the type string: collisionPartner returns an object only if its type is
// "Enemy", so no other class may use that name. On null the bullet flies on.
void Bullet::hit(const kx::EventCollision *p_collision) {
  auto *p_enemy = static_cast<Enemy *>(
      collisionPartner(p_collision->getObject1(), p_collision->getObject2(), "Enemy"));
  // A saucer already shot down this step is not shot again: it would be replaced twice.
  if (!p_enemy || p_enemy->isDestroyed()) return;
  new Explosion("enemy", getPosition());
  playSound("wetTissue");
  kx::WorldManager::getInstance().markForDelete(this);
  p_enemy->destroy();
  new Enemy;
}

// --- Bomb ------------------------------------------------------------------

Bomb::Bomb(kx::Vector start) {
  setSprite("bomb");
  setType("Bomb");
  setSolidness(kx::SOFT);
  setAltitude(4);
  setVelocity(kx::Vector(tuning::BOMB_START_X_SPEED, tuning::BOMB_START_Y_SPEED));
  registerInterest(kx::STEP_EVENT);
  setPosition(start);
}

int Bomb::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::STEP_EVENT) {
    kx::Vector velocity = getVelocity();
    // After n steps the vertical speed is BOMB_START_Y_SPEED + n * BOMB_GRAVITY; the horizontal
    // speed keeps its starting value.
    velocity.setY(velocity.getY() + tuning::BOMB_GRAVITY);  // a steady pull downwards
    setVelocity(velocity);
    return 1;
  }
  if (p_e->getType() == kx::COLLISION_EVENT) {
    hit(static_cast<const kx::EventCollision *>(p_e));
    return 1;
  }
  return 0;
}

void Bomb::hit(const kx::EventCollision *p_collision) {
  // The bomb can be in either slot of the event, so the other object is found by comparing with
  // this.
  kx::Object *p_one = p_collision->getObject1();
  kx::Object *p_two = p_collision->getObject2();
  kx::Object *p_other = p_one == this ? p_two : p_one;
  if (!p_other) return;
  BombEvent bomb_event;
  const std::string other_type = p_other->getType();
  if (other_type == "Hero") return;  // the bomb passes the ship that dropped it
  if (other_type == "Ground") {
    bomb_event.setPosition(getPosition());
    kx::WorldManager::getInstance().markForDelete(this);
    Explosion *p_explosion = new Explosion;
    p_explosion->setPosition(getPosition());
    return;
  }
  // Two objects that both move can meet twice in one step: blow each one up once.
  for (int blown_id : blown_up)
    if (blown_id == p_other->getId()) return;
  // Ids are kept instead of pointers, so the list never refers to an object that is gone.
  blown_up.push_back(p_other->getId());
  playSound("explode");
  bomb_event.setPosition(getPosition());
  if (other_type == "Enemy")
    static_cast<Enemy *>(p_other)->destroy();
  else
    kx::WorldManager::getInstance().markForDelete(p_other);
  Explosion *p_explosion = new Explosion;
  p_explosion->setPosition(getPosition());
  // The event is a local variable, so a receiver must copy what it needs before onEvent returns.
  kx::WorldManager::getInstance().onEvent(&bomb_event);
}
