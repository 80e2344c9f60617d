#include "graphics/Shape.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <cstdio>

#include "core/Config.h"
#include "core/LogManager.h"
#include "core/utility.h"
#include "graphics/DisplayManager.h"
#include "graphics/RenderWindowAccess.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

// The one figure every shape draws with; made on the first draw, kept for the program's life.
sf::CircleShape *shared_figure = nullptr;

}  // namespace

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

void Shape::getRGB(unsigned char &out_red, unsigned char &out_green,
                   unsigned char &out_blue) const {
  out_red = red;
  out_green = green;
  out_blue = blue;
}

void Shape::draw(Vector world_pos) {
  RenderWindow *p_window = DisplayManager::getInstance().getRenderWindow();
  if (!p_window) {
    LogManager::getInstance().writeLog(5, "Shape::draw(): DisplayManager window not defined.");
    return;
  }
  if (type == UNDEFINED_SHAPE) return;

  const Vector p = spacesToPixels(worldToView(world_pos));
  if (!shared_figure) shared_figure = new sf::CircleShape(0, 30);
  sf::CircleShape &figure = *shared_figure;

  if (color != CUSTOM) colorToRGB(color, red, green, blue);
  figure.setFillColor(sf::Color(red, green, blue, opacity));

  const float s = size;
  switch (type) {
    case CIRCLE: {
      std::size_t points = 3;
      if (s > 10)
        points = 10;
      else if (s >= 3)
        points = static_cast<std::size_t>(s);
      figure.setPointCount(points);
      figure.setRadius(s);
      figure.setRotation(0);
      figure.setPosition(p.getX() - s * 0.5f, p.getY() - s * 0.5f);
      break;
    }
    case SQUARE: {
      float font_scale = Config::getInstance().getFontScale();
      if (font_scale == 0) font_scale = 1;  // keeps a zero scale from making an infinite figure
      figure.setPointCount(4);
      figure.setRadius(s / font_scale);
      figure.setRotation(45);
      figure.setPosition(p.getX() + s * 0.5f, p.getY() - s / 1.75f);
      break;
    }
    default:  // TRIANGLE
      figure.setPointCount(3);
      figure.setRadius(s * 0.5f);
      figure.setRotation(0);
      figure.setPosition(p.getX() - s * 0.5f, p.getY() - s * 0.5f);
      break;
  }
  LogManager::getInstance().writeLog(25, "Shape::draw(): Drawing at (%.2f, %.2f)", p.getX(),
                                     p.getY());
  p_window->draw(figure);
}

std::string Shape::toString() const {
  char number[64];
  std::snprintf(number, sizeof(number), "%f", static_cast<double>(size));
  return kx::toString(type) + ", size " + number + ", " + kx::toString(color) + ", " +
         std::to_string(static_cast<int>(opacity));
}

}  // namespace kx
