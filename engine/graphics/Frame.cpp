#include "graphics/Frame.h"

#include <cstddef>
#include <utility>

#include "graphics/DisplayManager.h"

namespace kx {

Frame::Frame() : width(0), height(0) {}

Frame::Frame(int new_width, int new_height, std::string frame_str)
    : width(new_width), height(new_height), characters(std::move(frame_str)) {}

int Frame::draw(Vector position, Color color, char transparency) const {
  if (characters.empty()) return 0;

  // Centre the picture on the position: a 3-wide frame at x = 10 covers 9, 10 and 11.
  const float x_off = static_cast<float>(width - 1) * 0.5f;
  const float y_off = static_cast<float>(height - 1) * 0.5f;
  const DisplayManager &display_manager = DisplayManager::getInstance();

  // A frame built by hand may break the width x height rule: never read past its text.
  const std::size_t size = characters.size();
  // Without a display the first character's failure is the answer. A display that shows
  // no frames (headless) still keeps every character in its screen of cells, so the whole
  // frame goes to it; the result is the failure all the same.
  int result = 0;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x);
      if (index >= size) return result;
      const char c = characters[index];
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
