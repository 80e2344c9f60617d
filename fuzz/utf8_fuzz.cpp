// libFuzzer target for the UTF-8 decoder: any bytes decode without a crash; counting
// agrees with decoding; nothing but U+FFFD stands for replaced bytes, so text without
// replacements encodes back to the same bytes; decoding what was encoded changes
// nothing more.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  bool replaced = false;
  const std::u32string code_points = kx::decodeUtf8(bytes, &replaced);
  if (code_points.size() != kx::countCodePoints(bytes) || code_points.size() > size) std::abort();
  for (char32_t cp : code_points)
    if (cp > kx::MAX_CODE_POINT || (cp >= 0xD800 && cp <= 0xDFFF)) std::abort();
  const std::string encoded = kx::encodeUtf8(code_points);
  if (!replaced && encoded != bytes) std::abort();
  if (replaced && kx::isAscii(bytes)) std::abort();
  bool again = true;
  if (kx::decodeUtf8(encoded, &again) != code_points || again) std::abort();
  return 0;
}
