// Contents
//   [SECTION] Viewers' requests: raw or HTTP, the page, the WebSocket handshake
//   [SECTION] SHA-1, base64 and WebSocket frames
//   [SECTION] Reading a client's WebSocket frames
//   [SECTION] The listening socket and its viewers

#include "network/internal/Spectators.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/Config.h"
#include "core/LogManager.h"
#include "core/Screen.h"
#include "core/Utf8.h"
#include "core/internal/Platform.h"
#include "network/internal/ViewerPage.h"

namespace kx {

namespace {

// Goes out as it stands to a raw viewer and as the body of a 503 answer to a browser, so the text
// has to read well in both places.
const char REFUSAL[] = "Kestrix: too many viewers, try again later.\r\n";
// Viewers are told to hide their cursor; the rest is the frames.
const char GREETING[] = "\x1b[?25l";
// How long a new connection may take to show whether it is a browser (its first bytes
// are "GET "); one that sends nothing in that time is a raw viewer and gets the stream.
// Browsers may open a connection well before they send their request on it.
const std::int64_t RAW_AFTER_US = 400000;
// Fixed by the WebSocket standard: both ends append it to the client's key before hashing. With
// another value the browser would compute a different Sec-WebSocket-Accept and give up the
// handshake.
const char WEBSOCKET_GUID[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// ---- [SECTION] Viewers' requests ---------------------------------------------------

std::string lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char holding a byte above 127 may be.
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(const std::string &text) {
  // Spaces and tabs count as blanks here. A text of nothing else has no first position and gives
  // "", so below find_last_not_of is sure to find something.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// True when the comma-separated header value lists `token` (case-insensitive).
bool listsToken(const std::string &value, const std::string &token) {
  // `token` has to be lower case already, as only the list's items are lowered. For "keep-alive,
  // Upgrade" the first pass compares "keep-alive", the second "upgrade". Without another comma the
  // item ends at the value's end, which puts start at size + 1 and ends the loop.
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    if (lower(trim(value.substr(start, comma - start))) == token) return true;
    start = comma + 1;
  }
  return false;
}

// The reason is used in two sentences by `begin`, the log's "sent %s." and the 400 body with a
// full stop added, so it is a phrase without its own full stop.
ViewerRequest bad(const char *reason) {
  ViewerRequest request;
  request.kind = ViewerRequest::BAD;
  request.reason = reason;
  return request;
}

// The request line's target and the headers of a complete request; BAD when broken.
ViewerRequest readHeader(const std::string &header) {
  // The caller passes the header with the CRLF of its last line but without the empty line, so
  // each line, the request line included, ends in CRLF.
  std::size_t line_end = header.find("\r\n");
  const std::string request_line = header.substr(0, line_end);
  // The search starts behind "GET ", which readViewerRequest has checked. In "GET /index.html?x
  // HTTP/1.1" the next space is at 17, so the target is the 13 characters from 4 on.
  const std::size_t space = request_line.find(' ', 4);
  if (space == std::string::npos || request_line.compare(space + 1, 5, "HTTP/") != 0)
    return bad("not an HTTP request line");
  const std::string target = request_line.substr(4, space - 4);
  std::string upgrade, connection, key, version, origin;
  // line_end stands on the CRLF of the line just read. After the last header line, line_end + 2
  // equals the size and the loop ends.
  while (line_end != std::string::npos && line_end + 2 < header.size()) {
    const std::size_t start = line_end + 2;
    line_end = header.find("\r\n", start);
    const std::string line = header.substr(start, line_end - start);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return bad("a header line without a name");
    const std::string name = lower(line.substr(0, colon));
    const std::string value = trim(line.substr(colon + 1));
    // A header that comes twice keeps its last value. Names were lowered above because HTTP header
    // names are case-insensitive; values keep their case, which the base64 key needs.
    if (name == "upgrade") upgrade = value;
    if (name == "connection") connection = value;
    if (name == "sec-websocket-key") key = value;
    if (name == "sec-websocket-version") version = value;
    if (name == "origin") origin = value;
  }
  ViewerRequest request;
  // The query is cut off for choosing the page, so "/?x=1" gives the page as "/" does. Without a
  // '?' find returns npos and the whole target stays.
  const std::string path = target.substr(0, target.find('?'));
  // Either header alone marks the request as a WebSocket attempt, so a half-formed handshake is
  // answered with a 400 and its reason instead of the page.
  if (!upgrade.empty() || !key.empty()) {
    if (lower(upgrade) != "websocket" || !listsToken(connection, "upgrade"))
      return bad("an upgrade to something other than a WebSocket");
    if (version != "13") return bad("a WebSocket version other than 13");
    if (key.empty()) return bad("no Sec-WebSocket-Key");
    if (!isWebSocketKey(key)) return bad("a Sec-WebSocket-Key that is not 16 bytes in base64");
    request.kind = ViewerRequest::WEBSOCKET;
    // The proof of the handshake: the 20 raw digest bytes, not their hex text, go into base64,
    // which gives 28 characters ending in one '='.
    request.accept = base64(sha1(key + WEBSOCKET_GUID));
    request.origin = origin;
    return request;
  }
  request.kind =
      path == "/" || path == "/index.html" ? ViewerRequest::PAGE : ViewerRequest::NOT_FOUND;
  return request;
}

// Content-Length counts the bytes of the body, and "Connection: close" holds because `answer` puts
// the viewer in the CLOSING state, whose socket is closed once the text has gone out.
std::string httpAnswer(const char *status, const char *type, const std::string &body) {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

// ---- [SECTION] SHA-1, base64 and WebSocket frames -----------------------------------

std::uint32_t rotate(std::uint32_t value, int bits) {
  // `bits` must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
  // value. The calls here use 1, 5 and 30.
  return value << bits | value >> (32 - bits);
}

// Mixes one 64-byte block into the running state `h`. The block is read as sixteen words, most
// significant byte first, whatever the byte order of the machine, and the words are stretched to
// the 80 that the rounds use.
void sha1Block(std::uint32_t (&h)[5], const unsigned char *block) {
  std::uint32_t w[80];
  for (std::size_t i = 0; i < 16; i++)
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
           static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 80; i++) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  // Four stages of 20 rounds, each with its own mixing function and constant. The five working
  // words shift down by one per round, so the assignments below must run from e to a, and `next`
  // has to be computed before they start.
  for (int i = 0; i < 80; i++) {
    std::uint32_t f = 0, k = 0;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotate(b, 30);
    b = a;
    a = next;
  }
  // The result is added to the state the block started from, not stored over it; this ties each
  // block to the ones before it. The sums wrap at 32 bits, as the algorithm requires.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

std::string sha1(const std::string &data) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string message = data;
  // Padding: a 0x80 byte, zeros up to 56 modulo 64, then the length in 8 bytes, so that the total
  // is a multiple of 64. The 60 bytes of a handshake (24 of key, 36 of GUID) become 61, then 120,
  // then 128: two blocks.
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56) message += '\0';
  // Taken from `data`, not from the padded message: the standard counts the bits of the original
  // input. They follow most significant byte first.
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  for (int i = 7; i >= 0; i--) message += static_cast<char>((bits >> (8 * i)) & 0xFF);
  for (std::size_t i = 0; i < message.size(); i += 64)
    sha1Block(h, reinterpret_cast<const unsigned char *>(message.data() + i));
  std::string digest;
  for (std::uint32_t word : h)
    for (int i = 3; i >= 0; i--) digest += static_cast<char>((word >> (8 * i)) & 0xFF);
  return digest;
}

std::string base64(const std::string &data) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    // The number of real bytes in this group, 1 or 2 at the end of data whose length is not a
    // multiple of 3. The missing ones enter the 24-bit group as zeros.
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; j++)
      group = group << 8 | (j < n ? static_cast<unsigned char>(data[i + j]) : 0U);
    // n bytes need n + 1 digits, and '=' fills the rest. "M" (0x4D) makes the group 0x4D0000,
    // whose first two digits are 19 and 16, so the output is "TQ==".
    for (std::size_t j = 0; j < 4; j++) out += j <= n ? digits[(group >> (18 - 6 * j)) & 63] : '=';
  }
  return out;
}

// Appends one complete, unmasked message to `out`; servers must not mask. The length takes its
// shortest form: up to 125 in the second byte, up to 65535 in two more bytes, beyond that in
// eight. A payload of 300 bytes starts with 0x82, 126, 0x01, 0x2C.
void appendWebSocketFrame(std::string &out, const std::string &payload) {
  out += static_cast<char>(0x82);  // FIN, binary
  const std::uint64_t size = payload.size();
  if (size < 126) {
    out += static_cast<char>(size);
  } else if (size <= 0xFFFF) {
    out += static_cast<char>(126);
    out += static_cast<char>(size >> 8);
    out += static_cast<char>(size & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int i = 7; i >= 0; i--) out += static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  out += payload;
}

void appendWebSocketControl(std::string &out, int opcode, const std::string &payload) {
  // A control frame may carry at most 125 bytes, and a longer payload is cut to that. This also
  // keeps the size inside the one length byte, where 126 and 127 would announce a longer length
  // field.
  const std::size_t size = std::min<std::size_t>(payload.size(), 125);
  out += static_cast<char>(0x80 | (opcode & 0x0F));  // FIN: control frames are never split
  out += static_cast<char>(size);
  out.append(payload, 0, size);
}

bool isWebSocketKey(const std::string &key) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // 16 bytes are 22 digits and "==", the last digit carrying 2 bits and four zero bits.
  if (key.size() != 24 || key.compare(22, 2, "==") != 0) return false;
  for (std::size_t i = 0; i < 22; i++) {
    // strchr also finds the terminating zero of `digits`, so a zero byte in the key would pass as
    // a digit without the test for it below.
    const char *digit = std::strchr(digits, key[i]);
    if (key[i] == '\0' || digit == nullptr) return false;
    // The 22nd digit holds the last 2 bits of the 16 bytes on top and four unused bits below. 'Q'
    // (16, binary 010000) passes; 'B' (1, binary 000001) is refused.
    if (i == 21 && ((digit - digits) & 0x0F) != 0) return false;
  }
  return true;
}

std::string originHost(const std::string &origin) {
  const std::size_t scheme_end = origin.find("://");
  if (scheme_end == std::string::npos || scheme_end == 0) return "";
  const std::string rest = origin.substr(scheme_end + 3);
  std::size_t end = 0;
  if (!rest.empty() && rest[0] == '[') {
    end = rest.find(']');
    if (end == std::string::npos) return "";
    end++;
  } else {
    // npos is the largest size_t, so the minimum is the nearer of the two marks, and npos comes
    // out when neither is there.
    end = std::min(rest.find(':'), rest.find('/'));
    if (end == std::string::npos) end = rest.size();
  }
  return lower(rest.substr(0, end));
}

bool originAllowed(const std::string &origin, const std::vector<std::string> &allowed_hosts) {
  // An empty list stands for any origin, and a request without an Origin header passes too. An
  // origin that is given but has no readable host is refused once there is a list.
  if (allowed_hosts.empty() || origin.empty()) return true;
  const std::string host = originHost(origin);
  return !host.empty() &&
         std::find(allowed_hosts.begin(), allowed_hosts.end(), host) != allowed_hosts.end();
}

// ---- [SECTION] Reading a client's WebSocket frames ----------------------------------

bool WebSocketReader::fail(const char *why, std::vector<WebSocketEvent> &events, int code) {
  // Reports the failure as an event and stops the reader for good: with `done` set, feed ignores
  // what follows. The false result lets beginFrame refuse with a single `return fail(...)`.
  WebSocketEvent event;
  event.kind = WebSocketEvent::Kind::FAIL;
  event.code = code;
  event.reason = why;
  events.push_back(std::move(event));
  done = true;
  return false;
}

// Checks a frame header that feed has collected in full and sets up the reading of its payload.
// The order of the checks matters: an unmasked frame arrives here with two bytes only, so the mask
// bit is tested before a later byte is touched.
bool WebSocketReader::beginFrame(std::vector<WebSocketEvent> &events) {
  const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(header[i]); };
  const bool fin = (byte(0) & 0x80) != 0;
  opcode = byte(0) & 0x0F;
  if (byte(0) & 0x70) return fail("a frame with reserved bits set", events);
  if (!(byte(1) & 0x80)) return fail("an unmasked frame", events);
  const bool is_control = opcode >= 8;
  if (opcode != 0 && opcode != 1 && opcode != 2 && opcode != 8 && opcode != 9 && opcode != 10)
    return fail("a frame with an unknown opcode", events);
  // 0 to 125 is the length itself; 126 and 127 say that it follows in 2 or 8 bytes, most
  // significant first. `at` ends up where the mask starts: 2, 4 or 10.
  std::uint64_t size = byte(1) & 0x7F;
  std::size_t at = 2;
  if (size == 126) {
    size = static_cast<std::uint64_t>(byte(2)) << 8 | byte(3);
    at = 4;
    if (size < 126) return fail("a length not in its shortest form", events);
  } else if (size == 127) {
    size = 0;
    for (std::size_t i = 2; i < 10; i++) size = size << 8 | byte(i);
    at = 10;
    if (size >> 63) return fail("a length beyond 63 bits", events);
    if (size <= 0xFFFF) return fail("a length not in its shortest form", events);
  }
  // Control frames may come between the fragments of a message, so they leave message_open alone.
  // For data frames it is true from a first fragment until the continuation that has FIN set.
  if (is_control) {
    if (!fin) return fail("a fragmented control frame", events);
    if (size > 125) return fail("a control frame longer than 125 bytes", events);
  } else if (opcode == 0) {
    if (!message_open) return fail("a continuation frame with no message", events);
    message_open = !fin;
  } else {
    if (message_open) return fail("a new message inside a fragmented one", events);
    message_open = !fin;
  }
  for (std::size_t i = 0; i < 4; i++) mask[i] = byte(at + i);
  // State for a payload that may arrive over several calls of feed: what is left to read, and how
  // far the mask has been used.
  remaining = size;
  offset = 0;
  control.clear();
  in_payload = true;
  return true;
}

void WebSocketReader::endFrame(std::vector<WebSocketEvent> &events) {
  // The reader is made ready for the next header first; `opcode` and `control` still describe the
  // frame that has just ended.
  in_payload = false;
  header.clear();
  if (opcode == 9) {
    WebSocketEvent event;
    event.kind = WebSocketEvent::Kind::PING;
    event.payload = control;
    events.push_back(std::move(event));
  } else if (opcode == 8) {
    // A Close payload is either empty or starts with a two-byte code, so a single byte is
    // malformed. An empty one is valid: the code stays 0 and the answer is empty as well.
    if (control.size() == 1) {
      fail("a Close frame of one byte", events);
      return;
    }
    int code = 0;
    if (control.size() >= 2) {
      // Most significant byte first: the bytes 3 and 232 give 3 * 256 + 232 = 1000.
      code = static_cast<unsigned char>(control[0]) << 8 | static_cast<unsigned char>(control[1]);
      // The codes an endpoint may send: 1000 to 1014 but for the three kept for reports
      // (1004 to 1006), and those of applications and libraries (3000 to 4999).
      const bool valid = (code >= 1000 && code <= 1014 && (code < 1004 || code > 1006)) ||
                         (code >= 3000 && code <= 4999);
      if (!valid) {
        fail("a Close frame with a code no endpoint sends", events);
        return;
      }
      bool replaced = false;
      decodeUtf8(std::string_view(control).substr(2), &replaced);
      if (replaced) {
        fail("a Close reason that is not UTF-8", events, 1007);
        return;
      }
    }
    WebSocketEvent event;
    event.kind = WebSocketEvent::Kind::CLOSE;
    event.code = code;
    // The answer carries the code alone.
    if (code != 0) event.payload = control.substr(0, 2);
    events.push_back(std::move(event));
    done = true;
  }
}

// Takes the bytes in whatever pieces the stream brings and appends an event to `events` for a
// ping, a close or a failure. It alternates between collecting a header and consuming a payload;
// an unfinished one stays in the members until the next call. Once `done` is set the rest of the
// input is ignored.
void WebSocketReader::feed(const char *data, std::size_t size,
                           std::vector<WebSocketEvent> &events) {
  std::size_t at = 0;
  while (!done && at < size) {
    if (!in_payload) {
      header += data[at++];
      const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(header[i]); };
      if (header.size() < 2) continue;
      const unsigned char length = byte(1) & 0x7F;
      // An unmasked frame is refused at once, without waiting for more of it.
      const bool masked = (byte(1) & 0x80) != 0;
      // Two fixed bytes, the longer length field if there is one, and the 4 mask bytes. A masked
      // frame with length 126 needs 2 + 2 + 4 = 8 bytes, one with 127 needs 14.
      const std::size_t need = masked ? 2 +
                                            (length == 126   ? 2
                                             : length == 127 ? 8
                                                             : 0) +
                                            4
                                      : header.size();
      if (header.size() < need) continue;
      if (!beginFrame(events)) return;
      // An empty frame is finished here. Otherwise an empty ping at the end of the input would
      // wait for its event until more bytes came.
      if (remaining == 0) endFrame(events);
      continue;
    }
    // The comparison is made in 64 bits, as a frame may announce far more than a size_t holds on a
    // 32-bit machine. The result is at most size - at, so narrowing it loses nothing.
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining, size - at));
    // Only control payloads are unmasked and kept, and those are at most 125 bytes. Data payloads
    // are counted and skipped, so a huge message costs no memory. The mask position continues
    // across calls: if 3 of 6 bytes came before, the next one uses mask[3], then mask[0].
    if (opcode >= 8) {
      for (std::size_t i = 0; i < take; i++)
        control += static_cast<char>(data[at + i] ^ mask[(offset + i) % 4]);
    }
    at += take;
    offset += take;
    remaining -= take;
    if (remaining == 0) endFrame(events);
  }
}

ViewerRequest readViewerRequest(const std::string &bytes) {
  ViewerRequest request;
  // Fewer than 4 bytes are compared as far as they go: "GE" may still become a browser's request
  // and stays INCOMPLETE, while "GX" is RAW at once. No bytes at all match too, and `begin`
  // decides about silent viewers by time.
  const std::size_t prefix = std::min<std::size_t>(bytes.size(), 4);
  if (bytes.compare(0, prefix, "GET ", prefix) != 0) {
    request.kind = ViewerRequest::RAW;
    return request;
  }
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos || end + 4 > MAX_VIEWER_REQUEST) {
    // `drain` stops collecting at this size, so a header without its end could not be completed
    // any more and has to be refused here.
    if (bytes.size() >= MAX_VIEWER_REQUEST) return bad("a request header too long");
    return request;  // INCOMPLETE
  }
  return readHeader(bytes.substr(0, end + 2));
}

// ---- [SECTION] The listening socket and its viewers ---------------------------------

std::unique_ptr<Spectators> Spectators::open(const std::string &address, int port, int max_viewers,
                                             std::size_t max_pending, std::string &error) {
  sockaddr_in where;
  std::memset(&where, 0, sizeof where);
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<unsigned short>(port));
  // Takes a dotted IPv4 address only. A host name is not looked up but reported as an error.
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    error = "'" + address + "' is not an IPv4 address";
    return nullptr;
  }
  // Non-blocking, because acceptViewers calls accept until it fails, and on a blocking socket that
  // would stop the game loop when no viewer is waiting.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  const int on = 1;
  // Lets a restarted program bind the port while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 ||
      ::listen(fd, 32) != 0) {
    // The text is taken before the socket is closed, since close may change errno.
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  LogManager::getInstance().writeLog("Spectators: viewers can watch on %s:%d.", address.c_str(),
                                     port);
  // From here on the object owns the socket and its destructor closes it; the error paths above
  // close it by hand.
  std::unique_ptr<Spectators> spectators(new Spectators(fd, max_viewers, max_pending));
  // spectate_origins: host names separated by ';' (blanks are removed from settings), or
  // * for any.
  std::vector<std::string> hosts;
  const std::string origins = Config::getInstance().getSpectateOrigins();
  for (std::size_t start = 0; start <= origins.size();) {
    const std::size_t end = std::min(origins.find(';', start), origins.size());
    // Empty entries, as between two semicolons, are skipped. Names are lowered because originHost
    // returns lower case and originAllowed compares exactly.
    if (end > start) hosts.push_back(lower(origins.substr(start, end - start)));
    start = end + 1;
  }
  // One "*" makes the other names pointless. The list is emptied because originAllowed takes an
  // empty list as any origin; an empty setting has the same effect.
  if (std::find(hosts.begin(), hosts.end(), "*") != hosts.end()) hosts.clear();  // any
  spectators->setAllowedOrigins(std::move(hosts));
  return spectators;
}

// Counts those who get the stream. Connections still sending a request or taking a last answer do
// not use up a viewer's place; acceptViewers limits them separately.
int Spectators::viewerCount() const {
  return static_cast<int>(std::count_if(viewers.begin(), viewers.end(), [](const Viewer &viewer) {
    return viewer.kind == Kind::RAW || viewer.kind == Kind::WEBSOCKET;
  }));
}

Spectators::~Spectators() {
  for (Viewer &viewer : viewers) ::close(viewer.fd);
  ::close(listen_fd);
}

// The orderly end for a viewer whose answer has been handed over in full; `drop` is for the
// others. Both erase the entry, so references to viewers are stale afterwards and the index
// belongs to the next one.
void Spectators::close(std::size_t index) {
  const int fd = viewers[index].fd;
  LogManager::getInstance().writeLog(1, "Spectators: socket %d answered and closed.", fd);
  // What the peer sent and nobody read would turn the close into a reset, which may
  // lose the answer on its way: the answer's end is sent first, then what came is read.
  ::shutdown(fd, SHUT_WR);
  char buffer[1024];
  // At most 16 KiB is read, without waiting, so a peer that keeps sending cannot hold up the
  // frame.
  for (int i = 0; i < 16 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; i++) {
  }
  ::close(fd);
  viewers.erase(viewers.begin() + static_cast<std::ptrdiff_t>(index));
}

void Spectators::drop(std::size_t index, const char *why) {
  LogManager::getInstance().writeLog("Spectators: viewer on socket %d dropped: %s.",
                                     viewers[index].fd, why);
  ::close(viewers[index].fd);
  viewers.erase(viewers.begin() + static_cast<std::ptrdiff_t>(index));
}

// Gives a new viewer the full picture that later changes build on. It is appended to `pending`,
// not stored over it, because the handshake answer already waits there and must go out first.
void Spectators::sendWholeFrame(Viewer &viewer) {
  std::string whole = GREETING;
  painter.paintAll(whole);
  if (viewer.kind == Kind::WEBSOCKET)
    appendWebSocketFrame(viewer.pending, whole);
  else
    viewer.pending += whole;
}

// Makes `text` the last thing this connection gets. It replaces what was pending, which suits a
// viewer still in the REQUEST state, and CLOSING makes `frame` close the socket once the text is
// gone.
void Spectators::answer(Viewer &viewer, std::string text) {
  viewer.kind = Kind::CLOSING;
  viewer.pending = std::move(text);
  viewer.sent = 0;
  viewer.accepted_us = platform::monotonicMicroseconds();  // the answer has its own time
}

// Decides what a connection in the REQUEST state becomes. It may be called again and again: while
// the request is incomplete it returns without a change. Otherwise the viewer leaves that state,
// as a watcher or with a last answer queued, and its request text is released.
void Spectators::begin(Viewer &viewer) {
  ViewerRequest request = readViewerRequest(viewer.request);
  if (viewer.request.empty() &&
      platform::monotonicMicroseconds() - viewer.accepted_us >= RAW_AFTER_US)
    request.kind = ViewerRequest::RAW;  // silent: a raw viewer
  const LogManager &log_manager = LogManager::getInstance();
  const bool watches =
      request.kind == ViewerRequest::RAW || request.kind == ViewerRequest::WEBSOCKET;
  if (watches && viewerCount() >= max_viewers) {
    // Its request is complete only now: the places may have filled since it came.
    log_manager.writeLog("Spectators: viewer refused, already %d watching.", viewerCount());
    if (request.kind == ViewerRequest::RAW)
      answer(viewer, REFUSAL);
    else
      answer(viewer, httpAnswer("503 Service Unavailable", "text/plain", REFUSAL));
    // An answer is already queued, so the kind is reset to keep the checks and the switch below
    // from acting on the request a second time. The switch tells this case from a truly incomplete
    // request by viewer.kind, which is now CLOSING.
    request.kind = ViewerRequest::INCOMPLETE;
  }
  if (request.kind == ViewerRequest::WEBSOCKET && !originAllowed(request.origin, allowed_origins)) {
    log_manager.writeLog(
        "Spectators: viewer on socket %d refused: its page's origin %s is not "
        "allowed.",
        viewer.fd, request.origin.c_str());
    answer(viewer, httpAnswer("403 Forbidden", "text/plain",
                              "a WebSocket from an origin not allowed here.\n"));
    request.kind = ViewerRequest::INCOMPLETE;
  }
  std::string after_request;  // a client's first frames may come with its request
  switch (request.kind) {
    case ViewerRequest::INCOMPLETE:
      if (viewer.kind == Kind::REQUEST) return;
      break;
    case ViewerRequest::RAW:
      viewer.kind = Kind::RAW;
      sendWholeFrame(viewer);
      log_manager.writeLog(1, "Spectators: viewer on socket %d joined.", viewer.fd);
      break;
    case ViewerRequest::WEBSOCKET:
      viewer.kind = Kind::WEBSOCKET;
      // The handshake answer has to be the first thing on the wire; the browser reads WebSocket
      // frames only after its empty line.
      viewer.pending =
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Accept: " +
          request.accept + "\r\n\r\n";
      sendWholeFrame(viewer);
      log_manager.writeLog(1, "Spectators: viewer on socket %d joined from a browser.", viewer.fd);
      // Copied out now because the request is cleared before the frames are read. The end of the
      // header is sure to be found: a WEBSOCKET request is recognised only once it is there.
      after_request = viewer.request.substr(viewer.request.find("\r\n\r\n") + 4);
      break;
    case ViewerRequest::PAGE:
      answer(viewer, httpAnswer("200 OK", "text/html; charset=utf-8", VIEWER_PAGE));
      break;
    case ViewerRequest::NOT_FOUND:
      answer(viewer, httpAnswer("404 Not Found", "text/plain", "Not found.\n"));
      break;
    case ViewerRequest::BAD:
      answer(viewer, httpAnswer("400 Bad Request", "text/plain", request.reason + ".\n"));
      log_manager.writeLog("Spectators: viewer on socket %d sent %s.", viewer.fd,
                           request.reason.c_str());
      break;
  }
  viewer.request.clear();
  viewer.request.shrink_to_fit();
  // Done last, since these frames may already hold a Close, which moves the viewer to CLOSING.
  // Answers to them queue up behind the handshake and the whole frame.
  if (!after_request.empty()) readFrames(viewer, after_request.data(), after_request.size());
}

void Spectators::readFrames(Viewer &viewer, const char *data, std::size_t size) {
  // `events` is a member shared by the viewers to reuse its memory, so it must be emptied before
  // each use.
  events.clear();
  viewer.reader.feed(data, size, events);
  const LogManager &log_manager = LogManager::getInstance();
  for (const WebSocketEvent &event : events) {
    switch (event.kind) {
      case WebSocketEvent::Kind::PING:
        // A pong returns the ping's payload unchanged, as the standard asks; that is why the
        // reader keeps and unmasks it.
        appendWebSocketControl(viewer.pending, 0xA, event.payload);
        break;
      case WebSocketEvent::Kind::CLOSE:
        appendWebSocketControl(viewer.pending, 0x8, event.payload);
        log_manager.writeLog(1, "Spectators: viewer on socket %d closed its WebSocket.", viewer.fd);
        break;
      case WebSocketEvent::Kind::FAIL: {
        std::string body;
        // A Close payload starts with the code, most significant byte first: 1007 becomes the
        // bytes 3 and 239. The reason follows as text.
        body += static_cast<char>(event.code >> 8);
        body += static_cast<char>(event.code & 0xFF);
        body += event.reason;
        appendWebSocketControl(viewer.pending, 0x8, body);
        log_manager.writeLog("Spectators: viewer on socket %d closed: %s (WebSocket code %d).",
                             viewer.fd, event.reason.c_str(), event.code);
        break;
      }
    }
  }
  if (viewer.reader.finished()) {
    // The Close is the last frame: what is queued goes out, then the connection closes.
    viewer.kind = Kind::CLOSING;
    // Restarts the clock: for a CLOSING viewer `frame` measures from here how long the remaining
    // bytes may take.
    viewer.accepted_us = platform::monotonicMicroseconds();
  }
}

void Spectators::acceptViewers() {
  // A bounded number per frame, so a flood of connections cannot hold the loop.
  for (int i = 0; i < 64; i++) {
    sockaddr_in from;
    socklen_t from_size = sizeof from;
    std::memset(&from, 0, sizeof from);
    const int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr *>(&from), &from_size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // nothing more to accept now (or a failed connection)
    const std::uint32_t address = from.sin_addr.s_addr;
    // Connections that do not watch count as unfinished, those waiting to take an answer included.
    // The count is made anew for each accepted socket because this loop itself adds viewers.
    int unfinished = 0, unfinished_here = 0;
    for (const Viewer &viewer : viewers) {
      if (viewer.kind == Kind::RAW || viewer.kind == Kind::WEBSOCKET) continue;
      unfinished++;
      if (viewer.address == address) unfinished_here++;
    }
    if (unfinished_here >= MAX_UNFINISHED_PER_ADDRESS || unfinished >= MAX_UNFINISHED) {
      // A client opening requests it does not finish gets no more than its share.
      ::close(fd);
      char text[INET_ADDRSTRLEN] = "?";
      inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
      LogManager::getInstance().writeLog(
          1, "Spectators: connection from %s closed: %d requests from there unfinished.", text,
          unfinished_here);
      continue;
    }
    // Refuses early, before anything is read. `begin` checks again, as places may fill while a
    // request is still arriving.
    if (viewerCount() >= max_viewers) {
      // One try to say why; the socket is new, so the line fits its buffer.
      (void)!::send(fd, REFUSAL, sizeof REFUSAL - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      LogManager::getInstance().writeLog("Spectators: viewer refused, already %d watching.",
                                         viewerCount());
      continue;
    }
    // What it sent with the connection tells a browser at once; a raw viewer who sent
    // nothing waits for the stream a moment (see begin).
    Viewer viewer{fd,      "", 0,    Kind::REQUEST, "", platform::monotonicMicroseconds(),
                  address, {}, false};
    // The viewer is not in the list yet, so the error paths here close the socket themselves; its
    // ownership passes to the list with push_back.
    if (!drain(viewer)) {
      ::close(fd);
      continue;
    }
    begin(viewer);
    if (viewer.peer_closed && !finishAfterClose(viewer)) {
      ::close(fd);
      continue;
    }
    viewers.push_back(std::move(viewer));
  }
}

// Reads what has arrived, at most 16 KiB per call, so one busy sender cannot hold the loop.
// Returns false only when the connection failed. An orderly end by the peer sets peer_closed and
// returns true, leaving the decision to finishAfterClose.
bool Spectators::drain(Viewer &viewer) {
  char buffer[1024];
  for (int i = 0; i < 16; i++) {
    const ssize_t n = ::recv(viewer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      // Viewers cannot play: what they send is dropped, but for a browser's request and
      // the WebSocket's control frames.
      if (viewer.kind == Kind::REQUEST && viewer.request.size() < MAX_VIEWER_REQUEST)
        viewer.request.append(buffer, static_cast<std::size_t>(n));
      else if (viewer.kind == Kind::WEBSOCKET)
        readFrames(viewer, buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      viewer.peer_closed = true;  // the viewer closed (or half-closed) its side
      return true;
    }
    // Nothing to read now, or an interrupted call, is the normal end of reading; the next frame
    // tries again.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
  return true;
}

// Returns whether the viewer still has an answer to take. One that watches, or whose request is
// still incomplete, gives false, and the caller closes it.
bool Spectators::finishAfterClose(Viewer &viewer) {
  // A request that came whole before the end is still answered (`printf 'GET / ...' | nc
  // -N`), and a WebSocket's Close still gets its Close; whoever watches is gone.
  if (viewer.kind == Kind::REQUEST) begin(viewer);
  return viewer.kind == Kind::CLOSING;
}

// Sends as much of `pending` as the socket takes without waiting. Returns false when the
// connection is lost; a full socket buffer is no error, the rest stays for a later frame.
bool Spectators::flush(Viewer &viewer) {
  while (viewer.sent < viewer.pending.size()) {
    const ssize_t n = ::send(viewer.fd, viewer.pending.data() + viewer.sent,
                             viewer.pending.size() - viewer.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      viewer.sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;  // reset, broken pipe ...
  }
  if (viewer.sent == viewer.pending.size()) {
    viewer.pending.clear();
    // The sent part is cut off only once it is more than half, so the rest is not moved after each
    // partial send. With 1000 bytes pending and 600 sent, 400 remain and `sent` returns to 0; with
    // 400 sent nothing moves.
    viewer.sent = 0;
  } else if (viewer.sent > viewer.pending.size() / 2) {
    viewer.pending.erase(0, viewer.sent);
    viewer.sent = 0;
  }
  return true;
}

// One step of the game loop: the screen's changes are computed once and queued for those who
// watch, each viewer's input is read first and its output sent after, and then new connections are
// accepted and get their first bytes.
void Spectators::frame(const Screen &screen) {
  changes.clear();
  painter.update(screen, changes);
  framed.clear();
  // Wrapped once and shared by the WebSocket viewers. With no changes `framed` stays empty, so no
  // empty message is sent.
  if (!changes.empty()) appendWebSocketFrame(framed, changes);
  const std::int64_t now = platform::monotonicMicroseconds();
  // Backwards, because `drop` and `close` erase entry i: only entries already handled move. After
  // either call `viewer` is stale, hence the `continue`.
  for (std::size_t i = viewers.size(); i-- > 0;) {
    Viewer &viewer = viewers[i];
    if (!drain(viewer) || (viewer.peer_closed && !finishAfterClose(viewer))) {
      drop(i, "gone");
      continue;
    }
    switch (viewer.kind) {
      case Kind::REQUEST:
        // A viewer who joins here gets the whole frame in place of `changes`, as the painter was
        // updated above.
        begin(viewer);  // the whole frame, when the request is complete
        if (viewer.kind == Kind::REQUEST && now - viewer.accepted_us > request_timeout_us) {
          drop(i, "no complete request");
          continue;
        }
        break;
      case Kind::RAW:
        viewer.pending += changes;
        break;
      case Kind::WEBSOCKET:
        viewer.pending += framed;
        break;
      case Kind::CLOSING:
        if (now - viewer.accepted_us > request_timeout_us) {
          drop(i, "its answer not taken");
          continue;
        }
        break;
    }
    // The stream consists of changes, so parts of it cannot be skipped for a slow viewer; one
    // whose backlog grows too large is dropped. A whole frame queued by `begin` above counts too,
    // so max_pending must leave room for it.
    if (viewer.pending.size() - viewer.sent > max_pending) {
      drop(i, "not reading");
      continue;
    }
    if (!flush(viewer)) {
      drop(i, "connection lost");
      continue;
    }
    // An empty `pending` means that the system has taken the whole answer, so the connection can
    // end in order.
    if (viewer.kind == Kind::CLOSING && viewer.pending.empty()) close(i);
  }
  acceptViewers();
  // New viewers get their whole frame (or their answer) at once where the socket takes it.
  for (std::size_t i = viewers.size(); i-- > 0;) {
    // Picks those with output of which nothing has been sent, which includes the viewers just
    // accepted. Entries with nothing to send or with a partly sent buffer wait for the next frame.
    if (viewers[i].sent != 0 || viewers[i].pending.empty()) continue;
    if (!flush(viewers[i]))
      drop(i, "connection lost");
    else if (viewers[i].kind == Kind::CLOSING && viewers[i].pending.empty())
      close(i);
  }
}

}  // namespace kx
