#pragma once
/// \file
/// INTERNAL: not installed. What the display and input managers ask of whatever shows
/// the screen and reads the keyboard and mouse: the front end. Each front end lives in a
/// folder of its own beside this header (window/, terminal/, headless/), uses nothing
/// above core/, and is chosen in one place, the display's start-up. The managers talk to
/// it through this interface alone, free of any library's types, so a front end can be
/// added without touching them.

#include <memory>
#include <string>

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/InputEvent.h"  // what pollEvent hands over

namespace kx {

class Screen;

/// One character to paint, in window pixels: the cell's top-left corner (before the
/// shake), the shake offset applied to the glyph only, and a rotation in degrees about
/// the corner. The cell's background is painted behind it in the background colour. The
/// character is one Unicode code point.
struct GlyphDraw {
  float x = 0;
  float y = 0;
  float shake_x = 0;
  float shake_y = 0;
  char32_t ch = U' ';
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  float angle = 0;
};

/// A filled regular polygon in window pixels: `points` corners on a circle of `radius`,
/// whose bounding box's top-left corner is at (x, y) before the rotation (in degrees,
/// about that corner).
struct FigureDraw {
  int points = 3;
  float radius = 0;
  float rotation = 0;
  float x = 0;
  float y = 0;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  unsigned char alpha = 255;
};

/// What is held down at one moment: keys by engine key, the LEFT, RIGHT and MIDDLE
/// buttons, and the pointer in window pixels.
struct HeldInput {
  bool keys[Keyboard::BACKTICK + 1] = {};
  bool buttons[3] = {};
  float pointer_x = 0;
  float pointer_y = 0;
};

/// The display's front end. The display keeps the screen of cells itself; a front end
/// that paints pixels uses the glyph and figure calls, one that shows cells (a terminal)
/// can use the screen handed to `present` alone.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  /// True when the front end shows the frames drawn into it (a window, a terminal); false
  /// when they go nowhere (headless). Drawing calls report failure then, as the display's
  /// callers expect.
  virtual bool showsFrames() const = 0;
  /// Paints one character cell (background, then the glyph) into the frame being drawn.
  virtual void drawGlyph(const GlyphDraw &glyph) = 0;
  /// Paints a figure into the frame being drawn.
  virtual void drawFigure(const FigureDraw &figure) = 0;
  /// Shows the frame drawn so far, whose cells are `screen`, then starts a new one
  /// cleared to the background colour.
  virtual void present(const Screen &screen) = 0;
  /// Takes the next queued event; false when the queue is empty.
  virtual bool pollEvent(InputEvent &event) = 0;
  /// What is held down now; false when the front end reads no input at all (then
  /// nothing is held and nothing needs recording).
  virtual bool readHeld(HeldInput &held) = 0;
  /// The input manager starts reading: key repeat goes off and the input manager's
  /// start-up line is written. A front end without input says so instead.
  virtual void startInput();
  /// The input manager stops reading: key repeat goes back on, with its log line.
  virtual void stopInput();
  /// Turns the key repeat of the front end on or off.
  virtual void setKeyRepeat(bool on) = 0;
  /// Writes the frame drawn so far as a picture file (PNG, BMP, TGA or JPG by the name's
  /// ending). Returns 0, or -1 when the front end has no pixels or the file cannot be
  /// written.
  virtual int savePicture(const std::string & /*path*/) { return -1; }
};

/// The display's front end; before the display has started, the headless one when the
/// configuration asks for no display, else none. For the engine's own input and shape
/// sources.
DisplayBackend *displayBackend();

}  // namespace kx
