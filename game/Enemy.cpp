/*
 * Runs the enemies, their shots and the explosions they leave. Step events drive two countdowns in
 * an enemy, one for firing at the hero and one for shifting a row up or down, while its velocity
 * carries it left until it is put back beyond the right edge. A collision with the hero creates an
 * explosion and a replacement enemy, and marks the old one for deletion. Random draws come from
 * the engine's generator, so changing their order or number changes what a replay does.
 */
#include "Enemy.h"

#include <cmath>

#include "Hero.h"
#include "Tuning.h"
#include "common.h"
#include "core/EngineRandom.h"
#include "core/EventOut.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "graphics/Sprite.h"
#include "world/Particle.h"
#include "world/WorldManager.h"

// --- Enemy -----------------------------------------------------------------

Enemy::Enemy()
    : fire_slowdown(tuning::ENEMY_FIRE_SLOWDOWN),
      fire_countdown(tuning::ENEMY_FIRE_SLOWDOWN),
      jitter_slowdown(0),
      jitter_countdown(0),
      destroyed(false) {
  setSprite("enemy");
  setType("Enemy");
  setVelocity(kx::Vector(-tuning::ENEMY_SPEED, 0));
  setSolidness(kx::SOFT);
  registerInterest(kx::STEP_EVENT);
  // The period is random, up to ENEMY_JITTER_SPREAD - 1 steps above the base, so enemies do not
  // all shift together. The spread must not be zero.
  jitter_slowdown = tuning::ENEMY_JITTER_SLOWDOWN + kx::engineRand() % tuning::ENEMY_JITTER_SPREAD;
  jitter_countdown = jitter_slowdown;
  moveToStart();
}

Enemy::~Enemy() {
  changeDisplay("Points:", tuning::POINTS_ENEMY);
}

void Enemy::destroy() {
  destroyed = true;
  kx::WorldManager::getInstance().markForDelete(this);
}

int Enemy::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::OUT_EVENT) {
    // moveToStart() places enemies beyond the right edge, so only an exit on the left may send
    // them back.
    if (getPosition().getX() < 0) moveToStart();
    return 1;
  }
  if (p_e->getType() == kx::COLLISION_EVENT) {
    hit(static_cast<const kx::EventCollision *>(p_e));
    return 1;
  }
  if (p_e->getType() == kx::STEP_EVENT) {
    fire();
    jitter();
    return 0;
  }
  return 0;
}

void Enemy::moveToStart() {
  kx::WorldManager &world_manager = kx::WorldManager::getInstance();
  const float w = worldWidth();
  const float h = worldHeight();
  // Off the right edge, in the upper part of the sky. A world too small for the
  // ranges below still gets one column and one row to choose from.
  const int columns = std::max(1, static_cast<int>(std::trunc(w)));
  // A height of 24 gives 24 / 1.3 - 4 = 14.46, so 14 rows, and y starts between 1 and 14.
  const int rows = std::max(1, static_cast<int>(std::trunc(static_cast<double>(h) / 1.3 - 4)));
  // The row is drawn before the column, in statements of their own: as arguments of one
  // call their order would be the compiler's choice, and a replay must take the same
  // random path with every compiler (the browser build's too).
  const int row = kx::engineRand() % rows;
  const int column = kx::engineRand() % columns;
  kx::Vector start(static_cast<float>(column) + w + 3, static_cast<float>(row + 1));
  world_manager.moveObject(this, start);
  // Slide right to the first place where it overlaps nothing. Every step frees at
  // least one more column, so the bound is only a guard against a packed world.
  for (int tries = 0; tries < 10000 && !world_manager.getCollisions(this, start).isEmpty();
       ++tries) {
    start.setX(start.getX() + 1);
    world_manager.moveObject(this, start);
  }
}

// With a slowdown of 2 the counter runs 1, 0, -1, so a shot is due on every third step. It
// restarts before the hero is checked, so a shot that cannot be fired is dropped, not saved up.
void Enemy::fire() {
  if (--fire_countdown >= 0) return;
  fire_countdown = fire_slowdown;
  const kx::ObjectList heroes = kx::WorldManager::getInstance().objectsOfType("Hero");
  if (heroes.isEmpty()) return;
  const kx::Object *p_hero = heroes[0];
  if (p_hero->getPosition().getX() > getPosition().getX() - 1) return;
  kx::Vector aim = p_hero->getPosition() - getPosition();
  aim.normalize();
  aim.scale(tuning::ENEMY_BULLET_SPEED);
  EnemyBullet *p_bullet =
      new EnemyBullet(kx::Vector(getPosition().getX() + 3, getPosition().getY()));
  p_bullet->setVelocity(aim);
}

void Enemy::jitter() {
  if (--jitter_countdown >= 0) return;
  jitter_countdown = jitter_slowdown;
  const kx::ObjectList heroes = kx::WorldManager::getInstance().objectsOfType("Hero");
  if (!heroes.isEmpty() && heroes[0]->getPosition().getX() > getPosition().getX() - 1) return;
  if (getPosition().getX() > worldWidth()) return;
  const int r = kx::engineRand() % 2;
  kx::Vector next = getPosition();
  // Above the top edge the shift is always down: from y = 0 a draw of 0 gives -1, and the next
  // shift returns to 0.
  if (next.getY() < 0)
    next.setY(next.getY() + 1);
  else
    next.setY(next.getY() + (r == 0 ? -1 : 1));
  setPosition(next);
}

void Enemy::hit(const kx::EventCollision *p_collision) {
  auto *p_hero = dynamic_cast<Hero *>(
      collisionPartner(p_collision->getObject1(), p_collision->getObject2(), "Hero"));
  // The flag stops a second collision, arriving before the deletion, from hurting the hero again
  // and adding another replacement.
  if (!p_hero || destroyed) return;
  p_hero->takeHit();
  Explosion *p_explosion = new Explosion;
  p_explosion->setPosition(getPosition());
  destroy();
  new Enemy;
}

// --- EnemyBullet -----------------------------------------------------------

EnemyBullet::EnemyBullet(kx::Vector start) : Shot(nullptr, "EnemyBullet", start) {}

int EnemyBullet::draw() {
  return kx::DisplayManager::getInstance().drawCharacter(getPosition(), '=', kx::GREEN, 0);
}

void EnemyBullet::hit(const kx::EventCollision *p_collision) {
  if (!collisionPartner(p_collision->getObject1(), p_collision->getObject2(), "Hero")) return;
  playSound("hitping");
  changeDisplay("Points:", tuning::POINTS_HIT_BY_ENEMY);
  kx::WorldManager::getInstance().markForDelete(this);
}

// --- Explosion -------------------------------------------------------------

Explosion::Explosion() : time_to_live(0) {
  // One step per frame: with 5 frames the fifth step deletes it. Without the sprite the count
  // stays 0 and the first step does.
  if (setSprite("explosion") == 0) time_to_live = getAnimation().getSprite()->getFrameCount();
  setSolidness(kx::SPECTRAL);
  registerInterest(kx::STEP_EVENT);
}

// Only launches particles at the given place: the object stays invisible and marks itself for
// deletion at once, so it needs no step events.
Explosion::Explosion(const std::string &label, kx::Vector where) : time_to_live(0) {
  setSolidness(kx::SPECTRAL);
  setVisible(false);
  setType(label + " - Explosion");
  if (setSprite(label) != 0) {
    kx::LogManager::getInstance().writeLog(
        "Explosion::Explosion(): Error! Unable to find sprite: %s", label.c_str());
  } else {
    kx::explode(getAnimation().getSprite(), getAnimation().getIndex(), where, 5, 1.0f, 1.0f);
  }
  kx::WorldManager::getInstance().markForDelete(this);
}

int Explosion::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::STEP_EVENT) {
    if (--time_to_live <= 0) kx::WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  return 0;
}
