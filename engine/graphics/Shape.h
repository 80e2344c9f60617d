#pragma once
/// \file
/// Shape: a small filled circle, square or triangle drawn in pixels at an object's position.

#include <iosfwd>
#include <string>

#include "core/Color.h"
#include "core/Vector.h"

namespace kx {

enum ShapeType : int {
  UNDEFINED_SHAPE = -1,
  CIRCLE,
  SQUARE,
  TRIANGLE,
};

/// The text form of a shape type: "undefined", "circle", "square" or "triangle".
std::string toString(ShapeType type);

/// A filled figure, copied freely. Every shape draws through the display's one polygon,
/// reconfigured for each draw, so drawing allocates nothing.
class Shape {
 public:
  /// A white, opaque circle of "font_scale" times the smaller whole cell side in pixels.
  Shape();

  /// Stores types from UNDEFINED_SHAPE to TRIANGLE; any other value is logged and ignored.
  void setType(int new_type);
  ShapeType getType() const { return type; }
  void setSize(float new_size) { size = new_size; }
  float getSize() const { return size; }
  void setOpacity(unsigned char new_opacity) { opacity = new_opacity; }
  unsigned char getOpacity() const { return opacity; }
  /// Sets the fill components and makes the colour CUSTOM.
  void setRGB(unsigned char new_red, unsigned char new_green, unsigned char new_blue);
  /// The fill components (for a named colour, as of the last draw).
  void getRGB(unsigned char &out_red, unsigned char &out_green, unsigned char &out_blue) const;
  void setColor(Color new_color) { color = new_color; }
  Color getColor() const { return color; }

  /// Draws the figure at a world position (nothing without a window, or when undefined).
  void draw(Vector world_pos);

  /// For example "circle, size 24.000000, White, 255".
  std::string toString() const;

  /// Writes the record to the stream (see SerializeBytes.h). Returns 0, or -1 when the
  /// stream is bad afterwards.
  int serialize(std::stringstream *p_ss) const;
  /// Reads a record written by serialize. Returns 0, or -1 when the stream is bad.
  int deserialize(std::stringstream *p_ss);

 private:
  Color color;
  unsigned char red;
  unsigned char green;
  unsigned char blue;
  ShapeType type;
  float size;
  unsigned char opacity;
};

}  // namespace kx
