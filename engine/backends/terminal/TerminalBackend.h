#pragma once
/// \file
/// INTERNAL: not installed. The terminal front end: shows the screen of cells in the
/// terminal the program runs in, with ANSI/VT sequences, and reads its keys and mouse.

#include <memory>

#include "graphics/internal/DisplayBackend.h"

namespace kx {

/// Takes the controlling terminal (raw mode, alternate screen, hidden cursor, mouse
/// reports) for a game of `columns` by `rows` cells whose cells measure `cell_width` by
/// `cell_height` window pixels (the engine's positions for input). Returns none after a
/// message when there is no terminal or it is too small; a terminal too small also asks
/// for the exit status EXIT_STATUS_TERMINAL_TOO_SMALL.
std::unique_ptr<DisplayBackend> openTerminalBackend(int columns, int rows, float cell_width,
                                                    float cell_height);

/// The public face of this front end (declared for games in graphics/Terminal.h): true
/// after the start-up failed for a terminal too small.
bool terminalTooSmall();
/// Puts the terminal back the way it was before the game took it; safe to call more than
/// once and from a signal handler.
void restoreTerminal();

}  // namespace kx
