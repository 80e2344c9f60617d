#pragma once
/// \file
/// INTERNAL: not installed. Lets viewers watch the game over TCP: each frame of the
/// screen of cells goes to every connected viewer as ANSI text (a whole frame on
/// joining, then the changes). A browser is a viewer too: its HTTP request for `/` gets
/// a small viewer page, and that page's WebSocket gets the same stream in binary frames.
/// A connection counts as a viewer once it watches (a raw viewer, or a WebSocket after its
/// handshake); requests still coming in and answers still going out hold no viewer's
/// place, are limited per client address, and time out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DisplayManager.h"
#include "graphics/internal/AnsiScreen.h"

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
  /// The Origin header of a WEBSOCKET request (empty when it sent none).
  std::string origin;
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
/// Appends an unmasked control frame (0x8 Close, 0x9 ping, 0xA pong); `payload` is cut
/// to the 125 bytes a control frame may carry.
void appendWebSocketControl(std::string &out, int opcode, const std::string &payload);
/// True when `key` is a Sec-WebSocket-Key: 16 bytes in base64, 24 characters.
bool isWebSocketKey(const std::string &key);
/// The host of an Origin header value ("https://example.org:8080" gives "example.org",
/// lower case; "[::1]" for an IPv6 address); empty when it names none (such as "null").
std::string originHost(const std::string &origin);
/// True when a browser's page from `origin` may watch: any origin when `allowed_hosts` is
/// empty, else a request without an Origin (no browser sends none) or one whose host is
/// listed (lower case).
bool originAllowed(const std::string &origin, const std::vector<std::string> &allowed_hosts);

/// What a WebSocket client's frames ask of the server.
struct WebSocketEvent {
  /// Scoped, so that its names do not hide others of the same names in kx.
  enum class Kind {
    PING,   ///< answer with a pong carrying `payload`
    CLOSE,  ///< the client closes: answer with a Close carrying `payload`, then close
    FAIL,   ///< the client broke the protocol: close with `code` (`reason` says why)
  };
  Kind kind = Kind::PING;
  std::string payload;
  int code = 0;
  std::string reason;
};

/// Reads the frames a WebSocket client sends, as they arrive in pieces of any size. Data
/// messages are read past (viewers cannot play); pings, Close and every break of the
/// protocol become events: an unmasked frame, reserved bits or opcodes, a fragmented or
/// long control frame, a continuation with no message or a message inside another, a
/// length not in its shortest form, a Close of one byte, with a code no endpoint may
/// send, or with a reason that is not UTF-8. Memory stays bounded: only a control frame's
/// payload (at most 125 bytes) is kept. After a CLOSE or a FAIL nothing more is read.
class WebSocketReader {
 public:
  void feed(const char *data, std::size_t size, std::vector<WebSocketEvent> &events);
  bool finished() const { return done; }

 private:
  // Says why the client broke the protocol; false.
  bool fail(const char *why, std::vector<WebSocketEvent> &events, int code = 1002);
  // The frame whose header has been read: checks it, false after a FAIL.
  bool beginFrame(std::vector<WebSocketEvent> &events);
  void endFrame(std::vector<WebSocketEvent> &events);
  std::string header;           // the current frame's header, while it comes in
  std::uint64_t remaining = 0;  // payload bytes of the current frame still to come
  std::uint64_t offset = 0;     // payload bytes of the current frame read so far
  bool in_payload = false;
  int opcode = 0;
  unsigned char mask[4] = {};
  std::string control;        // a control frame's payload, unmasked
  bool message_open = false;  // a data message whose last fragment has not come
  bool done = false;
};

/// A listening socket and its viewers. Never blocks: sockets are non-blocking, what a
/// viewer cannot take yet waits in its own buffer, and a viewer whose buffer passes
/// `max_pending` bytes is disconnected. What viewers send is read and dropped.
class Spectators : public FrameListener {
 public:
  /// Listens on address:port; none after a log line (and `error` set) on failure.
  static std::unique_ptr<Spectators> open(const std::string &address, int port, int max_viewers,
                                          std::size_t max_pending, std::string &error);
  ~Spectators() override;
  Spectators(const Spectators &) = delete;
  void operator=(const Spectators &) = delete;

  /// Sends this frame to the viewers, takes in new ones, drops the ones gone.
  void frame(const Screen &screen) override;
  /// The viewers watching (raw ones, and WebSockets past their handshake).
  int viewerCount() const;
  /// Every open connection, watching or not.
  int connectionCount() const { return static_cast<int>(viewers.size()); }
  /// The hosts whose pages may open the WebSocket (empty: any).
  void setAllowedOrigins(std::vector<std::string> hosts) { allowed_origins = std::move(hosts); }
  /// How long a connection that is no viewer (yet) may stay: for its request to come, or
  /// for its answer to be taken. 3 s by default; for tests.
  void setRequestTimeout(std::int64_t microseconds) { request_timeout_us = microseconds; }

  /// Connections that are no viewers yet (requests coming in, answers going out) one
  /// client address may hold; one more from there is closed at once.
  static constexpr int MAX_UNFINISHED_PER_ADDRESS = 32;
  /// Such connections from all addresses together.
  static constexpr int MAX_UNFINISHED = 128;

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
    std::int64_t accepted_us;  // when the connection was taken (or its answer began)
    std::uint32_t address;     // the client's IPv4 address
    WebSocketReader reader;    // a WebSocket viewer's frames
    bool peer_closed = false;  // the viewer closed (or half-closed) its side
  };
  // After the viewer closed its side: true when an answer is still to go out (then the
  // connection closes), false when it is gone.
  bool finishAfterClose(Viewer &viewer);
  // A WebSocket viewer's frames: pongs, the answer to a Close, a close on a broken frame.
  void readFrames(Viewer &viewer, const char *data, std::size_t size);
  // Gives a viewer its answer and closes it once the answer is out.
  void answer(Viewer &viewer, std::string text);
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
  std::vector<std::string> allowed_origins;
  std::int64_t request_timeout_us = 3000000;
  std::vector<WebSocketEvent> events;
  std::vector<Viewer> viewers;
  AnsiPainter painter;
  std::string changes;
  std::string framed;  // the changes as a WebSocket frame
};

}  // namespace kx
