// Asks an X window to close the way a window manager does: a WM_PROTOCOLS client
// message carrying WM_DELETE_WINDOW. Usage: kx_close_window [--destroy] <window id>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
  // With --destroy the window is destroyed outright, as a window manager or another
  // client may do, instead of being asked to close.
  const bool destroy = argc == 3 && std::string(argv[1]) == "--destroy";
  if (argc != 2 && !destroy) {
    std::fprintf(stderr, "usage: %s [--destroy] <window id>\n", argv[0]);
    return 2;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[argc - 1], nullptr, 0));
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  if (destroy) {
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
  }
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
