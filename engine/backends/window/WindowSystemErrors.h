#pragma once
/// \file
/// What the display does when the window system fails it after start-up: an error on
/// the window (destroyed from outside, say) asks the game to quit through the normal
/// shut-down; a lost connection shuts the engine down at once, without another call to
/// the window system, and ends the process. Internal to the engine.

namespace kx {

/// Replaces the window system's default error handling (which ends the process with
/// status 1 and no shut-down) with the engine's. Safe to call more than once.
void catchWindowSystemErrors();
/// True once the window system reported an error since the last `clearWindowSystemErrors`.
bool windowSystemError();
/// True once the connection to the window system is lost: nothing may call it again.
bool windowSystemLost();
/// Forgets reported errors and a lost connection of an earlier run (before making a
/// window: a later start-up begins clean).
void clearWindowSystemErrors();
/// The window front end says whether its window is open: an error on a request then asks
/// the game to quit; before the window is made it only fails the start-up.
void noteWindowOpen(bool open);

}  // namespace kx
