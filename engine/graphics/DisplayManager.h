#pragma once
/// \file
/// DisplayManager: the window and the drawing of character cells.

#include "core/Manager.h"

namespace kx {

/// Owns the window (none in headless mode) and draws the character-cell world into it.
class DisplayManager : public Manager {
 public:
  static DisplayManager &getInstance();
  DisplayManager(const DisplayManager &) = delete;
  void operator=(const DisplayManager &) = delete;

  int startUp() override;
  void shutDown() override;

  /// Shows the frame drawn so far and clears the window. Returns 0, or -1 without a window.
  int presentFrame();
  int getCharColumns() const { return window_horizontal_chars; }
  int getCharRows() const { return window_vertical_chars; }

 private:
  DisplayManager();

  int window_horizontal_chars;
  int window_vertical_chars;
};

}  // namespace kx
