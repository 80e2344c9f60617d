/*
 * Starting input in headless mode only writes a log line.
 */
#include "graphics/internal/HeadlessBackend.h"

#include "core/LogManager.h"

namespace kx {

void HeadlessBackend::startInput() {
  LogManager::getInstance().writeLog(1, "InputManager::startUp(): no input in headless mode.");
}

}  // namespace kx
