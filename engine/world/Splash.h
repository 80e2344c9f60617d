#pragma once
/// \file
/// The engine's start-up splash: the name slides in, changes lettering, the emblem
/// rises, settles and rests; any key skips it.

#include "core/Vector.h"
#include "world/Object.h"

namespace kx {

class Sprite;

/// Plays the start-up splash in a game loop of its own. Returns 0, or -1 when the
/// game manager is not started.
int splash();

/// The engine's name in large letters, sliding in from the right edge of the view.
/// Owns its sprite ("splash": two 47 x 8 frames, slanted then upright lettering).
class Splash : public Object {
 public:
  Splash();
  ~Splash() override;
  int eventHandler(const Event *p_e) override;

 private:
  int countdown;
  Sprite *p_sprite;
};

/// The engine's emblem: rises from below the view to its target, then becomes a still
/// picture and ends the splash. Owns its sprite.
class SplashKestrix : public Object {
 public:
  explicit SplashKestrix(Vector target);
  ~SplashKestrix() override;
  int eventHandler(const Event *p_e) override;

 private:
  Vector target;
  int countdown;
  Sprite *p_sprite;
};

}  // namespace kx
