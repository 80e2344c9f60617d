// Byte record of Animation: its sprite's name (8-byte length and bytes), the frame
// index and the slowdown count. The sprite itself is not written: a reader finds it
// by name.

#include "core/internal/SerializeBytes.h"
#include "core/utility.h"
#include "graphics/Animation.h"

namespace kx {

int Animation::serialize(std::stringstream *p_ss) const {
  bytes::writeString(p_ss, name);
  bytes::writeInt(p_ss, index);
  bytes::writeInt(p_ss, slowdown_count);
  return checkStream("Animation::serialize()", *p_ss);
}

int Animation::deserialize(std::stringstream *p_ss) {
  std::string new_name;
  // A name longer than what is left fails the stream before anything is allocated.
  if (!bytes::readString(p_ss, new_name)) return checkStream("Animation::deserialize()", *p_ss);
  name = new_name;
  bytes::readInt(p_ss, index);
  bytes::readInt(p_ss, slowdown_count);
  return checkStream("Animation::deserialize()", *p_ss);
}

}  // namespace kx
