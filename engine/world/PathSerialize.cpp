// Byte record of Path: the number of waypoints (8 bytes), then each waypoint as a Vector.

#include "core/internal/SerializeBytes.h"
#include "core/utility.h"
#include "world/Path.h"

namespace kx {

int Path::serialize(std::stringstream *p_ss) const {
  bytes::writeU64(p_ss, waypoints.size());
  for (const Vector &w : waypoints) w.serialize(p_ss);
  return checkStream("Path::serialize()", *p_ss);
}

int Path::deserialize(std::stringstream *p_ss) {
  std::uint64_t count = 0;
  // Each waypoint takes 8 bytes: a count the stream cannot hold fails it here.
  if (bytes::readLength(p_ss, count, 8)) {
    waypoints.clear();
    index = 0;
    waypoints.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; i++) {
      Vector w;
      w.deserialize(p_ss);
      waypoints.push_back(w);
    }
  }
  return checkStream("Path::deserialize()", *p_ss);
}

}  // namespace kx
