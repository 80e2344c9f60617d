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
/// message when there is no terminal or it is too small (see terminalTooSmall).
std::unique_ptr<DisplayBackend> openTerminalBackend(int columns, int rows, float cell_width,
                                                    float cell_height);

}  // namespace kx
