// libFuzzer target for the spectators' reader of a WebSocket client's frames: the bytes a
// browser sends after its handshake, read as they arrive in pieces whose size comes from
// the input itself. The events must not depend on the pieces; a ping's payload fits a
// control frame; a Close answers with its code alone (or nothing); a broken frame closes
// with 1002 (1007 for a reason that is not UTF-8) and says why; nothing follows a Close or
// a failure, and the reader keeps no more than a control frame's payload.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "network/internal/Spectators.h"

namespace {

std::string summary(const std::vector<kx::WebSocketEvent> &events) {
  std::string text;
  for (const kx::WebSocketEvent &event : events)
    text += std::to_string(static_cast<int>(event.kind)) + "/" + std::to_string(event.code) + "/" +
            event.payload + "/" + event.reason + ";";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 32;
  const char *bytes = reinterpret_cast<const char *>(data + 1);
  const size_t length = size - 1;

  kx::WebSocketReader whole;
  std::vector<kx::WebSocketEvent> at_once;
  whole.feed(bytes, length, at_once);

  kx::WebSocketReader pieces;
  std::vector<kx::WebSocketEvent> in_pieces;
  for (size_t at = 0; at < length; at += piece) {
    const size_t before = in_pieces.size();
    const bool finished = pieces.finished();
    pieces.feed(bytes + at, piece < length - at ? piece : length - at, in_pieces);
    if (finished && in_pieces.size() != before) std::abort();  // nothing after the end
  }
  if (summary(at_once) != summary(in_pieces)) std::abort();
  if (whole.finished() != pieces.finished()) std::abort();

  for (size_t i = 0; i < at_once.size(); i++) {
    const kx::WebSocketEvent &event = at_once[i];
    const bool last = i + 1 == at_once.size();
    switch (event.kind) {
      case kx::WebSocketEvent::Kind::PING:
        if (event.payload.size() > 125) std::abort();
        break;
      case kx::WebSocketEvent::Kind::CLOSE:
        if (!last || !whole.finished()) std::abort();
        if (event.payload.size() != 0 && event.payload.size() != 2) std::abort();
        break;
      case kx::WebSocketEvent::Kind::FAIL:
        if (!last || !whole.finished() || event.reason.empty()) std::abort();
        if (event.code != 1002 && event.code != 1007) std::abort();
        break;
    }
  }
  // The answers the server builds from them are well-formed control frames.
  for (const kx::WebSocketEvent &event : at_once) {
    std::string out;
    kx::appendWebSocketControl(out, event.kind == kx::WebSocketEvent::Kind::PING ? 0xA : 0x8,
                               event.payload + event.reason);
    if (out.size() < 2 || static_cast<unsigned char>(out[1]) > 125 ||
        out.size() != 2 + static_cast<unsigned char>(out[1]))
      std::abort();
  }
  return 0;
}
