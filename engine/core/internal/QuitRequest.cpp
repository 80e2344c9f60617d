#include "core/internal/QuitRequest.h"

#include <csignal>

namespace kx {

namespace {

volatile sig_atomic_t pending_status = -1;

const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
const int SIGNAL_COUNT = sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0];
struct sigaction previous[SIGNAL_COUNT];
bool caught = false;

extern "C" void onQuitSignal(int signal_number) {
  requestQuit(EXIT_STATUS_SIGNAL_BASE + signal_number);
}

}  // namespace

void requestQuit(int status) {
  // When a client is killed, the server often refuses a request on its destroyed window
  // before the connection is seen to close: the lost connection is what happened.
  const bool connection_after_window =
      pending_status == EXIT_STATUS_WINDOW_LOST && status == EXIT_STATUS_DISPLAY_LOST;
  if (pending_status == -1 || connection_after_window) pending_status = status;
}

int pendingQuit() {
  return pending_status;
}

void clearQuitRequest() {
  pending_status = -1;
}

void catchQuitSignals() {
  if (caught) return;
  struct sigaction action = {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Calls in progress (writes to the log, say) go on; the loop sees the flag at the end
  // of its frame, at most one frame time later.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < SIGNAL_COUNT; i++) sigaction(QUIT_SIGNALS[i], &action, &previous[i]);
  caught = true;
}

void releaseQuitSignals() {
  if (!caught) return;
  for (int i = 0; i < SIGNAL_COUNT; i++) sigaction(QUIT_SIGNALS[i], &previous[i], nullptr);
  caught = false;
}

}  // namespace kx
