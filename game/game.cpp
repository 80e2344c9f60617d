/*
 * Loads the resources under short labels and then fills the world with the title screen and the
 * scenery that outlasts a game. loadResources() must run before populateWorld(), because
 * constructors look up their sprites and music by these labels. A label changed here must change
 * in the classes that use it.
 */
#include "game.h"

#include "Scenery.h"
#include "Screens.h"
#include "Sounds.h"
#include "common.h"
#include "core/EngineRandom.h"
#include "graphics/ResourceManager.h"

void loadResources() {
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  static const char *const sprites[][2] = {
      {"sprites/ship-spr.txt", "ship"},
      {"sprites/bullet-spr.txt", "bullet"},
      {"sprites/saucer-spr.txt", "enemy"},
      {"sprites/explosion-spr.txt", "explosion"},
      {"sprites/ground-spr.txt", "ground"},
      {"sprites/target1-spr.txt", "target1"},
      {"sprites/target2-spr.txt", "target2"},
      {"sprites/target3-spr.txt", "target3"},
      {"sprites/bomb-spr.txt", "bomb"},
      {"sprites/background-mountain-spr.txt", "mountain"},
      {"sprites/background-cityskyline-spr.txt", "city"},
      {"sprites/background-cloud1-spr.txt", "cloud1"},
      {"sprites/background-cloud2-spr.txt", "cloud2"},
      {"sprites/background-cloud3-spr.txt", "cloud3"},
      {"sprites/gamestart-spr.txt", "gamestart"},
      {"sprites/gameover-spr.txt", "gameover"},
      {"sprites/gamecontrols-spr.txt", "gamecontrols"},
  };
  for (const auto &sprite : sprites) resources.loadSprite(sprite[0], sprite[1]);
  // Has to precede the loads below, since some builds create the sound files only in this call.
  prepareSounds();
  static const char *const sounds[][2] = {
      {"sounds/fire.wav", "fire"},           {"sounds/explode2.wav", "explode"},
      {"sounds/game-over.wav", "game-over"}, {"sounds/tm_wetTissue.wav", "wetTissue"},
      {"sounds/hit.wav", "hitping"},
  };
  for (const auto &sound : sounds) resources.loadSound(sound[0], sound[1]);
  resources.loadMusic("sounds/Tamsol_PA3_var.wav", "startMusic");
}

void populateWorld() {
  const float w = worldWidth();
  const float h = worldHeight();
  new GameStart;
  GameControls *p_controls = new GameControls;
  // Hidden until TAB is held; showControls() then activates it.
  p_controls->setActive(false);
  new BackgroundFar(kx::Vector(w - 40, h - 7));
  new BackgroundFar(kx::Vector(w + 40, h - 7));
  // The clouds start beyond the right edge, 25 columns apart: 90, 115, 140 and 165 in a world 80
  // wide.
  for (float x : {w + 10, w + 35, w + 60, w + 85}) {
    const float y = static_cast<float>(kx::engineRand() % 5 + 4);
    new BackgroundCloud(kx::Vector(x, y));
  }
}
