#pragma once
/// \file
/// Vector: a 2-D position, velocity or direction in character cells.

#include <iosfwd>
#include <string>

namespace kx {

/// Two floats: x grows to the right, y downwards.
class Vector {
 public:
  Vector() : x(0), y(0) {}
  Vector(float init_x, float init_y) : x(init_x), y(init_y) {}

  float getX() const { return x; }
  float getY() const { return y; }
  void setX(float new_x) { x = new_x; }
  void setY(float new_y) { y = new_y; }
  void setXY(float new_x, float new_y) {
    x = new_x;
    y = new_y;
  }

  float getMagnitude() const;
  /// Scales to length 1; a zero vector stays zero.
  void normalize();
  void scale(float s);

  Vector operator+(const Vector &other) const { return Vector(x + other.x, y + other.y); }
  Vector operator-(const Vector &other) const { return Vector(x - other.x, y - other.y); }
  Vector &operator+=(const Vector &other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  bool operator==(const Vector &other) const { return x == other.x && y == other.y; }
  bool operator!=(const Vector &other) const { return !(*this == other); }

  /// "(x,y)", e.g. "(1.5,-2)".
  std::string toString() const;

  /// Writes the record to the stream (see SerializeBytes.h). Returns 0, or -1 when the
  /// stream is bad afterwards.
  int serialize(std::stringstream *p_ss) const;
  /// Reads a record written by serialize. Returns 0, or -1 when the stream is bad.
  int deserialize(std::stringstream *p_ss);

 private:
  float x;
  float y;
};

}  // namespace kx
