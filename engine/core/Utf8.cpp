#include "core/Utf8.h"

#include <algorithm>
#include <iterator>

namespace kx {

namespace {

// One step of decoding: the code point (U+FFFD when the bytes are broken), the bytes it
// took and whether they were valid.
struct Step {
  char32_t code_point;
  std::size_t length;
  bool valid;
};

// Decodes the sequence starting at `at` (which is inside the text). The bytes a lead byte
// allows next follow the table of well-formed sequences: E0 needs A0..BF (no overlong
// forms), ED 80..9F (no surrogates), F0 90..BF (no overlong forms), F4 80..8F (nothing
// above U+10FFFF); every other continuation is 80..BF. On the first byte that does not
// fit, the bytes so far are one maximal invalid part; that byte starts the next step.
Step decodeStep(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  int need = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {REPLACEMENT_CHARACTER, 1, false};  // 80..C1 (stray or overlong) and F5..FF
  }
  std::size_t length = 1;
  for (int k = 0; k < need; k++) {
    if (at + length >= text.size()) return {REPLACEMENT_CHARACTER, length, false};
    const unsigned char next = byte(at + length);
    if (next < low || next > high) return {REPLACEMENT_CHARACTER, length, false};
    code_point = (code_point << 6) | (next & 0x3Fu);
    length++;
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length, true};
}

struct Range {
  char32_t first, last;
};

// Wide (two-cell) code points: East Asian Wide and Fullwidth, and emoji shown as
// pictures. Sorted, not overlapping.
const Range WIDE_RANGES[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

}  // namespace

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u32string decodeUtf8(std::string_view text, bool *p_replaced) {
  bool replaced = false;
  std::u32string out;
  out.reserve(text.size());
  if (isAscii(text)) {
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
  } else {
    for (std::size_t at = 0; at < text.size();) {
      const Step step = decodeStep(text, at);
      out.push_back(step.code_point);
      replaced = replaced || !step.valid;
      at += step.length;
    }
  }
  if (p_replaced) *p_replaced = replaced;
  return out;
}

std::size_t countCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); count++) at += decodeStep(text, at).length;
  return count;
}

void appendUtf8(std::string &out, char32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > MAX_CODE_POINT)
    code_point = REPLACEMENT_CHARACTER;
  const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

std::string encodeUtf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t code_point : code_points) appendUtf8(out, code_point);
  return out;
}

std::string encodeUtf8(char32_t code_point) {
  std::string out;
  appendUtf8(out, code_point);
  return out;
}

bool isWideOrEmoji(char32_t code_point) {
  if (code_point < WIDE_RANGES[0].first) return false;
  const Range *end = std::end(WIDE_RANGES);
  const Range *p =
      std::upper_bound(std::begin(WIDE_RANGES), end, code_point,
                       [](char32_t value, const Range &range) { return value < range.first; });
  // p is the first range starting after the code point; the one before may hold it.
  return p != std::begin(WIDE_RANGES) && code_point <= (p - 1)->last;
}

char32_t cellCharacter(char32_t code_point) {
  return code_point > MAX_CODE_POINT || isWideOrEmoji(code_point) ? REPLACEMENT_CHARACTER
                                                                  : code_point;
}

}  // namespace kx
