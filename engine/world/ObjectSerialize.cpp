#include "world/Object.h"

namespace kx {

// The byte-stream form of an object's attributes is not written yet: both directions
// report failure.
int Object::serialize(std::stringstream *, unsigned int) { return -1; }

int Object::deserialize(std::stringstream *, unsigned int *) { return -1; }

}  // namespace kx
