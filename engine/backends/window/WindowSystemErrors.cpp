#include "backends/window/WindowSystemErrors.h"

#include <unistd.h>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/internal/QuitRequest.h"

#if defined(__linux__)
// Last: Xlib's macros (None, Status, Bool, ...) must not reach the headers above.
#include <X11/Xlib.h>
#endif

namespace kx {

namespace {

bool error_reported = false;
bool connection_lost = false;
bool window_open = false;

#if defined(__linux__)
// An error about a request (a window destroyed from outside makes every later drawing
// request fail): logged once; once the window is open, the game quits at the end of
// the frame and shuts down normally. Returning lets the program go on.
int onWindowSystemError(Display *, XErrorEvent *p_error) {
  if (!error_reported) {
    error_reported = true;
    LogManager::getInstance().writeLog(
        "DisplayManager: Error! The window system refused request %d (error %d); the window "
        "is lost.",
        static_cast<int>(p_error->request_code), static_cast<int>(p_error->error_code));
  }
  if (window_open) requestQuit(EXIT_STATUS_WINDOW_LOST);
  return 0;
}

// The connection is gone: Xlib ends the process when this returns, so the engine shuts
// down from here, without touching the window system again, and exits itself.
int onWindowSystemLoss(Display *) {
  static bool inside = false;
  if (inside) _exit(EXIT_STATUS_DISPLAY_LOST);
  inside = true;
  connection_lost = true;
  requestQuit(EXIT_STATUS_DISPLAY_LOST);
  LogManager::getInstance().writeLog(
      "DisplayManager: Error! Lost the connection to the window system. Shutting down.");
  GameManager &game_manager = GameManager::getInstance();
  if (game_manager.isStarted()) game_manager.shutDown();
  _exit(game_manager.getExitStatus());
}
#endif

}  // namespace

void catchWindowSystemErrors() {
#if defined(__linux__)
  XSetErrorHandler(onWindowSystemError);
  XSetIOErrorHandler(onWindowSystemLoss);
#endif
}

bool windowSystemError() {
  return error_reported;
}

bool windowSystemLost() {
  return connection_lost;
}

void clearWindowSystemErrors() {
  error_reported = false;
  connection_lost = false;
}

void noteWindowOpen(bool open) {
  window_open = open;
}

}  // namespace kx
