// Particles keep none of their own attributes in the stream: only the Object's.

#include "core/LogManager.h"
#include "world/Particle.h"

namespace kx {

int Particle::serialize(std::stringstream *p_ss, unsigned int attr) {
  LogManager::getInstance().writeLog(
      1, "Particle::serialize(): Warning!  Particles attributes are not serialized.");
  return Object::serialize(p_ss, attr);
}

int Particle::deserialize(std::stringstream *p_ss, unsigned int *p_a) {
  LogManager::getInstance().writeLog(
      1, "Particle::deserialize(): Warning!  Cannot deserialize particles.");
  return Object::deserialize(p_ss, p_a);
}

}  // namespace kx
