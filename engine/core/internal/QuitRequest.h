#pragma once
/// \file
/// Requests to end the program from outside the game: a signal (SIGINT, SIGTERM,
/// SIGHUP) or the loss of the window. The request only records what happened; the game
/// loop sees it at the end of its frame and ends, and the normal shut-down runs.
/// Internal to the engine.

namespace kx {

/// Exit statuses of a program that returns `GameManager::getExitStatus()`.
const int EXIT_STATUS_NORMAL = 0;              ///< game over, or the window closed
const int EXIT_STATUS_TERMINAL_TOO_SMALL = 2;  ///< the terminal cannot hold the game
const int EXIT_STATUS_WINDOW_LOST = 3;         ///< the window was destroyed from outside
const int EXIT_STATUS_DISPLAY_LOST = 4;        ///< the connection to the window system was lost
const int EXIT_STATUS_SIGNAL_BASE = 128;       ///< 128 + the number of the signal received

/// Records a request to quit with `status`; the first request wins, except that a lost
/// connection replaces a lost window. Safe in a signal handler.
void requestQuit(int status);
/// The status of the pending request, or -1 when there is none.
int pendingQuit();
/// Forgets any request (at the engine's start-up).
void clearQuitRequest();

/// Makes SIGINT, SIGTERM and SIGHUP request a quit with 128 + the signal number.
void catchQuitSignals();
/// Gives the three signals back their previous handling.
void releaseQuitSignals();

}  // namespace kx
