/*
 * Holds a sprite's frames in a vector under a limit fixed at construction: pushFrame appends until
 * the limit is reached, and getFrame and draw check their index against the frames stored so far.
 */
#include "graphics/Sprite.h"

#include <algorithm>
#include <exception>

#include "core/LogManager.h"

namespace kx {

namespace {
// Frames reserved up front; more storage is taken as frames arrive.
const int INITIAL_FRAME_RESERVE = 8;
}  // namespace

Sprite::Sprite(int max_frames)
    : width(0),
      height(0),
      max_frame_count(0),
      frame_count(0),
      color(WHITE),
      slowdown(1),
      transparency(0),
      label("[Undefined]") {
  if (max_frames < 0) {
    LogManager::getInstance().writeLog("Sprite::Sprite(): Error! Unable to allocate %d frames.",
                                       max_frames);
    return;
  }
  try {
    // A capacity of 3 reserves 3 frames; 1000 reserves only 8.
    frames.reserve(static_cast<std::size_t>(std::min(max_frames, INITIAL_FRAME_RESERVE)));
  } catch (const std::exception &) {
    LogManager::getInstance().writeLog("Sprite::Sprite(): Error! Unable to allocate %d frames.",
                                       max_frames);
    return;
  }
  // Set last, so both early returns leave the limit at 0 and pushFrame then refuses every frame.
  max_frame_count = max_frames;
}

Sprite::~Sprite() = default;

int Sprite::pushFrame(const Frame &new_frame) {
  if (frame_count >= max_frame_count) return -1;
  try {
    frames.push_back(new_frame);
  } catch (const std::exception &) {
    return -1;
  }
  // Counted only after push_back succeeds, keeping frame_count equal to frames.size().
  frame_count++;
  return 0;
}

Frame Sprite::getFrame(int frame_number) const {
  if (frame_number < 0 || frame_number >= frame_count) return Frame();
  return frames[static_cast<std::size_t>(frame_number)];
}

int Sprite::draw(int frame_number, Vector position, char new_transparency) const {
  if (frame_number < 0 || frame_number >= frame_count) return 0;
  // Transparency comes from the caller; the sprite's own stored value is not consulted here.
  return frames[static_cast<std::size_t>(frame_number)].draw(position, color, new_transparency);
}

}  // namespace kx
