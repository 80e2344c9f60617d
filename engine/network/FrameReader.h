#pragma once
/// \file
/// FrameReader: whole length-prefixed messages out of a byte stream that arrives in
/// pieces of any size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx {

/// Bytes of the length prefix that starts every framed message.
const std::size_t FRAME_HEADER_SIZE = 4;

/// Writes the prefix of a message of `length` bytes: the length as 4 bytes, most
/// significant first.
void writeFrameHeader(std::uint32_t length, unsigned char header[FRAME_HEADER_SIZE]);

/// Splits a stream of framed messages (each a 4-byte big-endian length, then that many
/// bytes; 0 is a valid length) into whole messages.
///
/// Memory follows what has arrived, never what a prefix claims: a message's buffer
/// grows as its bytes come in, so a peer that claims a large message and sends little
/// costs little. A claimed length over the bound stops the reader for good.
class FrameReader {
 public:
  enum Status {
    NEED_MORE,  ///< every byte given was taken; no whole message yet
    MESSAGE,    ///< a whole message is ready: takeMessage()
    TOO_LONG,   ///< a prefix claimed more than the bound; nothing more is read
  };

  /// A reader for messages of at most max_length bytes.
  explicit FrameReader(std::uint32_t max_length);

  /// Takes bytes from data[0..n) up to the end of the next whole message. Returns how
  /// many were taken; `*status` says why it stopped. Call again with the rest after
  /// MESSAGE (once the message is taken).
  std::size_t consume(const char *data, std::size_t n, Status *status);
  /// After MESSAGE: hands the message over (the caller owns it from then on) and starts
  /// on the next one.
  std::vector<char> takeMessage();

  /// True when part of a message (or of its prefix) has arrived but not all of it.
  bool midMessage() const { return header_have > 0 && !ready; }
  /// The length the current prefix claims (valid once its 4 bytes have arrived).
  std::uint32_t claimedLength() const { return claimed; }
  std::uint32_t getMaxLength() const { return max_length; }
  bool failed() const { return too_long; }

 private:
  std::uint32_t max_length;
  unsigned char header[FRAME_HEADER_SIZE];
  std::size_t header_have;
  std::uint32_t claimed;
  std::vector<char> body;
  bool ready;
  bool too_long;
};

}  // namespace kx
