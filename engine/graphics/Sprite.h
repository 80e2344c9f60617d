#pragma once
/// \file
/// Sprite: a labelled sequence of frames with one colour, speed and transparency.

#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Vector.h"
#include "graphics/Frame.h"

namespace kx {

/// A fixed-capacity sequence of frames shared by every object that shows it.
/// Created with its capacity, then given its settings, then filled with `pushFrame`.
class Sprite {
 public:
  /// Room for `max_frames` frames. A negative count logs
  /// "Sprite::Sprite(): Error! Unable to allocate %d frames." and leaves a sprite that
  /// accepts no frames. Frame storage grows with the frames actually pushed, so a huge
  /// capacity costs nothing until frames arrive.
  explicit Sprite(int max_frames);
  ~Sprite();
  Sprite(const Sprite &) = delete;
  Sprite &operator=(const Sprite &) = delete;

  /// Stores a copy of the frame after the others. Returns 0, or -1 when the sprite is full.
  int pushFrame(const Frame &new_frame);
  /// A copy of frame `frame_number`; the empty frame when the number is out of range.
  Frame getFrame(int frame_number) const;
  /// Draws frame `frame_number` in the sprite's colour centred on the position.
  /// Returns what Frame::draw returns; 0 when the number is out of range.
  int draw(int frame_number, Vector position, char transparency = 0) const;

  void setWidth(int new_width) { width = new_width; }
  int getWidth() const { return width; }
  void setHeight(int new_height) { height = new_height; }
  int getHeight() const { return height; }
  void setColor(Color new_color) { color = new_color; }
  Color getColor() const { return color; }
  void setSlowdown(int new_sprite_slowdown) { slowdown = new_sprite_slowdown; }
  int getSlowdown() const { return slowdown; }
  void setTransparency(char new_transparency) { transparency = new_transparency; }
  char getTransparency() const { return transparency; }
  void setLabel(std::string new_label) { label = new_label; }
  std::string getLabel() const { return label; }
  int getFrameCount() const { return frame_count; }
  int getMaxFrameCount() const { return max_frame_count; }

 private:
  int width;
  int height;
  int max_frame_count;
  int frame_count;
  Color color;
  int slowdown;
  char transparency;
  std::vector<Frame> frames;
  std::string label;
};

}  // namespace kx
