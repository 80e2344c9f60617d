#pragma once
/// \file
/// Small helpers shared by Skyraid's classes.

#include <string>

#include "core/Vector.h"

namespace kx {
class Object;
}

/// The world's horizontal and vertical extents, read each time (80 × 24 by default).
float worldWidth();
float worldHeight();

/// Plays the sound with that label once, when it was loaded.
void playSound(const std::string &label);

/// Sends a view event that changes the display tagged `tag` by `delta`.
void changeDisplay(const std::string &tag, int delta);

/// The first object in the collision whose type is `type`, or none.
kx::Object *collisionPartner(kx::Object *p_a, kx::Object *p_b, const std::string &type);
