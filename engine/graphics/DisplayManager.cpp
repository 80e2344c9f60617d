#include "graphics/DisplayManager.h"

#include "core/Config.h"

namespace kx {

DisplayManager::DisplayManager() : window_horizontal_chars(0), window_vertical_chars(0) {
  setType("DisplayManager");
}

DisplayManager &DisplayManager::getInstance() {
  static DisplayManager display_manager;
  return display_manager;
}

int DisplayManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  window_horizontal_chars = Config::getInstance().getWindowHorizontalChars();
  window_vertical_chars = Config::getInstance().getWindowVerticalChars();
  return Manager::startUp();
}

void DisplayManager::shutDown() { Manager::shutDown(); }

int DisplayManager::presentFrame() { return -1; }

int DisplayManager::drawCharacter(Vector, char, Color, float) const { return -1; }

int DisplayManager::drawCharacter(Vector, char, unsigned char, unsigned char, unsigned char,
                                  float) const {
  return -1;
}

int DisplayManager::drawText(Vector, std::string, Justification, Color) const { return -1; }

void DisplayManager::shakeScreen(int, int, int, bool) {}

float cellWidth() { return 12.8f; }

float cellHeight() { return 32.0f; }

Vector spacesToPixels(Vector spaces) {
  return Vector(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
}

Vector pixelsToSpaces(Vector pixels) {
  return Vector(pixels.getX() / cellWidth(), pixels.getY() / cellHeight());
}

void colorToRGB(Color, unsigned char &, unsigned char &, unsigned char &) {}

}  // namespace kx
