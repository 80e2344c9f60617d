#pragma once
/// \file
/// INTERNAL: not installed. The headless front end.

#include "graphics/internal/DisplayBackend.h"

namespace kx {

/// A front end that shows nothing and reads nothing: headless mode.
class HeadlessBackend : public DisplayBackend {
 public:
  bool showsFrames() const override { return false; }
  void drawGlyph(const GlyphDraw &) override {}
  void drawFigure(const FigureDraw &) override {}
  void present(const Screen &) override {}
  bool pollEvent(InputEvent &) override { return false; }
  bool readHeld(HeldInput &held) override {
    held = HeldInput();
    return false;
  }
  void startInput() override;
  void stopInput() override {}
  void setKeyRepeat(bool) override {}
};

}  // namespace kx
