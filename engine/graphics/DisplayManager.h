#pragma once
/// \file
/// DisplayManager: the window and the drawing of character cells.

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

#include "core/CharacterCode.h"
#include "core/Color.h"
#include "core/Manager.h"
#include "core/Screen.h"
#include "core/Vector.h"

namespace kx {

enum Justification : int {
  JUSTIFY_LEFT,
  JUSTIFY_CENTER,
  JUSTIFY_RIGHT,
};

/// What shows the frames and reads the input: a window, or nothing in headless mode.
class DisplayBackend;

/// What gets every frame the display presents, after its front end: the spectators.
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  /// The screen of cells just presented.
  virtual void frame(const Screen &screen) = 0;
};

/// Owns the window (none in headless mode) and draws the character-cell world into it.
/// Whatever shows the frames, it keeps the frame being drawn as a screen of cells,
/// which games and tests can read (getScreen, getScreenText).
class DisplayManager : public Manager {
 public:
  static DisplayManager &getInstance();
  DisplayManager(const DisplayManager &) = delete;
  void operator=(const DisplayManager &) = delete;
  ~DisplayManager() override;

  /// Opens the window, the font and the drawing objects (none of them in headless mode).
  /// Returns 0, or -1.
  int startUp() override;
  /// Closes and releases the window and the drawing objects.
  void shutDown() override;

  /// Shows the frame drawn so far and clears the window and the screen. Returns 0, or -1
  /// without a window.
  int presentFrame();
  /// Writes what has been drawn into the window since the last present as a picture file
  /// (PNG, BMP, TGA or JPG by the name's ending). Returns 0, or -1 after a log line in
  /// headless or terminal mode or when the file cannot be written.
  int savePicture(const std::string &path);
  /// Draws one character at a world position and puts it on the screen of cells (in
  /// headless mode too). Returns 0, or -1 when nothing was drawn into a window. A byte
  /// beyond ASCII is no character of its own and draws as U+FFFD; characters beyond
  /// ASCII are drawn by their code point (the `char32_t` forms).
  int drawCharacter(Vector world_pos, char ch, Color color, float angle = 0) const;
  int drawCharacter(Vector world_pos, char ch, unsigned char red, unsigned char green,
                    unsigned char blue, float angle = 0) const;
  /// Draws one character, a Unicode code point, as drawCharacter does. East Asian wide
  /// characters and emoji, which a cell cannot hold at their width, draw as U+FFFD.
  int drawCharacter(Vector world_pos, char32_t ch, Color color, float angle = 0) const;
  int drawCharacter(Vector world_pos, char32_t ch, unsigned char red, unsigned char green,
                    unsigned char blue, float angle = 0) const;
  /// Draws one character given as an integer character code (CharacterCode.h): from -128
  /// to 127 as the `char` form draws the `char` of that value (`'0' + digit` draws the
  /// digit), from 128 on as the `char32_t` form draws that code point (233 draws 'é'). A
  /// code that names no character (below -128, above 0xFFFFFFFF) draws as U+FFFD.
  template <typename Code, std::enable_if_t<IsCharacterCode<Code>::value, int> = 0>
  int drawCharacter(Vector world_pos, Code ch, Color color, float angle = 0) const {
    switch (readCharacterCode(ch)) {
      case CodeReading::AS_CHAR:
        return drawCharacter(world_pos, static_cast<char>(ch), color, angle);
      case CodeReading::AS_CODE_POINT:
        return drawCharacter(world_pos, static_cast<char32_t>(ch), color, angle);
      case CodeReading::NO_CHARACTER:
        break;
    }
    return drawCharacter(world_pos, NO_CHARACTER_DRAWN, color, angle);
  }
  /// As above, in a colour given by its red, green and blue.
  template <typename Code, std::enable_if_t<IsCharacterCode<Code>::value, int> = 0>
  int drawCharacter(Vector world_pos, Code ch, unsigned char red, unsigned char green,
                    unsigned char blue, float angle = 0) const {
    switch (readCharacterCode(ch)) {
      case CodeReading::AS_CHAR:
        return drawCharacter(world_pos, static_cast<char>(ch), red, green, blue, angle);
      case CodeReading::AS_CODE_POINT:
        return drawCharacter(world_pos, static_cast<char32_t>(ch), red, green, blue, angle);
      case CodeReading::NO_CHARACTER:
        break;
    }
    return drawCharacter(world_pos, NO_CHARACTER_DRAWN, red, green, blue, angle);
  }
  /// Draws a string on one row, justified about the position, one character per cell.
  /// The string is UTF-8: its length, for the justification, counts code points, and
  /// bytes that are no valid UTF-8 draw as U+FFFD (logged once for each such string).
  /// Returns 0, or -1.
  int drawText(Vector world_pos, std::string str, Justification just, Color color) const;
  /// Starts (or, when additive, extends) a screen shake.
  void shakeScreen(int scale_x, int scale_y, int duration, bool additive = false);
  int getCharColumns() const { return window_horizontal_chars; }
  int getCharRows() const { return window_vertical_chars; }
  int getHorizontalPixels() const { return window_horizontal_pixels; }
  int getVerticalPixels() const { return window_vertical_pixels; }
  /// The frame being drawn as cells: what was drawn since the last present. Kept in
  /// headless mode too; empty (0 by 0) while the display is not started.
  const Screen &getScreen() const { return screen; }
  /// One cell of that screen; a blank cell outside it.
  ScreenCell getScreenCell(int column, int row) const { return screen.at(column, row); }
  /// The screen in its text form (Screen::toText).
  std::string getScreenText() const { return screen.toText(); }
  /// True while started with a front end that shows the frames (a window, a terminal);
  /// false in headless mode and before start-up, when characters reach the screen of
  /// cells only.
  bool showsFrames() const;
  /// The front end; none before start-up. For the engine's own input and shape sources.
  DisplayBackend *getBackend() const { return backend.get(); }

  /// The front ends the display opens (the headless one is its own), from the layer that
  /// has them: the engine's wiring (backends/EngineWiring.cpp) sets them before `main`.
  struct FrontEnds {
    /// Opens the terminal front end of that many cells of that size; null when it cannot.
    std::unique_ptr<DisplayBackend> (*terminal)(int columns, int rows, float cell_width,
                                                float cell_height) = nullptr;
    /// Opens the window of that many pixels (it may change them); null when it cannot.
    std::unique_ptr<DisplayBackend> (*window)(int &width, int &height) = nullptr;
    /// Listens for viewers of every frame on the address and port; null with `error` set
    /// when it cannot.
    std::unique_ptr<FrameListener> (*spectators)(const std::string &address, int port,
                                                 int max_viewers, std::size_t max_pending,
                                                 std::string &error) = nullptr;
  };
  static void setFrontEnds(const FrontEnds &front_ends);
  /// The corner of the world's view, in world cells, which every drawing position is
  /// taken from: the world layer's (the engine's wiring sets it). Without one, (0, 0).
  static void setViewCorner(Vector (*p_corner)());
  static Vector viewCorner();

 private:
  DisplayManager();
  std::unique_ptr<DisplayBackend> openBackend();
  /// What an integer code naming no character draws: U+FFFD.
  static constexpr char32_t NO_CHARACTER_DRAWN = 0xFFFD;

  std::unique_ptr<DisplayBackend> backend;
  std::unique_ptr<FrameListener> spectators;  // viewers over TCP, when configured
  mutable Screen screen;  // drawing is const: it changes what is shown, not the manager
  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  int shake_duration;
  int shake_scale_x;
  int shake_scale_y;
  int shake_offset_x;
  int shake_offset_y;
};

/// Pixels per cell column and row.
float cellWidth();
float cellHeight();
/// Cells to pixels and back.
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);
}  // namespace kx
