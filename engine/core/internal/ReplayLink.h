#pragma once
/// \file
/// INTERNAL: not installed. A run as a link: a replay file compressed (zlib's format,
/// RFC 1950: deflate with an Adler-32 checksum) and written in base64url after "#run="
/// in an address's fragment. The page makes such links when a game ends (web/kestrix.js)
/// and opens them; `--replay` takes them too.

#include <cstddef>
#include <string>

namespace kx {

/// What starts a link's run in its text.
const char RUN_LINK_MARK[] = "#run=";
/// The most compressed bytes a link holds; a longer recording is offered as a file only.
const std::size_t MAX_LINK_BYTES = std::size_t{64} * 1024;
/// The largest replay file a link may decompress to.
const std::size_t MAX_LINK_REPLAY_BYTES = std::size_t{16} * 1024 * 1024;
/// The name that starts every message about a link.
const char RUN_LINK_NAME[] = "the link";

/// True when `text` is a link rather than a file's name: it starts with "#run=", or it is
/// an address ("scheme:...") whose fragment starts with "#run=".
bool isReplayLink(const std::string &text);

/// The replay file a link holds. Returns 0 with `replay` set, or -1 with `error` set to
/// "the link: what is wrong" (not base64url, cut short, damaged, a checksum that does
/// not match, larger than the bounds). Whether the text is a good replay file is for
/// parseReplay to tell.
int decodeReplayLink(const std::string &link, std::string &replay, std::string &error);

}  // namespace kx
