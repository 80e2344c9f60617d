#pragma once
/// \file
/// INTERNAL: not installed. Lets viewers watch the game over TCP: each frame of the
/// screen of cells goes to every connected viewer as ANSI text (a whole frame on
/// joining, then the changes). A browser is a viewer too: its HTTP request for `/` gets
/// a small viewer page, and that page's WebSocket gets the same stream in binary frames.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/terminal/AnsiScreen.h"

namespace kx {

class Screen;

/// What the first bytes of a new connection ask for.
struct ViewerRequest {
  enum Kind {
    INCOMPLETE,  ///< an HTTP request whose header has not ended yet
    RAW,         ///< not HTTP: a raw viewer, who gets the ANSI stream as it is
    PAGE,        ///< GET / (or /index.html): the viewer page
    WEBSOCKET,   ///< a WebSocket upgrade: the stream in binary frames
    NOT_FOUND,   ///< GET of anything else
    BAD,         ///< a broken or unsupported request (`reason` says why)
  };
  Kind kind = INCOMPLETE;
  /// The Sec-WebSocket-Accept value for WEBSOCKET.
  std::string accept;
  std::string reason;
};

/// The largest HTTP request header a viewer may send, in bytes.
const std::size_t MAX_VIEWER_REQUEST = 8192;

/// Reads the bytes a new connection sent so far. Anything that does not begin with
/// "GET " (or its beginning, while fewer bytes came) is a raw viewer; a request longer
/// than MAX_VIEWER_REQUEST without its end is BAD.
ViewerRequest readViewerRequest(const std::string &bytes);
/// The 20-byte SHA-1 digest of `data`.
std::string sha1(const std::string &data);
/// `data` in base64 (with padding).
std::string base64(const std::string &data);
/// Appends an unmasked binary WebSocket frame holding `payload` (FIN set).
void appendWebSocketFrame(std::string &out, const std::string &payload);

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
  enum class Kind { REQUEST, RAW, WEBSOCKET, CLOSING };
  struct Viewer {
    int fd;
    std::string pending;
    std::size_t sent;
    Kind kind;
    std::string request;       // what an HTTP viewer sent, until its header ends
    std::int64_t accepted_us;  // when the connection was taken
  };
  void acceptViewers();
  // Starts a new viewer by what it sent so far: the stream, a page, or an answer.
  void begin(Viewer &viewer);
  // Sends the whole frame last painted (to a viewer who joins).
  void sendWholeFrame(Viewer &viewer);
  // False when the viewer is gone or must go.
  bool drain(Viewer &viewer);
  bool flush(Viewer &viewer);
  void drop(std::size_t index, const char *why);
  // Closes a viewer whose answer (a page, an error) has gone out.
  void close(std::size_t index);

  int listen_fd;
  int max_viewers;
  std::size_t max_pending;
  std::vector<Viewer> viewers;
  AnsiPainter painter;
  std::string changes;
  std::string framed;  // the changes as a WebSocket frame
};

}  // namespace kx
