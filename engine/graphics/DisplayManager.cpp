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

}  // namespace kx
