#include "backends/window/WindowPicture.h"

#include "backends/window/WindowSystemErrors.h"

#if defined(__linux__)
// Last: Xlib's macros (None, Status, Bool, ...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace kx {

struct WindowPicture::Shared {
  Display *display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XImage *image = nullptr;
  XShmSegmentInfo segment = {};
  bool attached = false;
};

namespace {

/// Set when the server refuses to attach the segment (a server on another machine).
bool attach_refused = false;

int onAttachError(Display *, XErrorEvent *) {
  attach_refused = true;
  return 0;
}

/// True for 32-bit pixels, least significant byte first, with blue, green and red in
/// the low three bytes: the picture's own layout.
bool layoutFits(const XImage &image, int width) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
         image.bytes_per_line == width * 4 && image.red_mask == 0xff0000 &&
         image.green_mask == 0xff00 && image.blue_mask == 0xff;
}

/// Attaches a new segment of the image's size to the server; false, with nothing left
/// attached or allocated, when it cannot be.
bool attachSegment(Display *display, XImage &image, XShmSegmentInfo &segment) {
  const std::size_t bytes =
      static_cast<std::size_t>(image.bytes_per_line) * static_cast<std::size_t>(image.height) + 16;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) return false;
  void *memory = shmat(segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void *>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment.shmaddr = image.data = static_cast<char *>(memory);
  segment.readOnly = False;
  // A refusal comes back as an error: caught here, not taken for a lost window.
  attach_refused = false;
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(onAttachError);
  const bool sent = XShmAttach(display, &segment) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // freed once both sides detach
  if (sent && !attach_refused) return true;
  shmdt(segment.shmaddr);
  image.data = nullptr;
  return false;
}

}  // namespace

std::unique_ptr<WindowPicture> WindowPicture::open(void *display, unsigned long window, int width,
                                                   int height) {
  auto *connection = static_cast<Display *>(display);
  if (!connection || width <= 0 || height <= 0 || !XShmQueryExtension(connection)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(connection, window, &attributes)) return nullptr;
  auto x = std::make_unique<Shared>();
  x->display = connection;
  x->window = window;
  x->image = XShmCreateImage(connection, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &x->segment, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
  if (!x->image) return nullptr;
  if (!layoutFits(*x->image, width) || !attachSegment(connection, *x->image, x->segment)) {
    XDestroyImage(x->image);
    return nullptr;
  }
  x->attached = true;
  x->gc = XCreateGC(connection, window, 0, nullptr);
  return std::unique_ptr<WindowPicture>(new WindowPicture(std::move(x)));
}

WindowPicture::WindowPicture(std::unique_ptr<Shared> shared) : x(std::move(shared)) {}

WindowPicture::~WindowPicture() {
  // After the window system is lost nothing may call it: the memory is only unmapped.
  if (!windowSystemLost()) {
    XShmDetach(x->display, &x->segment);
    XFreeGC(x->display, x->gc);
    XSync(x->display, False);
  }
  shmdt(x->segment.shmaddr);
  x->image->data = nullptr;
  XDestroyImage(x->image);  // frees the image's description only
}

std::uint8_t *WindowPicture::pixels() {
  return reinterpret_cast<std::uint8_t *>(x->image->data);
}

void WindowPicture::put() {
  XShmPutImage(x->display, x->window, x->gc, x->image, 0, 0, 0, 0,
               static_cast<unsigned>(x->image->width), static_cast<unsigned>(x->image->height),
               False);
  XSync(x->display, False);
}

}  // namespace kx

#else

namespace kx {

// Elsewhere the renderer's own presenting is the only one.
struct WindowPicture::Shared {};
std::unique_ptr<WindowPicture> WindowPicture::open(void *, unsigned long, int, int) {
  return nullptr;
}
WindowPicture::WindowPicture(std::unique_ptr<Shared> shared) : x(std::move(shared)) {}
WindowPicture::~WindowPicture() = default;
std::uint8_t *WindowPicture::pixels() {
  return nullptr;
}
void WindowPicture::put() {}

}  // namespace kx

#endif
