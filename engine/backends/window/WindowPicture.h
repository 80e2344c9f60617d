#pragma once
/// \file
/// INTERNAL to the window front end: not installed. A picture of the whole window kept in
/// memory shared with the X server and put into the window directly. With a software GL
/// renderer, presenting a frame ends in exactly such a put of the renderer's picture; a
/// frame composed on the CPU skips the renderer's pass over every pixel this way.

#include <cstdint>
#include <memory>

namespace kx {

/// The window's picture in the X server's shared memory, 4 bytes a pixel in the order
/// blue, green, red, unused (alpha), rows top to bottom without padding, and 16 bytes of
/// room after the last pixel.
class WindowPicture {
 public:
  /// A picture for `window` (an X window id) on the X connection `display` (an Xlib
  /// `Display *`), `width` x `height` pixels; none when the server shares no memory
  /// with this process or keeps the window's pixels in another layout.
  static std::unique_ptr<WindowPicture> open(void *display, unsigned long window, int width,
                                             int height);
  ~WindowPicture();
  WindowPicture(const WindowPicture &) = delete;
  void operator=(const WindowPicture &) = delete;

  /// The picture's pixels.
  std::uint8_t *pixels();
  /// Puts the whole picture into the window and waits until the server has it: the
  /// window shows it to anyone who asks after this, and the pixels may change again.
  void put();

 private:
  struct Shared;
  explicit WindowPicture(std::unique_ptr<Shared> shared);
  std::unique_ptr<Shared> x;
};

}  // namespace kx
