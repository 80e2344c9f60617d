#pragma once
/// \file
/// The engine's start-up splash.

namespace kx {

/// Plays the start-up splash in a game loop of its own. Returns 0, or -1 when the
/// game manager is not started.
int splash();

}  // namespace kx
