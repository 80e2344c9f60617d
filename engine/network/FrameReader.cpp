/*
 * Turns a length into a 4-byte prefix and gathers such prefixed messages back out of arbitrary
 * pieces. consume() fills the prefix, then the body, and stops at the message's end; takeMessage()
 * must then be called before more bytes are taken. An over-long claim ends reading for good.
 */
#include "network/FrameReader.h"

#include <algorithm>
#include <utility>

namespace kx {

void writeFrameHeader(std::uint32_t length, unsigned char header[FRAME_HEADER_SIZE]) {
  header[0] = static_cast<unsigned char>((length >> 24) & 0xFF);
  header[1] = static_cast<unsigned char>((length >> 16) & 0xFF);
  header[2] = static_cast<unsigned char>((length >> 8) & 0xFF);
  header[3] = static_cast<unsigned char>(length & 0xFF);
}

FrameReader::FrameReader(std::uint32_t new_max_length)
    : max_length(new_max_length),
      header{0, 0, 0, 0},
      header_have(0),
      claimed(0),
      ready(false),
      too_long(false) {}

std::size_t FrameReader::consume(const char *data, std::size_t n, Status *status) {
  std::size_t taken = 0;
  if (too_long) {
    *status = TOO_LONG;
    return 0;
  }
  if (ready) {
    *status = MESSAGE;
    return 0;
  }
  if (header_have < FRAME_HEADER_SIZE) {
    while (header_have < FRAME_HEADER_SIZE && taken < n)
      header[header_have++] = static_cast<unsigned char>(data[taken++]);
    if (header_have < FRAME_HEADER_SIZE) {
      *status = NEED_MORE;
      return taken;
    }
    // Most significant byte first: 0, 0, 1, 44 give 1 * 256 + 44 = 300. The casts come before the
    // shifts so that a top byte of 128 or more does not reach an int's sign bit.
    claimed = (static_cast<std::uint32_t>(header[0]) << 24) |
              (static_cast<std::uint32_t>(header[1]) << 16) |
              (static_cast<std::uint32_t>(header[2]) << 8) | static_cast<std::uint32_t>(header[3]);
    if (claimed > max_length) {
      too_long = true;
      *status = TOO_LONG;
      return taken;
    }
    body.clear();
  }
  // Only what has arrived is stored: the claimed length is never reserved.
  const std::size_t take = std::min<std::size_t>(claimed - body.size(), n - taken);
  body.insert(body.end(), data + taken, data + taken + take);
  taken += take;
  // A claimed length of 0 matches the empty body at once, so the prefix alone completes the
  // message.
  ready = body.size() == claimed;
  *status = ready ? MESSAGE : NEED_MORE;
  return taken;
}

std::vector<char> FrameReader::takeMessage() {
  std::vector<char> message;
  if (!ready) return message;
  message.swap(body);
  ready = false;
  header_have = 0;
  claimed = 0;
  return message;
}

}  // namespace kx
