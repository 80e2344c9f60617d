#pragma once
/// \file
/// Particle, Debris and explode(): short-lived decorations that never collide.

#include "core/Color.h"
#include "core/Vector.h"
#include "world/Object.h"

namespace kx {

class Sprite;

/// A small coloured circle that lives for a number of steps, then deletes itself; it
/// also deletes itself when it leaves the world. SPECTRAL, at the top altitude, id 0
/// (particles do not use up ids).
class Particle : public Object {
 public:
  Particle(float size, int lifetime, unsigned char opacity, Color color);
  ~Particle() override;

  /// Counts the lifetime down on each step; deletes the particle when it runs out or
  /// when it leaves the world. Returns 1 for those events, else 0.
  int eventHandler(const Event *p_e) override;
  int serialize(std::stringstream *p_ss, unsigned int attr = 0) override;
  int deserialize(std::stringstream *p_ss, unsigned int *p_a = nullptr) override;

  int getLifetime() const { return lifetime; }

 private:
  int lifetime;
};

/// A particle that shows one character instead of a shape and turns it a little on
/// every draw.
class Debris : public Particle {
 public:
  Debris(int lifetime, unsigned char opacity, Color color, Vector velocity, char32_t character,
         float rotation);

  /// Turns by the rotation (kept within 0..360), then draws the character turned by the
  /// angle. Returns the display's result.
  int draw() override;

  char32_t getCharacter() const { return character; }
  Color getColor() const { return color; }
  float getRotation() const { return rotation; }
  float getAngle() const { return angle; }

 private:
  char32_t character;
  Color color;
  float rotation;
  float angle;
};

/// Breaks one frame of the sprite into one Debris per visible character, each flying
/// away from the sprite's centre at `position`. Each character draws six values from
/// the engine's generator (`engineRand`), so a seed repeats an explosion. Returns 0, or -1 (logged)
/// without a sprite.
int explode(const Sprite *p_sprite, int frame_index, Vector position, int lifetime, float speed,
            float rotation);

}  // namespace kx
