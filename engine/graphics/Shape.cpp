/*
 * Turns a shape's type, size, colour and opacity into one figure in pixels and hands it to the
 * display's front end. The colour is either a named one, looked up at each draw, or CUSTOM, which
 * uses the stored red, green and blue. Drawing needs a front end that shows frames; otherwise it
 * ends after a log line.
 */
#include "graphics/Shape.h"

#include <cstdio>

#include "core/Config.h"
#include "core/LogManager.h"
#include "core/utility.h"
#include "graphics/DisplayManager.h"
#include "graphics/internal/DisplayBackend.h"

namespace kx {

std::string toString(ShapeType type) {
  switch (type) {
    case CIRCLE:
      return "circle";
    case SQUARE:
      return "square";
    case TRIANGLE:
      return "triangle";
    default:
      return "undefined";
  }
}

Shape::Shape() : color(WHITE), red(0), green(0), blue(0), type(CIRCLE), size(0), opacity(255) {
  const float smaller = cellWidth() < cellHeight() ? cellWidth() : cellHeight();
  size = Config::getInstance().getFontScale() * static_cast<float>(static_cast<int>(smaller));
}

void Shape::setType(int new_type) {
  if (new_type < UNDEFINED_SHAPE || new_type > TRIANGLE) {
    LogManager::getInstance().writeLog("Shape::setType(): Unknown shape type %d. Ignoring.",
                                       new_type);
    return;
  }
  type = static_cast<ShapeType>(new_type);
}

void Shape::setRGB(unsigned char new_red, unsigned char new_green, unsigned char new_blue) {
  red = new_red;
  green = new_green;
  blue = new_blue;
  color = CUSTOM;
}

// Gives the stored parts whatever `color` is: a new shape is WHITE but reads 0, 0, 0 here.
void Shape::getRGB(unsigned char &out_red, unsigned char &out_green,
                   unsigned char &out_blue) const {
  out_red = red;
  out_green = green;
  out_blue = blue;
}

void Shape::draw(Vector world_pos) {
  DisplayBackend *p_backend = displayBackend();
  if (!p_backend || !p_backend->showsFrames()) {
    LogManager::getInstance().writeLog(5, "Shape::draw(): DisplayManager window not defined.");
    return;
  }
  if (type == UNDEFINED_SHAPE) return;

  const Vector p = spacesToPixels(world_pos - DisplayManager::viewCorner());
  // The front end reconfigures its one figure for every draw, so drawing allocates nothing.
  FigureDraw figure;

  // Overwrites the stored parts, so values from an earlier setRGB are lost once a named colour is
  // drawn.
  if (color != CUSTOM) colorToRGB(color, red, green, blue);
  figure.red = red;
  figure.green = green;
  figure.blue = blue;
  figure.alpha = opacity;

  const float s = size;
  switch (type) {
    case CIRCLE: {
      // The point count follows the size between 3 and 10: size 2 gives 3, 7.9 gives 7 and 24
      // gives 10.
      int points = 3;
      if (s > 10)
        points = 10;
      else if (s >= 3)
        points = static_cast<int>(s);
      figure.points = points;
      figure.radius = s;
      figure.rotation = 0;
      figure.x = p.getX() - s * 0.5f;
      figure.y = p.getY() - s * 0.5f;
      break;
    }
    case SQUARE: {
      float font_scale = Config::getInstance().getFontScale();
      if (font_scale == 0) font_scale = 1;  // keeps a zero scale from making an infinite figure
      figure.points = 4;
      // At size 32 and font scale 2 the radius is 16, while the offsets below use the unscaled
      // size: 16 right and about 18.3 up.
      figure.radius = s / font_scale;
      figure.rotation = 45;
      figure.x = p.getX() + s * 0.5f;
      figure.y = p.getY() - s / 1.75f;
      break;
    }
    default:  // TRIANGLE
      figure.points = 3;
      figure.radius = s * 0.5f;
      figure.rotation = 0;
      figure.x = p.getX() - s * 0.5f;
      figure.y = p.getY() - s * 0.5f;
      break;
  }
  LogManager::getInstance().writeLog(25, "Shape::draw(): Drawing at (%.2f, %.2f)", p.getX(),
                                     p.getY());
  p_backend->drawFigure(figure);
}

std::string Shape::toString() const {
  char number[64];
  // The longest finite float takes 47 characters in this form, so 64 hold it.
  std::snprintf(number, sizeof(number), "%f", static_cast<double>(size));
  return kx::toString(type) + ", size " + number + ", " + kx::toString(color) + ", " +
         std::to_string(static_cast<int>(opacity));
}

}  // namespace kx
