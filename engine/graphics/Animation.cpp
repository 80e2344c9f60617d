#include "graphics/Animation.h"

#include <climits>

#include "graphics/Sprite.h"

namespace kx {

Animation::Animation() : p_sprite(nullptr), index(0), slowdown_count(0) {}

void Animation::setSprite(Sprite *p_new_sprite) {
  if (p_new_sprite) name = p_new_sprite->getLabel();
  p_sprite = p_new_sprite;
  index = 0;
}

int Animation::draw(Vector position) {
  if (!p_sprite) return 0;

  const int result = p_sprite->draw(index, position, p_sprite->getTransparency());

  // Frozen: the frame never changes.
  if (slowdown_count == -1) return result;

  // Counts and indices may come from a stream: they stop at the largest int instead of
  // overflowing (the largest count or index is past any sprite's, so both restart at 0).
  if (slowdown_count < INT_MAX) slowdown_count++;
  if (slowdown_count >= p_sprite->getSlowdown()) {
    slowdown_count = 0;
    if (index < INT_MAX) index++;
    if (index >= p_sprite->getFrameCount()) index = 0;
  }
  return result;
}

Box Animation::getBox() const {
  if (!p_sprite) return Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  const float w = static_cast<float>(p_sprite->getWidth());
  const float h = static_cast<float>(p_sprite->getHeight());
  return Box(Vector(-w * 0.5f, -h * 0.5f), w, h);
}

std::string Animation::toString() const {
  return "sprite " + name + ", frame_idx " + std::to_string(index);
}

}  // namespace kx
