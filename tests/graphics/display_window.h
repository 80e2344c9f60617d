#pragma once
// A started engine with a real window (under Xvfb), and reading its pixels back.

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "backends/window/RenderWindowAccess.h"
#include "backends/window/WindowBackend.h"
#include "graphics/DisplayManager.h"
#include "support/engine_fixture.h"

namespace kxtest {

/// The bounding box of the pixels that match, edges included; empty when count is 0.
struct PixelBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  bool empty() const { return count == 0; }
};

inline PixelBox findPixels(const sf::Image &image, const std::function<bool(sf::Color)> &match,
                           int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  const sf::Vector2u size = image.getSize();
  if (x1 < 0) x1 = static_cast<int>(size.x) - 1;
  if (y1 < 0) y1 = static_cast<int>(size.y) - 1;
  PixelBox box;
  for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < static_cast<int>(size.y); y++)
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < static_cast<int>(size.x); x++) {
      if (!match(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)))) continue;
      box.count++;
      if (x < box.left) box.left = x;
      if (x > box.right) box.right = x;
      if (y < box.top) box.top = y;
      if (y > box.bottom) box.bottom = y;
    }
  return box;
}

/// Matches one colour exactly (alpha ignored).
inline std::function<bool(sf::Color)> exactly(sf::Color wanted) {
  return [wanted](sf::Color c) { return c.r == wanted.r && c.g == wanted.g && c.b == wanted.b; };
}

/// Matches every colour but one (alpha ignored).
inline std::function<bool(sf::Color)> anythingBut(sf::Color unwanted) {
  return [unwanted](sf::Color c) {
    return c.r != unwanted.r || c.g != unwanted.g || c.b != unwanted.b;
  };
}

/// Matches colours with some of the wanted hue: each component is high where the
/// wanted one is 255 and low where it is 0 (glyph edges are blended with the cell).
inline std::function<bool(sf::Color)> tinted(sf::Color wanted) {
  return [wanted](sf::Color c) {
    auto near = [](sf::Uint8 got, sf::Uint8 want) {
      return want >= 128 ? got >= 96 : got <= want + 40;
    };
    return near(c.r, wanted.r) && near(c.g, wanted.g) && near(c.b, wanted.b);
  };
}

const sf::Color GREY(60, 60, 60);

class DisplayWindow : public EngineFixture {
 protected:
  /// Starts the engine with a window, the default font copied into the run directory.
  int startWindow(const std::string &config = "") {
    std::error_code ignored;
    std::filesystem::copy_file(KX_FONT_FILE, temp.path() + "/kx-font.ttf", ignored);
    return startEngine("headless:false," + config);
  }
  kx::RenderWindow &window() { return *kx::renderWindow(); }
  /// What has been drawn since the last present.
  sf::Image grab() {
    // One texture for the whole process: the GL driver under Xvfb loses a little memory
    // each time a texture is deleted, which the leak checker would report.
    static sf::Texture *texture = new sf::Texture;
    const sf::Vector2u size = window().getSize();
    if (texture->getSize() != size) texture->create(size.x, size.y);
    texture->update(window());
    return texture->copyToImage();
  }
};

// The pixel columns and rows the background rectangle of a cell covers with the default
// geometry (12.8 x 32): a tenth of a cell left of and a fifth of a cell below the cell.
struct CellPixels {
  int left, right, top, bottom;
};
inline CellPixels rectangleOf(float column, float row) {
  const float px = column * 12.8f - 1.28f, py = row * 32.0f + 6.4f;
  auto first = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
  return {first(px), first(px + 12.8f) - 1, first(py), first(py + 32.0f) - 1};
}

}  // namespace kxtest
