#pragma once
/// \file
/// Animation: one object's playback state of a sprite.

#include <iosfwd>
#include <string>

#include "core/Box.h"
#include "core/Vector.h"

namespace kx {

class Sprite;

/// Which sprite an object shows, on which frame, and how many draws the frame has had.
/// The sprite is not owned (the resource manager or the sprite's creator owns it).
class Animation {
 public:
  /// No sprite, empty name, frame 0, slowdown count 0.
  Animation();

  /// Shows the sprite (none allowed) from frame 0. A given sprite's label becomes the
  /// name; none keeps the previous name. The slowdown count is kept.
  void setSprite(Sprite *p_new_sprite);
  Sprite *getSprite() const { return p_sprite; }
  void setName(std::string new_name) { name = new_name; }
  std::string getName() const { return name; }
  void setIndex(int new_index) { index = new_index; }
  int getIndex() const { return index; }
  /// -1 freezes the animation on its frame; 0 resumes it.
  void setSlowdownCount(int new_slowdown_count) { slowdown_count = new_slowdown_count; }
  int getSlowdownCount() const { return slowdown_count; }

  /// Draws the current frame centred on a world position, then advances the animation
  /// (unless frozen) whether or not drawing succeeded. Returns the sprite's draw result;
  /// 0 without a sprite (nothing drawn, nothing advanced).
  int draw(Vector position);
  /// The sprite's bounding box relative to the object's position; just under one cell
  /// (corner (-0.5,-0.5), extents 0.99) without a sprite.
  Box getBox() const;
  /// "sprite <name>, frame_idx <index>".
  std::string toString() const;

  /// Writes the record to the stream (see SerializeBytes.h). Returns 0, or -1 when the
  /// stream is bad afterwards.
  int serialize(std::stringstream *p_ss) const;
  /// Reads a record written by serialize. Returns 0, or -1 when the stream is bad.
  int deserialize(std::stringstream *p_ss);

 private:
  Sprite *p_sprite;
  std::string name;
  int index;
  int slowdown_count;
};

}  // namespace kx
