#pragma once
/// \file
/// INTERNAL: not installed. Lets viewers watch the game over TCP: each frame of the
/// screen of cells goes to every connected viewer as ANSI text (a whole frame on
/// joining, then the changes).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "backends/terminal/AnsiScreen.h"

namespace kx {

class Screen;

/// A listening socket and its viewers. Never blocks: sockets are non-blocking, what a
/// viewer cannot take yet waits in its own buffer, and a viewer whose buffer passes
/// `max_pending` bytes is disconnected. What viewers send is read and dropped.
class Spectators {
 public:
  /// Listens on address:port; none after a log line (and `error` set) on failure.
  static std::unique_ptr<Spectators> open(const std::string &address, int port, int max_viewers,
                                          std::size_t max_pending, std::string &error);
  ~Spectators();
  Spectators(const Spectators &) = delete;
  void operator=(const Spectators &) = delete;

  /// Sends this frame to the viewers, takes in new ones, drops the ones gone.
  void frame(const Screen &screen);
  int viewerCount() const { return static_cast<int>(viewers.size()); }

 private:
  Spectators(int fd, int viewers_max, std::size_t pending_max)
      : listen_fd(fd), max_viewers(viewers_max), max_pending(pending_max) {}
  struct Viewer {
    int fd;
    std::string pending;
    std::size_t sent;
  };
  void acceptViewers();
  // False when the viewer is gone or must go.
  bool drain(Viewer &viewer);
  bool flush(Viewer &viewer);
  void drop(std::size_t index, const char *why);

  int listen_fd;
  int max_viewers;
  std::size_t max_pending;
  std::vector<Viewer> viewers;
  AnsiPainter painter;
  std::string changes;
};

}  // namespace kx
