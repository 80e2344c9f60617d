#pragma once
/// \file
/// The terminal front end's public face: what a program's entry needs to know about it.

namespace kx {

/// True after the display failed to start because the terminal is smaller than the
/// game's character size (the message saying both sizes went to the standard error
/// stream). Programs exit with status 2 then.
bool terminalTooSmall();

/// Puts the terminal back the way it was before the game took it (normal screen, cursor
/// shown, mouse reports off, the saved line settings). Does nothing when the game does
/// not hold the terminal; safe to call more than once and from a signal handler. The
/// display's shut-down, an exit handler and the fatal-signal handlers all call it.
void restoreTerminal();

}  // namespace kx
