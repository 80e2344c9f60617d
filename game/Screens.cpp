/*
 * Runs the title screen and builds a game from it, and keeps the two displays. Keys reach
 * GameStart as keyboard events: TAB switches the controls screen through showControls(), and P
 * calls start(), which sets the title aside and creates the game's objects. From then on the
 * displays change through view events handled by their base class, matched by the texts "Points:"
 * and "Health:", so those texts must agree with the tags other code sends. Point also counts
 * engine steps.
 */
#include "Screens.h"

#include "Enemy.h"
#include "Hero.h"
#include "Scenery.h"
#include "Tuning.h"
#include "audio/Music.h"
#include "common.h"
#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "graphics/ResourceManager.h"
#include "world/WorldManager.h"

// --- GameStart -------------------------------------------------------------

GameStart::GameStart() : p_music(nullptr) {
  setType("GameStart");
  setSprite("gamestart");
  setLocation(kx::CENTER_CENTER);
  setAltitude(3);
  registerInterest(kx::KEYBOARD_EVENT);
  p_music = kx::ResourceManager::getInstance().getMusic("startMusic");
  if (p_music) p_music->play(true);
}

int GameStart::draw() {
  return kx::Object::draw();
}

int GameStart::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() != kx::KEYBOARD_EVENT) return 0;
  const auto *p_keyboard = static_cast<const kx::EventKeyboard *>(p_e);
  switch (p_keyboard->getKey()) {
    case kx::Keyboard::TAB:
      if (p_keyboard->getKeyboardAction() == kx::KEY_PRESSED) showControls(true);
      if (p_keyboard->getKeyboardAction() == kx::KEY_RELEASED) showControls(false);
      break;
    case kx::Keyboard::P:
      // Stopped first because the Ground that start() creates plays the same music again.
      if (p_music) p_music->stop();
      start();
      break;
    case kx::Keyboard::Q:
      kx::GameManager::getInstance().setGameOver(true);
      break;
    default:
      break;
  }
  return 1;
}

void GameStart::start() {
  const float w = worldWidth();
  const float h = worldHeight();
  // The title is only deactivated, not deleted, since it is needed again when the game is over.
  setActive(false);
  new Point;
  new Health;
  for (int i = 0; i < tuning::ENEMY_COUNT; ++i) new Enemy;
  new Hero;
  new Ground;
  new Target;
  new Target(kx::Vector(w + 45, h - 3));
  // The pieces start 80 columns apart, half of the CITY layer's jump of 160, so they keep taking
  // turns.
  new BackgroundMid(kx::Vector(w - 40, h - 5));
  new BackgroundMid(kx::Vector(w + 40, h - 5));
}

// --- GameControls ----------------------------------------------------------

GameControls::GameControls() {
  setType("GameControls");
  setSprite("gamecontrols");
  setLocation(kx::CENTER_CENTER);
  // One above the title's altitude of 3, so that this picture covers it.
  setAltitude(4);
}

int GameControls::draw() {
  return kx::Object::draw();
}

void showControls(bool active) {
  // The argument asks for inactive objects too; without them a hidden controls screen could not be
  // found and shown again.
  const kx::ObjectList objects = kx::WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < objects.getCount(); ++i)
    if (objects[i]->getType() == "GameControls") objects[i]->setActive(active);
}

// --- Point and Health ------------------------------------------------------

Point::Point() {
  setType("ViewObject");
  setLocation(kx::TOP_RIGHT);
  setViewString("Points:");
  setColor(kx::GREEN);
  setValue(0);
  registerInterest(kx::STEP_EVENT);
}

int Point::eventHandler(const kx::Event *p_e) {
  // The base class goes first so that score changes sent as view events are applied; only what it
  // leaves unhandled is checked for a step.
  if (kx::ViewObject::eventHandler(p_e) == 1) return 1;
  if (p_e->getType() == kx::STEP_EVENT) {
    // The step number comes from the event, not from a counter of this display: one created at
    // step 100 gains its first point at step 120.
    if (static_cast<const kx::EventStep *>(p_e)->getStepCount() % tuning::POINTS_STEPS_PER_POINT ==
        0)
      setValue(getValue() + 1);
    return 1;
  }
  return 0;
}

Health::Health() {
  setType("ViewObject");
  setLocation(kx::TOP_LEFT);
  setViewString("Health:");
  setColor(kx::RED);
  setValue(tuning::HERO_HEALTH);
}
