// libFuzzer target for a run's link (core/ReplayLink.cpp). The first byte chooses:
//   0: the rest is a link's text: it is refused with one message about the link, or it
//      gives a replay within the bound, which the replay reader then takes or refuses;
//   1: the rest is a replay's text, compressed with zlib and written as a link (an
//      address, or the fragment alone): it reads back as itself.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/internal/ReplayFile.h"
#include "core/internal/ReplayLink.h"

namespace {

std::string base64url(const std::vector<unsigned char> &bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int held = 0;
  for (const unsigned char byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out.push_back(alphabet[(bits >> held) & 63]);
    }
    bits &= (1U << held) - 1;
  }
  if (held > 0) out.push_back(alphabet[(bits << (6 - held)) & 63]);
  return out;
}

void checkRefusal(const std::string &error) {
  const std::string start = std::string(kx::RUN_LINK_NAME) + ": ";
  if (error.compare(0, start.size(), start) != 0 || error.size() == start.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
  std::string replay, error;
  if (data[0] % 2 == 0) {
    if (kx::decodeReplayLink(rest, replay, error) != 0) {
      if (!replay.empty()) std::abort();
      checkRefusal(error);
      return 0;
    }
    if (!error.empty() || replay.size() > kx::MAX_LINK_REPLAY_BYTES) std::abort();
    kx::ReplayScript script;
    if (kx::parseReplay(replay, kx::RUN_LINK_NAME, script, error) != 0 &&
        error.rfind(std::string(kx::RUN_LINK_NAME) + ":", 0) != 0)
      std::abort();
    return 0;
  }
  uLongf length = compressBound(static_cast<uLong>(rest.size()));
  std::vector<unsigned char> packed(length);
  if (compress2(packed.data(), &length, reinterpret_cast<const Bytef *>(rest.data()),
                static_cast<uLong>(rest.size()), Z_BEST_COMPRESSION) != Z_OK)
    std::abort();
  packed.resize(length);
  const std::string fragment = kx::RUN_LINK_MARK + base64url(packed);
  const std::string address = "https://example.org/skyraid.html?fast=1" + fragment;
  for (const std::string &link : {fragment, address}) {
    if (!kx::isReplayLink(link)) std::abort();
    if (kx::decodeReplayLink(link, replay, error) != 0) {
      // Only a link too long for the page is refused.
      if (packed.size() <= kx::MAX_LINK_BYTES) std::abort();
      checkRefusal(error);
      continue;
    }
    if (replay != rest) std::abort();
  }
  return 0;
}
