/*
 * Moves everything that scrolls past the ship and settles what happens when something touches the
 * ground or a target. The engine drives it through events: leaving the world makes a background
 * piece jump right and a target replace itself, while a collision goes to the object's hit(),
 * which looks for the partner it cares about by type name. Scores and health go out as changes to
 * the displays tagged "Points:" and "Health:". Objects made with new are not kept or freed here,
 * because the world owns them. Pictures, cloud heights and speech lines all draw from
 * engineRand(), so the order of those calls is part of the behaviour.
 */
#include "Scenery.h"

#include "Enemy.h"
#include "Hero.h"
#include "Tuning.h"
#include "Weapons.h"
#include "audio/Music.h"
#include "common.h"
#include "core/EngineRandom.h"
#include "core/EventOut.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "world/WorldManager.h"

// --- Background layers -----------------------------------------------------

namespace {
const char *const CLOUD_PICTURES[] = {"cloud1", "cloud2", "cloud3"};
const char *const MOUNTAIN_PICTURES[] = {"mountain"};
const char *const CITY_PICTURES[] = {"city"};
}  // namespace

// The jump of 100 is four times the 25 columns between the four clouds made at start-up, so a
// returning cloud keeps its distance from the others.
const BackgroundLayer CLOUDS = {CLOUD_PICTURES, 3, "background", tuning::CLOUD_SPEED, 0, 100, true};
// Two pieces stand 80 columns apart and each jumps by twice that. With one at -41 and the other at
// 39, the first lands at 119, again 80 behind its neighbour.
const BackgroundLayer MOUNTAINS = {
    MOUNTAIN_PICTURES, 1, "background", tuning::MOUNTAIN_SPEED, 0, 160, false};
const BackgroundLayer CITY = {CITY_PICTURES, 1,    "BackgroundCity", tuning::CITY_SPEED, 1,
                              160,           false};

// Only a reference to the layer is kept, so the layer must outlive the object; the three constants
// above do.
Background::Background(const BackgroundLayer &background_layer, kx::Vector start)
    : layer(background_layer) {
  // A layer with a single picture draws no random number, so of these layers only the clouds
  // advance the random sequence here.
  const int picture = layer.picture_count > 1 ? kx::engineRand() % layer.picture_count : 0;
  setSprite(layer.pictures[picture]);
  setType(layer.type);
  setSolidness(kx::SPECTRAL);
  setVelocity(kx::Vector(-layer.speed, 0));
  setPosition(start);
  setAltitude(layer.altitude);
}

int Background::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() != kx::OUT_EVENT) return 0;
  const float y =
      layer.new_height ? static_cast<float>(kx::engineRand() % 5 + 4) : getPosition().getY();
  // The jump is relative to the present position, not to a fixed column, which keeps the spacing
  // between the pieces of a layer.
  setPosition(kx::Vector(getPosition().getX() + layer.wrap, y));
  return 1;
}

BackgroundCloud::BackgroundCloud(kx::Vector start) : Background(CLOUDS, start) {}

BackgroundFar::BackgroundFar(kx::Vector start) : Background(MOUNTAINS, start) {}

BackgroundMid::BackgroundMid(kx::Vector start) : Background(CITY, start) {}

// --- Ground ----------------------------------------------------------------

Ground::Ground() : p_music(nullptr) {
  setSprite("ground");
  setType("Ground");
  setPosition(kx::Vector(40, 22));
  // The title screen stops this music before it builds a game, so playing it here starts it for
  // that game.
  p_music = kx::ResourceManager::getInstance().getMusic("startMusic");
  if (p_music) p_music->play(true);
}

Ground::~Ground() {
  if (p_music) {  // the music starts over when a game ends
    p_music->stop();
    p_music->play(true);
  }
}

int Ground::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::COLLISION_EVENT) {
    hit(static_cast<const kx::EventCollision *>(p_e));
    return 1;
  }
  return 0;
}

void Ground::hit(const kx::EventCollision *p_collision) {
  kx::Object *p_hero =
      collisionPartner(p_collision->getObject1(), p_collision->getObject2(), "Hero");
  if (!p_hero) return;
  // This changes the display only. What ends the game is marking the ship below, whatever health
  // it had left.
  changeDisplay("Health:", tuning::HEALTH_GROUND_CRASH);
  kx::DisplayManager::getInstance().shakeScreen(tuning::SHAKE_X, tuning::SHAKE_Y,
                                                tuning::SHAKE_STEPS, false);
  // Marking defers the deletion, so the ship's position can still be read for the explosion.
  kx::WorldManager::getInstance().markForDelete(p_hero);
  Explosion *p_explosion = new Explosion;
  p_explosion->setPosition(p_hero->getPosition());
  playSound("explode");
}

// --- Dialogue --------------------------------------------------------------

std::string Dialogue::randomLine() {
  static const char *const lines[] = {
      "WE GONNA TO DIEEEEE~~~", "HELP",     "NO NO NO",           "SAVE US!", "......",
      "WE'LL NEVER SURRENDER!", "STOP'EM!", "WHY ARE YOU FLYING", "RUN~~~"};
  // The 9 must equal the number of lines above: indexes run from 0 to 8, and a larger divisor
  // would read past the array.
  return lines[kx::engineRand() % 9];
}

Dialogue::Dialogue() {
  setType("Dialogue");
  setBorder(true);
  setDrawValue(false);
  setColor(kx::CYAN);
  setPosition(kx::Vector(0, 0));
  setVelocity(kx::Vector(0, 0));
  setAltitude(3);
  setViewString(randomLine());
}

// --- Target ----------------------------------------------------------------

Target::Target() : p_dialogue(nullptr), destroyed(false) {
  build(kx::Vector(worldWidth() + 5, worldHeight() - 3));
}

Target::Target(kx::Vector start) : p_dialogue(nullptr), destroyed(false) {
  build(start);
}

void Target::build(kx::Vector start) {
  // The bubble is an object of its own: it draws a first line now and is given a
  // second one below, which is the one shown.
  p_dialogue = new Dialogue;
  static const char *const pictures[] = {"target1", "target2", "target3"};
  // This is the second of three random draws per target, between the bubble's first line and the
  // line shown. Dropping or moving one shifts the random choices that follow.
  setSprite(pictures[kx::engineRand() % 3]);
  setType("Target");
  setSolidness(kx::SOFT);
  setVelocity(kx::Vector(-tuning::TARGET_SPEED, 0));
  setPosition(start);
  registerInterest(BOMB_EVENT);
  p_dialogue->setViewString(Dialogue::randomLine());
  p_dialogue->setPosition(kx::Vector(start.getX(), start.getY() - 3));
  // Nothing else ties the bubble to its target: equal velocities keep it three rows above, so a
  // change to one speed must be made to both.
  p_dialogue->setVelocity(kx::Vector(-tuning::TARGET_SPEED, 0));
}

Target::~Target() {
  // In a running world the bubble goes in the same deletion pass; while the world
  // shuts down it deletes every object, the bubble included, by itself.
  kx::WorldManager &world_manager = kx::WorldManager::getInstance();
  if (p_dialogue && world_manager.isStarted()) world_manager.markForDelete(p_dialogue);
}

int Target::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::COLLISION_EVENT) {
    hit(static_cast<const kx::EventCollision *>(p_e));
    return 1;
  }
  if (p_e->getType() == kx::OUT_EVENT) {
    // Targets start beyond the right edge, so the test on x accepts only an exit on the left. The
    // flag skips a target that was already hit and replaced.
    if (getPosition().getX() < 0 && !destroyed) replace();
    return 1;
  }
  return 0;
}

// The flag is set first, so any later event for this target finds it spent. The successor keeps
// the row and starts relative to this one: rammed at column 30, it reappears at 115.
void Target::replace() {
  destroyed = true;
  new Target(kx::Vector(getPosition().getX() + 85, getPosition().getY()));
  kx::WorldManager::getInstance().markForDelete(this);
}

void Target::hit(const kx::EventCollision *p_collision) {
  // Two objects that both move can meet twice in one step: score and replace once.
  if (destroyed) return;
  kx::Object *p_one = p_collision->getObject1();
  kx::Object *p_two = p_collision->getObject2();
  // With no hero in the collision the partner is null, the cast passes null on and the branch is
  // skipped.
  if (auto *p_hero = dynamic_cast<Hero *>(collisionPartner(p_one, p_two, "Hero"))) {
    playSound("explode");
    changeDisplay("Health:", tuning::HEALTH_TARGET_RAMMED);
    p_hero->takeHit();
    Explosion *p_explosion = new Explosion;
    p_explosion->setPosition(getPosition());
    changeDisplay("Points:", tuning::POINTS_TARGET);
    replace();
  }
  if (destroyed) return;
  if (collisionPartner(p_one, p_two, "Bomb")) {
    playSound("explode");
    changeDisplay("Points:", tuning::POINTS_TARGET);
    kx::LogManager::getInstance().writeLog("EXPLOSION");
    replace();
  }
}
