/*
 * Formats a box as one line of text.
 */
#include "core/Box.h"

#include "core/utility.h"

namespace kx {

std::string Box::toString() const {
  // Without `kx::`, the name would find this argumentless member.
  return corner.toString() + " h: " + kx::toString(horizontal) + " v: " + kx::toString(vertical);
}

}  // namespace kx
