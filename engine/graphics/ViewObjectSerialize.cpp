#include "graphics/ViewObject.h"

namespace kx {

// The byte-stream form of a view object is not written yet: both directions report
// failure.
int ViewObject::serialize(std::stringstream *, unsigned int) { return -1; }

int ViewObject::deserialize(std::stringstream *, unsigned int *) { return -1; }

}  // namespace kx
