/*
 * Computes length, scaling and text for Vector; normalize() takes the length before changing
 * either component, so both are divided by the same value.
 */
#include "core/Vector.h"

#include <cmath>

#include "core/utility.h"

namespace kx {

float Vector::getMagnitude() const {
  return std::sqrt(x * x + y * y);
}

void Vector::normalize() {
  const float length = getMagnitude();
  if (length > 0) {
    x /= length;
    y /= length;
  }
}

void Vector::scale(float s) {
  x *= s;
  y *= s;
}

std::string Vector::toString() const {
  return "(" + kx::toString(x) + "," + kx::toString(y) + ")";
}

}  // namespace kx
