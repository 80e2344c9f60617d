// Byte record of Shape: type, size, colour, opacity (13 bytes; no red, green, blue).

#include "core/internal/SerializeBytes.h"
#include "core/utility.h"
#include "graphics/Shape.h"

namespace kx {

int Shape::serialize(std::stringstream *p_ss) const {
  bytes::writeInt(p_ss, static_cast<int>(type));
  bytes::writeFloat(p_ss, size);
  bytes::writeInt(p_ss, static_cast<int>(color));
  p_ss->put(static_cast<char>(opacity));
  return checkStream("Shape::serialize()", *p_ss);
}

int Shape::deserialize(std::stringstream *p_ss) {
  int new_type = static_cast<int>(type);
  bytes::readInt(p_ss, new_type);
  bytes::readFloat(p_ss, size);
  int new_color = static_cast<int>(color);
  bytes::readInt(p_ss, new_color);
  char new_opacity;
  if (p_ss->get(new_opacity)) opacity = static_cast<unsigned char>(new_opacity);
  if (p_ss->good()) {
    setType(new_type);  // an unknown type is logged and ignored
    // A colour outside the table is not stored: the enumeration cannot hold it.
    if (new_color >= BLACK && new_color <= CUSTOM) color = static_cast<Color>(new_color);
  }
  return checkStream("Shape::deserialize()", *p_ss);
}

}  // namespace kx
