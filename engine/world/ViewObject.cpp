#include "world/ViewObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/EventView.h"
#include "core/LogManager.h"
#include "core/Utf8.h"
#include "core/utility.h"
#include "graphics/DisplayManager.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

// Columns beyond the view's edges that a drawn character may still reach.
const float VIEW_MARGIN = 4;

}  // namespace

ViewObject::ViewObject()
    : value(0), draw_value(true), border(true), color(WHITE), location(NO_LOCATION) {
  Object::setSolidness(SPECTRAL);
  becomeViewObject();
  Object::setAltitude(MAX_ALTITUDE);
  Object::setType("ViewObject");
  const float view_w = WorldManager::getInstance().getView().getHorizontal();
  setPosition(Vector(view_w * 3 / 6, border ? 1.0f : 0.0f));
  location = TOP_CENTER;
  markModified(APPEARANCE);
  draw_value = true;
  registerInterest(VIEW_EVENT);
  markModified(VALUE | APPEARANCE);
}

ViewObject::~ViewObject() = default;

int ViewObject::setPosition(Vector new_position) {
  if (new_position == getPosition()) return 0;
  location = NO_LOCATION;
  const int result = Object::setPosition(new_position);
  markModified(APPEARANCE);
  return result;
}

void ViewObject::setLocation(ViewObjectLocation new_location) {
  const Box view = WorldManager::getInstance().getView();
  const float w = view.getHorizontal();
  const float h = view.getVertical();
  float x, y;
  switch (new_location) {
    case TOP_LEFT:
    case CENTER_LEFT:
    case BOT_LEFT:
      x = w / 6;
      break;
    case TOP_CENTER:
    case BOT_CENTER:
      x = w * 3 / 6;
      break;
    case CENTER_CENTER:
      x = w * 0.5f;
      break;
    case TOP_RIGHT:
    case CENTER_RIGHT:
    case BOT_RIGHT:
      x = w * 5 / 6;
      break;
    default:
      LogManager::getInstance().writeLog(
          "ViewObject::setLocation(): Warning! Location out of range (%d). Ignored.",
          static_cast<int>(new_location));
      return;
  }
  switch (new_location) {
    case TOP_LEFT:
    case TOP_CENTER:
    case TOP_RIGHT:
      y = border ? 1.0f : 0.0f;
      break;
    case CENTER_LEFT:
    case CENTER_CENTER:
    case CENTER_RIGHT:
      y = border ? h * 0.5f : h * 0.5f - 1;
      break;
    default:
      y = border ? h - 2 : h - 1;
      break;
  }
  setPosition(Vector(x, y));
  location = new_location;
  markModified(APPEARANCE);
}

void ViewObject::setDrawValue(bool new_draw_value) {
  if (new_draw_value == draw_value) return;
  draw_value = new_draw_value;
  markModified(APPEARANCE);
}

void ViewObject::setValue(int new_value) {
  if (new_value == value) return;
  value = new_value;
  markModified(VALUE);
}

void ViewObject::setBorder(bool new_border) {
  if (new_border == border) return;
  border = new_border;
  markModified(APPEARANCE);
  if (location != NO_LOCATION) setLocation(location);
}

void ViewObject::setColor(Color new_color) {
  if (new_color == color) return;
  color = new_color;
  markModified(APPEARANCE);
}

void ViewObject::setViewString(std::string new_view_string) {
  if (new_view_string == view_string) return;
  view_string = new_view_string;
  markModified(APPEARANCE);
}

int ViewObject::eventHandler(const Event *p_e) {
  if (p_e->getType() != VIEW_EVENT) return Object::eventHandler(p_e);
  const EventView *p_ve = dynamic_cast<const EventView *>(p_e);
  if (!p_ve || p_ve->getTag() != view_string) return 0;
  // A sum beyond the int range stops at its end rather than wrapping.
  if (p_ve->getDelta()) {
    const long long sum = static_cast<long long>(value) + p_ve->getValue();
    setValue(static_cast<int>(std::min<long long>(std::max<long long>(sum, INT_MIN), INT_MAX)));
  } else {
    setValue(p_ve->getValue());
  }
  return 1;
}

std::string ViewObject::displayString() const {
  if (border && draw_value) return " " + view_string + " " + toString(value) + " ";
  if (border) return " " + view_string + " ";
  if (draw_value) return view_string + " " + toString(value);
  return view_string;
}

int ViewObject::draw() {
  const DisplayManager &display = DisplayManager::getInstance();
  const std::string s = displayString();
  const Vector p = viewToWorld(getPosition());
  // Columns are code points: a character beyond ASCII takes one cell, whatever its bytes.
  const std::u32string cells = decodeUtf8(s);
  const int n = static_cast<int>(cells.size());
  const int h = n / 2;

  // A text much wider than the window is cut to the columns that can show (with the
  // display's margin for rotated cells); the characters keep their places.
  // The window's columns, counted from the view's left edge, are what can show.
  const float view_width = static_cast<float>(display.getCharColumns());
  const float left = getPosition().getX() - static_cast<float>(h);  // view column of s[0]
  int first = 0, last = n;
  if (static_cast<float>(n) > view_width + 2 * VIEW_MARGIN) {
    // Clamp while still in floats: a view far off the window must neither convert an
    // out-of-range float to int nor start the cut past the text's end.
    const auto column = [n](float v) {
      if (!(v > 0)) return 0;  // also NaN
      return v < static_cast<float>(n) ? static_cast<int>(v) : n;
    };
    first = column(std::floor(-VIEW_MARGIN - left));
    last = column(std::ceil(view_width + VIEW_MARGIN - left) + 1);
    if (last < first) last = first;
  }
  auto draw_row = [&](float y, const std::string &row) {
    if (first == 0 && last == n)
      return display.drawText(Vector(p.getX(), y), row, JUSTIFY_CENTER, color);
    const std::string piece = encodeUtf8(
        std::u32string_view(decodeUtf8(row))
            .substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
    const float start = p.getX() - static_cast<float>(h) + static_cast<float>(first);
    return display.drawText(Vector(start, y), piece, JUSTIFY_LEFT, color);
  };

  int result = draw_row(p.getY(), s);
  if (border) {
    const std::string dashes(cells.size(), '-');
    result += draw_row(p.getY() - 1, dashes);
    result += draw_row(p.getY() + 1, dashes);
    result += display.drawCharacter(Vector(p.getX() - static_cast<float>(h) - 1, p.getY()), '|',
                                    color, 0);
    result += display.drawCharacter(
        Vector(p.getX() - static_cast<float>(h) - 1 + static_cast<float>(n) + 1, p.getY()), '|',
        color, 0);
  }
  return result;
}

}  // namespace kx
