#pragma once
/// \file
/// Box: an axis-aligned rectangle; both edges are included in every test.

#include <iosfwd>
#include <string>

#include "core/Vector.h"

namespace kx {

/// A top-left corner with horizontal and vertical extents.
class Box {
 public:
  Box() : horizontal(0), vertical(0) {}
  Box(Vector init_corner, float init_horizontal, float init_vertical)
      : corner(init_corner), horizontal(init_horizontal), vertical(init_vertical) {}

  Vector getCorner() const { return corner; }
  void setCorner(Vector new_corner) { corner = new_corner; }
  float getHorizontal() const { return horizontal; }
  void setHorizontal(float new_horizontal) { horizontal = new_horizontal; }
  float getVertical() const { return vertical; }
  void setVertical(float new_vertical) { vertical = new_vertical; }

  bool operator==(const Box &other) const {
    return corner == other.corner && horizontal == other.horizontal && vertical == other.vertical;
  }
  bool operator!=(const Box &other) const { return !(*this == other); }

  /// e.g. "(0,0) h: 80 v: 24".
  std::string toString() const;

  /// Writes the record to the stream (see SerializeBytes.h). Returns 0, or -1 when the
  /// stream is bad afterwards.
  int serialize(std::stringstream *p_ss) const;
  /// Reads a record written by serialize. Returns 0, or -1 when the stream is bad.
  int deserialize(std::stringstream *p_ss);

 private:
  Vector corner;
  float horizontal;
  float vertical;
};

}  // namespace kx
