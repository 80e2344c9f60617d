/*
 * Prepares file content for the tools: control characters are replaced before printing, and a
 * leading byte order mark is cut off.
 */
#include "FileText.h"

#include "core/Utf8.h"

namespace kxkit {

const char *const UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

namespace {

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string shownText(const std::string &text) {
  bool plain = true;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Bytes from 0x7F up need decoding: the control U+0085 is the two bytes C2 85, which look like
    // any other UTF-8 pair.
    if (byte < 0x20 || byte >= 0x7F) {
      plain = false;
      break;
    }
  }
  if (plain) return text;
  std::string shown;
  shown.reserve(text.size());
  for (const char32_t c : kx::decodeUtf8(text)) {
    if (isControl(c))
      shown += '?';
    else
      kx::appendUtf8(shown, c);
  }
  return shown;
}

bool skipByteOrderMark(std::string &text) {
  if (text.compare(0, 3, UTF8_BYTE_ORDER_MARK) != 0) return false;
  text.erase(0, 3);
  return true;
}

}  // namespace kxkit
