/*
 * Small helpers that fetch the engine's managers anew on each call and keep no state of their own.
 */
#include "common.h"

#include "audio/Sound.h"
#include "core/EventView.h"
#include "graphics/ResourceManager.h"
#include "world/Object.h"
#include "world/WorldManager.h"

float worldWidth() {
  return kx::WorldManager::getInstance().getBoundary().getHorizontal();
}

float worldHeight() {
  return kx::WorldManager::getInstance().getBoundary().getVertical();
}

// A null from getSound is passed over, so a missing sound leaves the game silent but running.
void playSound(const std::string &label) {
  kx::Sound *p_sound = kx::ResourceManager::getInstance().getSound(label);
  if (p_sound) p_sound->play(false);
}

void changeDisplay(const std::string &tag, int delta) {
  const kx::EventView event(tag, delta, true);
  kx::WorldManager::getInstance().onEvent(&event);
}

// Null arguments are skipped; if both objects match, p_a wins.
kx::Object *collisionPartner(kx::Object *p_a, kx::Object *p_b, const std::string &type) {
  if (p_a && p_a->getType() == type) return p_a;
  if (p_b && p_b->getType() == type) return p_b;
  return nullptr;
}
