#pragma once
/// \file
/// INTERNAL: not installed. The window front end (SFML): the only display and input
/// source that talks to the window system. This header stays free of SFML.

#include <memory>

#include "graphics/internal/DisplayBackend.h"

namespace kx {

class RenderWindow;

/// Opens the window with the configuration's settings, its font and drawing objects.
/// A pixel size of 0 becomes the desktop's; `width` and `height` come back as used.
/// Returns none after logging the display's failure message.
std::unique_ptr<DisplayBackend> openWindowBackend(int &width, int &height);

/// For the engine's tests and benchmarks: with `on` false, every character goes to the
/// window as a glyph quad of its own (the reference the composed frames are held to);
/// true (the start) composes upright characters into a picture of the window first.
void composeFrames(bool on);
/// For the engine's tests: with `on`, composed characters are drawn as the picture's tiles
/// even where their glyph quads would cost the renderer less (false at the start).
void composeFramesAlways(bool on);

/// The SFML window of a window front end, with the characters drawn so far put into it
/// first; none for any other front end.
RenderWindow *renderWindowOf(DisplayBackend *backend);

/// The window of the display's front end, as renderWindowOf gives it; none when the
/// display is not started or shows no window. For the engine's tests and benchmarks.
RenderWindow *renderWindow();
/// The same window for looking only (its size, its system handle): nothing is put into
/// it and it is not handed out, so the front end still knows what it shows.
const RenderWindow *peekWindowOf(const DisplayBackend *backend);

}  // namespace kx
