#include "graphics/Frame.h"

#include <cstddef>
#include <utility>

#include "core/Utf8.h"
#include "graphics/DisplayManager.h"

namespace kx {

Frame::Frame() : width(0), height(0) {}

Frame::Frame(int new_width, int new_height, std::string frame_str)
    : width(new_width), height(new_height) {
  setString(std::move(frame_str));
}

Frame::Frame(int new_width, int new_height, std::u32string frame_cells)
    : width(new_width), height(new_height) {
  setCells(std::move(frame_cells));
}

void Frame::setString(std::string new_characters) {
  ascii = isAscii(new_characters);
  if (ascii) {
    characters = std::move(new_characters);
  } else {
    bool replaced = false;
    const std::u32string cells = decodeUtf8(new_characters, &replaced);
    // Broken bytes are stored as the U+FFFD they read as, so both forms agree.
    characters = replaced ? encodeUtf8(cells) : std::move(new_characters);
  }
}

void Frame::setCells(std::u32string new_cells) {
  characters = encodeUtf8(new_cells);
  ascii = isAscii(characters);
}

std::u32string Frame::getCells() const {
  if (ascii) return std::u32string(characters.begin(), characters.end());
  return decodeUtf8(characters);
}

int Frame::draw(Vector position, Color color, char transparency) const {
  // A byte beyond ASCII is no character of its own: it matches no cell (no code point is
  // above U+10FFFF).
  const bool one_byte = static_cast<unsigned char>(transparency) < 0x80;
  return draw(position, color, one_byte ? static_cast<char32_t>(transparency) : NO_CELL);
}

int Frame::draw(Vector position, Color color, char32_t transparency) const {
  if (characters.empty()) return 0;
  // ASCII frames, the common case, are drawn from their bytes.
  std::u32string decoded;
  if (!ascii) decoded = decodeUtf8(characters);
  auto cell_at = [&](std::size_t index) {
    return ascii ? static_cast<char32_t>(characters[index]) : decoded[index];
  };

  // Centre the picture on the position: a 3-wide frame at x = 10 covers 9, 10 and 11.
  const float x_off = static_cast<float>(width - 1) * 0.5f;
  const float y_off = static_cast<float>(height - 1) * 0.5f;
  const DisplayManager &display_manager = DisplayManager::getInstance();

  // A frame built by hand may break the width x height rule: never read past its text.
  const std::size_t size = ascii ? characters.size() : decoded.size();
  // Without a display the first character's failure is the answer. A display that shows
  // no frames (headless) still keeps every character in its screen of cells, so the whole
  // frame goes to it; the result is the failure all the same.
  int result = 0;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x);
      if (index >= size) return result;
      const char32_t c = cell_at(index);
      if (transparency != 0 && c == transparency) continue;
      const Vector where(position.getX() + static_cast<float>(x) - x_off,
                         position.getY() + static_cast<float>(y) - y_off);
      if (display_manager.drawCharacter(where, c, color, 0) != 0) {
        if (!display_manager.isStarted()) return -1;
        result = -1;
      }
    }
  }
  return result;
}

}  // namespace kx
