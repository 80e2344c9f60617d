#pragma once
// File content as the tools print it, and the byte order mark some editors put first.

#include <string>

namespace kxkit {

/// The text with every control character (U+0000 to U+001F, U+007F and U+0080 to U+009F)
/// shown as '?', as the terminal front end shows them, and broken UTF-8 as U+FFFD: what
/// the tools quote from a file can never drive the terminal it is printed on. One code
/// point stays one character, so rows of a sprite keep their columns.
std::string shownText(const std::string &text);

/// The UTF-8 byte order mark (EF BB BF).
extern const char *const UTF8_BYTE_ORDER_MARK;

/// Removes a UTF-8 byte order mark from the start of the text; true when there was one.
bool skipByteOrderMark(std::string &text);

}  // namespace kxkit
