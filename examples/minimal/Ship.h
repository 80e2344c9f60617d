#pragma once
// The example's one game object. This file and Ship.cpp include the engine's headers in
// the short form ("world/Object.h"); main.cpp uses the prefixed form
// (<kestrix/core/GameManager.h>). A game may use either.

#include "core/Event.h"
#include "world/Object.h"

/// The player's ship: drawn as '@', moved with W, A, S and D; Q ends the game.
class Ship : public kx::Object {
 public:
  Ship();
  int eventHandler(const kx::Event *p_e) override;
  // No sprite file needed: the ship draws itself as one character.
  int draw() override;
};
