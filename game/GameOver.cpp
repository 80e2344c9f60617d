/*
 * Holds the end-of-game picture for one pass of its animation, then clears up. Step events run the
 * countdown, and at zero the object marks itself for deletion; the destructor then removes the
 * game's objects by type name and wakes the title.
 */
#include "GameOver.h"

#include <string>

#include "common.h"
#include "graphics/Sprite.h"
#include "world/WorldManager.h"

int GameOver::live_count = 0;

GameOver::GameOver() : time_to_live(0) {
  live_count++;
  setType("GameOver");
  if (setSprite("gameover") == 0) {
    const kx::Sprite *p_sprite = getAnimation().getSprite();
    // A slowdown of 5 and 4 frames give 20 steps. If the sprite does not load, the 0 stays and the
    // first step ends the screen.
    time_to_live = p_sprite->getSlowdown() * p_sprite->getFrameCount();  // one run of it
  }
  setLocation(kx::CENTER_CENTER);
  registerInterest(kx::STEP_EVENT);
  playSound("game-over");
}

GameOver::~GameOver() {
  live_count--;
  kx::WorldManager &world_manager = kx::WorldManager::getInstance();
  // While the engine shuts down the world deletes everything itself.
  if (!world_manager.isStarted()) return;
  // The list must include inactive objects, since GameStart::start() has deactivated the title.
  const kx::ObjectList objects = world_manager.getAllObjects(true);
  for (int i = 0; i < objects.getCount(); ++i) {
    kx::Object *p_o = objects[i];
    const std::string kind = p_o->getType();
    if (kind == "GameStart") {
      p_o->setActive(true);  // the title returns
    } else if (kind == "ViewObject" || kind == "Enemy" || kind == "Ground" || kind == "Target" ||
               kind == "Reticle" || kind == "BackgroundCity" || kind == "Bomb") {
      world_manager.markForDelete(p_o);
    }
  }
}

int GameOver::eventHandler(const kx::Event *p_e) {
  if (p_e->getType() == kx::STEP_EVENT) {
    if (--time_to_live <= 0) kx::WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  return 0;
}

int GameOver::draw() {
  return kx::Object::draw();
}
