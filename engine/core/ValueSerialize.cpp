// Byte records of Vector (x, y) and Box (corner, horizontal, vertical).

#include "core/Box.h"
#include "core/Vector.h"
#include "core/internal/SerializeBytes.h"
#include "core/utility.h"

namespace kx {

// The record is x then y, with no tag or length, so deserialize() must read in the same order.
int Vector::serialize(std::stringstream *p_ss) const {
  bytes::writeFloat(p_ss, x);
  bytes::writeFloat(p_ss, y);
  return checkStream("Vector::serialize()", *p_ss);
}

int Vector::deserialize(std::stringstream *p_ss) {
  bytes::readFloat(p_ss, x);
  bytes::readFloat(p_ss, y);
  return checkStream("Vector::deserialize()", *p_ss);
}

// The corner's own result is dropped because a failed stream stays failed, so the final check
// covers it too.
int Box::serialize(std::stringstream *p_ss) const {
  corner.serialize(p_ss);
  bytes::writeFloat(p_ss, horizontal);
  bytes::writeFloat(p_ss, vertical);
  return checkStream("Box::serialize()", *p_ss);
}

// Reads four floats in the order written: corner x, corner y, horizontal, vertical.
int Box::deserialize(std::stringstream *p_ss) {
  corner.deserialize(p_ss);
  bytes::readFloat(p_ss, horizontal);
  bytes::readFloat(p_ss, vertical);
  return checkStream("Box::deserialize()", *p_ss);
}

}  // namespace kx
