// Feeds arbitrary bytes to the frame reader that splits a network stream into messages.
// The first byte sets the bound on a message's length (0 to 255 bytes, or 64 KiB when it
// is 255), the second the size of the pieces the rest arrives in (1 to 256 bytes). The
// messages read must be exactly what the prefixes describe, in order, and nothing may be
// held for a claimed length that has not arrived.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "network/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t bound = data[0] == 255 ? 65536u : data[0];
  const std::size_t piece = static_cast<std::size_t>(data[1]) + 1;
  const char *stream = reinterpret_cast<const char *>(data + 2);
  const std::size_t n = size - 2;

  kx::FrameReader reader(bound);
  // The expected messages, read straight from the whole stream.
  std::vector<std::vector<char>> expected;
  bool expect_too_long = false;
  std::size_t at = 0;
  while (at + kx::FRAME_HEADER_SIZE <= n) {
    const auto *h = reinterpret_cast<const unsigned char *>(stream + at);
    const std::uint32_t length = (static_cast<std::uint32_t>(h[0]) << 24) |
                                 (static_cast<std::uint32_t>(h[1]) << 16) |
                                 (static_cast<std::uint32_t>(h[2]) << 8) | h[3];
    if (length > bound) {
      expect_too_long = true;
      break;
    }
    if (n - at - kx::FRAME_HEADER_SIZE < length) break;
    at += kx::FRAME_HEADER_SIZE;
    expected.emplace_back(stream + at, stream + at + length);
    at += length;
  }

  std::vector<std::vector<char>> got;
  bool too_long = false;
  for (std::size_t start = 0; start < n && !too_long; start += piece) {
    const std::size_t end = start + piece < n ? start + piece : n;
    std::size_t offset = start;
    while (offset < end) {
      kx::FrameReader::Status status = kx::FrameReader::NEED_MORE;
      offset += reader.consume(stream + offset, end - offset, &status);
      if (status == kx::FrameReader::TOO_LONG) {
        too_long = true;
        break;
      }
      if (status == kx::FrameReader::MESSAGE) {
        got.push_back(reader.takeMessage());
        // Memory follows what arrived: no message is longer than the bound.
        if (got.back().size() > bound) std::abort();
      } else if (offset != end) {
        std::abort();  // NEED_MORE takes every byte given
      }
    }
  }
  if (too_long != expect_too_long || got != expected) std::abort();
  if (!too_long && reader.midMessage() != (at < n)) std::abort();
  return 0;
}
