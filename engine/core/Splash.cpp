/*
 * Returns -1 until the game manager has started; after that it only logs its start and its finish
 * and returns 0.
 */
#include "core/Splash.h"

#include "core/GameManager.h"
#include "core/LogManager.h"

namespace kx {

int splash() {
  LogManager::getInstance().writeLog(10, "splash(): Started.");
  if (!GameManager::getInstance().isStarted()) {
    LogManager::getInstance().writeLog(
        "splash(): Error! Cannot run splash screen until game manger is started.");
    return -1;
  }
  LogManager::getInstance().writeLog(10, "splash(): Finished.");
  return 0;
}

}  // namespace kx
