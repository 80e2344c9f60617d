// A run as a link: base64url, then zlib's header, a raw deflate stream read with zlib and
// an Adler-32 checksum checked here (as the page does it with the browser's
// DecompressionStream, so that both refuse the same links for the same reasons).

#include "core/internal/ReplayLink.h"

#include <cstdint>
#include <vector>

// The desktop build inflates with zlib (engine/CMakeLists.txt sets KX_HAS_ZLIB); the
// browser's page opens links itself.
#ifdef KX_HAS_ZLIB
#include <zlib.h>
#endif

namespace kx {

namespace {

/// The value of a base64url character, or -1.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

bool isSchemeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

/// The link's bytes from its base64url text (no padding, or '=' padding at its end).
int decodeBase64(const std::string &text, std::vector<std::uint8_t> &bytes, std::string &reason) {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == '=' && text.size() - length < 2) length--;
  if (length == 0) {
    reason = "it holds no run";
    return -1;
  }
  if (length > (MAX_LINK_BYTES * 4 + 2) / 3) {
    reason = "it holds more than " + std::to_string(MAX_LINK_BYTES / 1024) + " KB compressed";
    return -1;
  }
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < length; i++) {
    const int value = base64Value(text[i]);
    if (value < 0) {
      reason = "character " + std::to_string(i + 1) + " of the run is not base64url";
      return -1;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
      bits &= (1U << held) - 1;
    }
  }
  if (held >= 6) {  // one character alone in its last group: no whole byte
    reason = "it is cut short (its run is not whole base64url)";
    return -1;
  }
  return 0;
}

#ifdef KX_HAS_ZLIB
/// The raw deflate stream `data` inflated into `out`, at most `bound` bytes.
int inflateRaw(const std::uint8_t *data, std::size_t size, std::size_t bound, std::string &out,
               std::string &reason) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) {
    reason = "it could not be decompressed (no memory)";
    return -1;
  }
  stream.next_in = const_cast<Bytef *>(data);
  stream.avail_in = static_cast<uInt>(size);
  char chunk[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(chunk);
    stream.avail_out = sizeof(chunk);
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof(chunk) - stream.avail_out);
    if (out.size() > bound) {
      inflateEnd(&stream);
      reason =
          "its run is larger than " + std::to_string(bound / (std::size_t{1024} * 1024)) + " MB";
      return -1;
    }
  }
  // Cut short (Z_BUF_ERROR), not deflate (Z_DATA_ERROR) or more after its end: the page
  // cannot tell these apart, so neither does this.
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) {
    reason = "its data is damaged or cut short";
    return -1;
  }
  return 0;
}
#endif

}  // namespace

bool isReplayLink(const std::string &text) {
  const std::string mark = RUN_LINK_MARK;
  if (text.compare(0, mark.size(), mark) == 0) return true;
  std::size_t i = 0;
  while (i < text.size() && isSchemeChar(text[i])) i++;
  const bool address = i > 0 && i < text.size() && text[i] == ':' &&
                       ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  if (!address) return false;
  const std::size_t fragment = text.find('#');
  return fragment != std::string::npos && text.compare(fragment, mark.size(), mark) == 0;
}

int decodeReplayLink(const std::string &link, std::string &replay, std::string &error) {
  replay.clear();
  const std::size_t at = link.find(RUN_LINK_MARK);
  std::string reason;
  std::vector<std::uint8_t> bytes;
  if (at == std::string::npos) {
    reason = "it holds no #run=";
  } else if (decodeBase64(link.substr(at + std::string(RUN_LINK_MARK).size()), bytes, reason) ==
             0) {
    // zlib's header: deflate with a window of at most 32 KB, its check, no dictionary.
    if (bytes.size() < 6 || (bytes[0] & 0x0f) != 8 || (bytes[0] >> 4) > 7 ||
        ((bytes[0] << 8) | bytes[1]) % 31 != 0 || (bytes[1] & 0x20) != 0) {
      reason = "its data is not a compressed run";
    } else {
#ifdef KX_HAS_ZLIB
      if (inflateRaw(bytes.data() + 2, bytes.size() - 6, MAX_LINK_REPLAY_BYTES, replay, reason) ==
          0) {
        const std::size_t n = bytes.size();
        const std::uint32_t recorded = (static_cast<std::uint32_t>(bytes[n - 4]) << 24) |
                                       (static_cast<std::uint32_t>(bytes[n - 3]) << 16) |
                                       (static_cast<std::uint32_t>(bytes[n - 2]) << 8) |
                                       static_cast<std::uint32_t>(bytes[n - 1]);
        const auto checksum = static_cast<std::uint32_t>(
            adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(replay.data()),
                    static_cast<uInt>(replay.size())));
        if (checksum != recorded) reason = "its checksum does not match its run";
      }
#else
      reason = "this build reads no links (the page opens them)";
#endif
    }
  }
  if (reason.empty()) return 0;
  replay.clear();
  error = std::string(RUN_LINK_NAME) + ": " + reason;
  return -1;
}

}  // namespace kx
