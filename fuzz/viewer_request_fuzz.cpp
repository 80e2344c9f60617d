// libFuzzer target for the spectators' request reader: the first bytes a connection sends
// (a browser's HTTP request, a WebSocket upgrade, or anything else), read as they arrive
// in pieces whose sizes come from the input itself. Each reading must be consistent: a
// request once RAW stays RAW, an answer (page, WebSocket, not found, bad) is final, a
// WebSocket answer carries a 28-character accept value, and a request that grows past
// the limit without its end is refused. A WebSocket request's Origin is read for its host
// as the origin check reads it: a host found is allowed by a list that names it, and by
// no list that does not.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/internal/Spectators.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  std::string bytes;
  kx::ViewerRequest::Kind settled = kx::ViewerRequest::INCOMPLETE;
  for (size_t at = 1; at < size; at += piece) {
    const size_t length = piece < size - at ? piece : size - at;
    bytes.append(reinterpret_cast<const char *>(data + at), length);
    const kx::ViewerRequest request = kx::readViewerRequest(bytes);
    if (settled != kx::ViewerRequest::INCOMPLETE && request.kind != settled) std::abort();
    if (request.kind == kx::ViewerRequest::WEBSOCKET && request.accept.size() != 28) std::abort();
    if (request.kind == kx::ViewerRequest::WEBSOCKET && !request.origin.empty()) {
      const std::string host = kx::originHost(request.origin);
      if (!host.empty() && !kx::originAllowed(request.origin, {host})) std::abort();
      if (kx::originAllowed(request.origin, {host + "x"})) std::abort();
    }
    if (request.kind == kx::ViewerRequest::BAD && request.reason.empty()) std::abort();
    if (request.kind == kx::ViewerRequest::INCOMPLETE && bytes.size() >= kx::MAX_VIEWER_REQUEST)
      std::abort();
    if (request.kind != kx::ViewerRequest::INCOMPLETE) settled = request.kind;
    // The server stops reading at the limit: so do we.
    if (bytes.size() >= kx::MAX_VIEWER_REQUEST + 1024) break;
  }
  return 0;
}
