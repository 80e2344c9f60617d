/*
 * Short-lived visual objects set not to collide, and the routine that breaks a sprite frame into
 * them. A particle counts its lifetime down on step events and asks the world to delete it when
 * that runs out or an out event arrives. explode makes one Debris for a non-transparent cell, with
 * an outward velocity and a spin, and keeps no pointer, since the world owns it. Debris draws its
 * character instead of the base's circle.
 */
#include "world/Particle.h"

#include <cstdlib>

#include "core/EngineRandom.h"
#include "core/EventOut.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "graphics/Sprite.h"
#include "world/WorldManager.h"

namespace kx {

Particle::Particle(float size, int init_lifetime, unsigned char opacity, Color color)
    : lifetime(init_lifetime) {
  unsigned char red = 0, green = 0, blue = 0;
  colorToRGB(color, red, green, blue);
  setSolidness(SPECTRAL);
  setType("Particle");
  setAltitude(MAX_ALTITUDE);
  // Id 0 lies below the counter, which starts at 1, so taking it leaves the counter alone. The id
  // taken by the base constructor can then be given back, and particles use up none.
  setId(0);
  releaseLastId();
  Shape dot;
  dot.setType(CIRCLE);
  dot.setRGB(red, green, blue);
  dot.setSize(size);
  dot.setOpacity(opacity);
  setShape(dot);
  registerInterest(STEP_EVENT);
}

Particle::~Particle() = default;

int Particle::eventHandler(const Event *p_e) {
  const std::string &event_type = p_e->getType();
  if (event_type == STEP_EVENT) {
    lifetime--;
    // A starting lifetime of 1 or less ends on the first step event.
    if (lifetime <= 0) WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  if (event_type == OUT_EVENT) {
    WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  return 0;
}

Debris::Debris(int init_lifetime, unsigned char opacity, Color init_color, Vector velocity,
               char32_t init_character, float init_rotation)
    : Particle(1.0f, init_lifetime, opacity, init_color),
      character(init_character),
      color(init_color),
      rotation(init_rotation),
      angle(0) {
  setType("Debris");
  setVelocity(velocity);
  Shape none = getShape();
  none.setType(UNDEFINED_SHAPE);
  setShape(none);
}

int Debris::draw() {
  angle += rotation;
  // One turn is corrected per draw, enough for rotations within 360 either way: 350 plus 20 gives
  // 370, then 10.
  if (angle < 0) angle += 360;
  if (angle > 360) angle -= 360;
  return DisplayManager::getInstance().drawCharacter(getPosition(), character, color, angle);
}

namespace {

// One random value in 0..32767. The jitter below divides by 32767, which is written for
// that range; the engine's generator (like this C library's rand()) reaches 2^31 - 1, so
// only its low 15 bits are used. Still exactly one draw per value, so a seed repeats an
// explosion.
int rand15() {
  return engineRand() & 0x7FFF;
}

}  // namespace

int explode(const Sprite *p_sprite, int frame_index, Vector position, int lifetime, float speed,
            float rotation) {
  if (!p_sprite) {
    LogManager::getInstance().writeLog("explode(): Warning! sprite is NULL.");
    return -1;
  }
  const std::u32string characters = p_sprite->getFrame(frame_index).getCells();
  if (characters.empty()) return 0;
  const int width = p_sprite->getWidth();
  const int height = p_sprite->getHeight();
  const char transparency = p_sprite->getTransparency();
  // The lifetime spread is a remainder modulo a quarter of the lifetime; below 4 that
  // quarter is 0 and there is no spread.
  const int spread = lifetime / 4;
  for (int r = 0; r < height; r++) {
    for (int c = 0; c < width; c++) {
      const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(c);
      if (i >= characters.size()) return 0;
      const char32_t ch = characters[i];
      // Going through unsigned char keeps a negative char from widening to a huge char32_t that
      // matches no cell.
      if (ch == static_cast<char32_t>(static_cast<unsigned char>(transparency))) continue;
      // Cells are centred on the position: width 3 gives x offsets -1, 0 and 1.
      const Vector p(
          position.getX() + static_cast<float>(c) - static_cast<float>(width - 1) * 0.5f,
          position.getY() + static_cast<float>(r) - static_cast<float>(height - 1) * 0.5f);
      Vector d = p - position;
      d.setX(d.getX() + static_cast<float>(rand15()) / 32767.0f * 1.5f - 0.75f);
      d.setY(d.getY() + static_cast<float>(rand15()) / 32767.0f * 1.5f - 0.75f);
      d.normalize();
      // Drawn even when there is no spread, so the number of draws per cell stays the same.
      const int draw_life = rand15();
      // A lifetime of 20 gives 20 - 2 + (0 to 4), so 18 to 22.
      const int life = lifetime - lifetime / 8 + (spread > 0 ? draw_life % spread : 0);
      // The length runs from half of speed to just under speed.
      d.scale(static_cast<float>(rand15() % 1000) * (speed / 2) / 1000 + speed / 2);
      float spin = static_cast<float>(rand15() % 1000) * (rotation / 2) / 1000 + rotation / 2;
      if (rand15() % 2 == 0) spin = -spin;
      Debris *p_debris = new Debris(life, 255, p_sprite->getColor(), d, ch, spin);
      p_debris->setPosition(p);
    }
  }
  return 0;
}

}  // namespace kx
