/*
 * Turns key repeat off when input starts and on again when it stops, through the backend's
 * setKeyRepeat(), logging both.
 */
#include "graphics/internal/DisplayBackend.h"

#include "core/LogManager.h"

namespace kx {

void DisplayBackend::startInput() {
  setKeyRepeat(false);
  LogManager::getInstance().writeLog(2, "InputManager::startUp(): Keyboard repeated disabled.");
}

void DisplayBackend::stopInput() {
  setKeyRepeat(true);
  LogManager::getInstance().writeLog(2, "InputManager::shutDown(): Keyboard repeat enabled.");
}

}  // namespace kx
