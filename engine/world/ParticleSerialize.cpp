#include "world/Particle.h"

namespace kx {

// The byte-stream form of a particle is not written yet: both directions report failure.
int Particle::serialize(std::stringstream *, unsigned int) { return -1; }

int Particle::deserialize(std::stringstream *, unsigned int *) { return -1; }

}  // namespace kx
