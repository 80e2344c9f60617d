// Text beyond ASCII, in four groups:
//   Decoding    a table of valid, overlong, surrogate, too large, stray and cut sequences
//               with their code points and whether anything was replaced; every valid
//               sequence cut at every byte; counting agrees with decoding; ASCII as is
//   Encoding    every code point round-trips; what UTF-8 cannot carry becomes U+FFFD
//   Wide        East Asian wide characters and emoji, and none of code page 437
//   CP437       spot checks of letters, symbols, box drawing and blocks; one to one
//   Fallback    every box-drawing and block code point has its ASCII stand-in

#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/AsciiFallback.h"
#include "core/Cp437.h"

namespace {

constexpr char32_t R = kx::REPLACEMENT_CHARACTER;

// One decoding row. An invalid input has one R in code_points for each invalid part, which may
// span several bytes. The flag needs its own field because a U+FFFD really present in the input
// decodes to the same character with nothing replaced.
struct DecodeCase {
  const char *name;
  // A std::string, not a char pointer, so that a row can hold a NUL: "nul and delete" passes the
  // length 2, where a bare literal would end at its first byte.
  std::string bytes;
  std::u32string code_points;
  bool replaced;
};

// E2 95 94 shows the arithmetic: the payload bits 0x2, 0x15 and 0x14 give 0x2000 + 0x540 + 0x14 =
// U+2554. In E0 80 80 the second byte may not follow E0, so the lead is one invalid part and each
// 80 another, three R in all. Literals such as "A\x80\xBF" "B" are split because a hex escape
// would otherwise take the B as one more digit.
const std::vector<DecodeCase> decode_cases = {
    {"empty", "", U"", false},
    {"ascii", "Az~", U"Az~", false},
    {"nul and delete", std::string("\0\x7F", 2), std::u32string(U"\0\x7F", 2), false},
    {"two bytes, lowest", "\xC2\x80", U"\u0080", false},
    {"two bytes, highest", "\xDF\xBF", U"\u07FF", false},
    {"three bytes, lowest", "\xE0\xA0\x80", U"\u0800", false},
    {"three bytes, box corner", "\xE2\x95\x94", U"\u2554", false},
    {"three bytes, below surrogates", "\xED\x9F\xBF", U"\uD7FF", false},
    {"three bytes, above surrogates", "\xEE\x80\x80", U"\uE000", false},
    {"three bytes, highest", "\xEF\xBF\xBF", U"\uFFFF", false},
    {"a real U+FFFD is no replacement", "\xEF\xBF\xBD", U"\uFFFD", false},
    {"four bytes, lowest", "\xF0\x90\x80\x80", U"\U00010000", false},
    {"four bytes, emoji", "\xF0\x9F\x98\x80", U"\U0001F600", false},
    {"four bytes, highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", false},
    {"mixed lengths", "a\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80z", U"a\u00E9\u263A\U0001F600z", false},
    // Overlong forms: C0 and C1 never start a sequence; E0 and F0 refuse the low seconds.
    {"overlong NUL in two", "\xC0\x80", {R, R}, true},
    {"overlong slash in two", "\xC0\xAF", {R, R}, true},
    {"overlong in two, C1", "\xC1\xBF", {R, R}, true},
    {"overlong in three", "\xE0\x80\x80", {R, R, R}, true},
    {"overlong in three, highest", "\xE0\x9F\xBF", {R, R, R}, true},
    {"overlong in four", "\xF0\x80\x80\x80", {R, R, R, R}, true},
    {"overlong in four, highest", "\xF0\x8F\xBF\xBF", {R, R, R, R}, true},
    // Surrogates.
    {"lowest surrogate", "\xED\xA0\x80", {R, R, R}, true},
    {"highest surrogate", "\xED\xBF\xBF", {R, R, R}, true},
    {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}, true},
    // Above U+10FFFF.
    {"U+110000", "\xF4\x90\x80\x80", {R, R, R, R}, true},
    {"F5 lead", "\xF5\x80\x80\x80", {R, R, R, R}, true},
    {"five-byte form", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}, true},
    {"FE and FF", "\xFE\xFF", {R, R}, true},
    // Continuation bytes with no lead.
    {"stray continuation", "\x80", {R}, true},
    {"stray continuations between letters",
     "A\x80\xBF"
     "B",
     {U'A', R, R, U'B'},
     true},
    // Cut sequences: the bytes that fit so far are one part.
    {"two bytes cut", "\xC3", {R}, true},
    {"three bytes cut after two", "\xE2\x95", {R}, true},
    {"four bytes cut after three", "\xF0\x9F\x98", {R}, true},
    {"cut by a letter",
     "\xF0\x9F\x98"
     "A",
     {R, U'A'},
     true},
    {"cut by a new lead", "\xE2\x95\xC3\xA9", {R, U'\u00E9'}, true},
    {"lead followed by a lead", "\xC3\xC3", {R, R}, true},
    // The standard's own example of maximal invalid parts.
    {"maximal parts",
     "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     {U'a', R, R, R, U'b', R, U'c', R, R, U'd'},
     true},
};

TEST(Utf8Decode, TableOfSequences) {
  for (const DecodeCase &c : decode_cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so the decoder has to write the flag in both
    // cases, not just when it replaces something.
    bool replaced = !c.replaced;
    EXPECT_EQ(kx::decodeUtf8(c.bytes, &replaced), c.code_points);
    EXPECT_EQ(replaced, c.replaced);
    // Counting follows the same rule for invalid parts as decoding: E2 95 alone counts as 1, E0 80
    // 80 as 3.
    EXPECT_EQ(kx::countCodePoints(c.bytes), c.code_points.size());
    EXPECT_EQ(kx::decodeUtf8(c.bytes), c.code_points);  // without the flag
  }
}

// Every valid sequence of two, three and four bytes, cut after each of its bytes but the
// last, is one U+FFFD; what follows the cut is read on its own.
TEST(Utf8Decode, EveryValidSequenceCutAtEveryByte) {
  // Samples from both ends of each length, among them the leads E0, ED, F0 and F4, whose second
  // byte has a narrower range than after other leads.
  const std::vector<std::string> sequences = {
      "\xC2\x80",         "\xDF\xBF",         "\xC3\xA9",         "\xE0\xA0\x80",
      "\xE2\x95\x94",     "\xED\x9F\xBF",     "\xEF\xBF\xBF",     "\xF0\x90\x80\x80",
      "\xF0\x9F\x98\x80", "\xF3\xBF\xBF\xBF", "\xF4\x8F\xBF\xBF",
  };
  for (const std::string &sequence : sequences) {
    // Runs from 1 to size - 1, so the prefix is neither empty nor complete: E2 95 94 is tried as
    // E2 and as E2 95.
    for (std::size_t cut = 1; cut < sequence.size(); cut++) {
      const std::string prefix = sequence.substr(0, cut);
      SCOPED_TRACE(testing::PrintToString(prefix));
      bool replaced = false;
      EXPECT_EQ(kx::decodeUtf8(prefix, &replaced), std::u32string(1, R));
      EXPECT_TRUE(replaced);
      // The Z breaks the sequence and must not be swallowed with it, and the full sequence after
      // it shows that decoding picks up again: E2 95 Z E2 95 94 gives U+FFFD, Z, U+2554.
      EXPECT_EQ(kx::decodeUtf8(prefix + "Z" + sequence),
                (std::u32string{R, U'Z'} + kx::decodeUtf8(sequence)));
      EXPECT_EQ(kx::countCodePoints(prefix + "Z"), 2u);
    }
  }
}

TEST(Utf8Decode, AsciiComesBackByteForByte) {
  std::string ascii;
  // Starts at 0, and push_back keeps the NUL as an ordinary character, so the string is 128 bytes
  // long.
  for (int c = 0; c < 0x80; c++) ascii.push_back(static_cast<char>(c));
  EXPECT_TRUE(kx::isAscii(ascii));
  bool replaced = true;
  const std::u32string decoded = kx::decodeUtf8(ascii, &replaced);
  EXPECT_FALSE(replaced);
  ASSERT_EQ(decoded.size(), ascii.size());
  for (std::size_t i = 0; i < ascii.size(); i++) EXPECT_EQ(decoded[i], char32_t(ascii[i]));
  // One byte with the high bit set is enough to make a string non-ASCII, even behind plain
  // letters.
  EXPECT_FALSE(kx::isAscii("abc\xC3\xA9"));
  EXPECT_FALSE(kx::isAscii("\x80"));
}

TEST(Utf8Encode, EveryCodePointRoundTrips) {
  for (char32_t cp = 0; cp <= kx::MAX_CODE_POINT; cp++) {
    // Surrogates have no UTF-8 form, so they cannot round-trip; a later test covers what they
    // encode to.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string bytes = kx::encodeUtf8(cp);
    // The shortest form is required. One to four bytes carry 7, 11, 16 and 21 payload bits, hence
    // the limits 0x80, 0x800 and 0x10000.
    const std::size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    bool replaced = true;
    const std::u32string back = kx::decodeUtf8(bytes, &replaced);
    // A plain comparison that stops at the first failure: a broken encoder then reports one code
    // point instead of up to a million.
    if (bytes.size() != length || back.size() != 1 || back[0] != cp || replaced) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp) << " gives "
                    << testing::PrintToString(bytes);
      return;
    }
  }
}

TEST(Utf8Encode, ValidTextRoundTripsAndBrokenTextSettles) {
  for (const DecodeCase &c : decode_cases) {
    SCOPED_TRACE(c.name);
    const std::u32string decoded = kx::decodeUtf8(c.bytes);
    const std::string encoded = kx::encodeUtf8(decoded);
    // Only intact input can come back byte for byte. The cut E2 95 decodes to U+FFFD, which
    // encodes as the three bytes EF BF BD.
    if (!c.replaced) {
      EXPECT_EQ(encoded, c.bytes);
    }
    bool replaced = true;
    EXPECT_EQ(kx::decodeUtf8(encoded, &replaced), decoded);  // replaced once, stays so
    EXPECT_FALSE(replaced);
  }
}

TEST(Utf8Encode, WhatUtf8CannotCarryBecomesTheReplacement) {
  // Both ends of the surrogate range and a value inside it, the first value above U+10FFFF, and
  // two far larger ones that must not be truncated into something valid.
  for (char32_t cp : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDFFF}, char32_t{0x110000},
                      char32_t{0x7FFFFFFF}, char32_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(cp));
    EXPECT_EQ(kx::encodeUtf8(cp), "\xEF\xBF\xBD");
  }
  // Appending must keep what the string already holds, and a surrogate adds the replacement's
  // three bytes instead of being dropped.
  std::string out = "x";
  kx::appendUtf8(out, U'\u2554');
  kx::appendUtf8(out, 0xDC00);
  EXPECT_EQ(out, "x\xE2\x95\x94\xEF\xBF\xBD");
  EXPECT_EQ(kx::encodeUtf8(std::u32string(U"a\u00E9\U0001F600")), "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf8Wide, WideCharactersAndEmoji) {
  // Several rows sit on either side of a boundary: U+D7A3, the last Hangul syllable, is wide and
  // U+D7A4 is not; fullwidth U+FF21 is wide and halfwidth U+FF61 is not. U+263A stays narrow
  // because it is glyph 0x01 of code page 437.
  const struct {
    char32_t code_point;
    bool wide;
  } cases[] = {
      {U'A', false},   {0x00E9, false},   {0x2554, false}, {0x2588, false},  {0x263A, false},
      {0xFFFD, false}, {0x10FFFF, false}, {0x1100, true},  {0x3042, true},   {0x30A2, true},
      {0x4E2D, true},  {0xAC00, true},    {0xD7A3, true},  {0xD7A4, false},  {0xFF21, true},
      {0xFF61, false}, {0x231A, true},    {0x2B50, true},  {0x1F600, true},  {0x1F680, true},
      {0x1F923, true}, {0x20000, true},   {0x2FFFD, true}, {0x3FFFE, false}, {0x0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.code_point));
    EXPECT_EQ(kx::isWideOrEmoji(c.code_point), c.wide);
  }
  // Every glyph of code page 437 keeps one cell.
  for (int glyph = 0; glyph < 256; glyph++)
    EXPECT_FALSE(kx::isWideOrEmoji(kx::cp437ToUnicode(static_cast<std::uint8_t>(glyph)))) << glyph;
}

// Combining marks, format and zero-width characters take no column in a terminal; a cell
// shows U+FFFD for them as for wide characters, so that every code point keeps one cell.
TEST(Utf8ZeroWidth, CombiningAndZeroWidthCodePointsShowAsTheReplacement) {
  // Neighbours pin the range edges, such as U+02FF and U+0300, U+036F and U+0370, U+E01EF and
  // U+E01F0. U+0903 is a combining mark that takes up space, so it is not zero-width. NUL and
  // U+007F do not count as zero-width either.
  const struct {
    char32_t code_point;
    bool zero_width;
  } cases[] = {
      {U'A', false},   {0x00E9, false},  {0x00AD, true},    {0x02FF, false}, {0x0300, true},
      {0x0301, true},  {0x036F, true},   {0x0370, false},   {0x0483, true},  {0x0489, true},
      {0x05BF, true},  {0x0903, false},  {0x093C, true},    {0x1160, true},  {0x11FF, true},
      {0x1200, false}, {0x200B, true},   {0x200C, true},    {0x200D, true},  {0x200F, true},
      {0x2010, false}, {0x2028, true},   {0x2029, true},    {0x2060, true},  {0x20DD, true},
      {0xD7B0, true},  {0xD7FF, true},   {0xFE00, true},    {0xFE0F, true},  {0xFE20, true},
      {0xFEFF, true},  {0xFFFD, false},  {0x1D167, true},   {0xE0001, true}, {0xE0100, true},
      {0xE01EF, true}, {0xE01F0, false}, {0x10FFFF, false}, {0x0, false},    {0x7F, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.code_point));
    EXPECT_EQ(kx::isZeroWidth(c.code_point), c.zero_width);
    // The two classes must not overlap: a code point is never both wide and zero-width.
    EXPECT_FALSE(c.zero_width && kx::isWideOrEmoji(c.code_point));
    // A row without zero width is expected to show as itself, so a wide character added to this
    // table would need a different expectation here.
    EXPECT_EQ(kx::cellCharacter(c.code_point),
              c.zero_width ? kx::REPLACEMENT_CHARACTER : c.code_point);
  }
  // Every glyph of code page 437 is shown as itself.
  for (int glyph = 0; glyph < 256; glyph++) {
    const char32_t code_point = kx::cp437ToUnicode(static_cast<std::uint8_t>(glyph));
    EXPECT_EQ(kx::cellCharacter(code_point), code_point) << glyph;
  }
}

TEST(Cp437, SpotChecks) {
  // Glyphs 0xB0 to 0xDF, the shades, box drawing and blocks, are listed without a gap; the other
  // ranges are sampled.
  const struct {
    int glyph;
    char32_t code_point;
  } cases[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x0F, 0x263C},
      {0x10, 0x25BA}, {0x1F, 0x25BC}, {0x20, U' '},   {0x41, U'A'},   {0x7E, U'~'},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA9, 0x2310},
      {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593}, {0xB3, 0x2502}, {0xB4, 0x2524},
      {0xB5, 0x2561}, {0xB6, 0x2562}, {0xB7, 0x2556}, {0xB8, 0x2555}, {0xB9, 0x2563},
      {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D}, {0xBD, 0x255C}, {0xBE, 0x255B},
      {0xBF, 0x2510}, {0xC0, 0x2514}, {0xC1, 0x2534}, {0xC2, 0x252C}, {0xC3, 0x251C},
      {0xC4, 0x2500}, {0xC5, 0x253C}, {0xC6, 0x255E}, {0xC7, 0x255F}, {0xC8, 0x255A},
      {0xC9, 0x2554}, {0xCA, 0x2569}, {0xCB, 0x2566}, {0xCC, 0x2560}, {0xCD, 0x2550},
      {0xCE, 0x256C}, {0xCF, 0x2567}, {0xD0, 0x2568}, {0xD1, 0x2564}, {0xD2, 0x2565},
      {0xD3, 0x2559}, {0xD4, 0x2558}, {0xD5, 0x2552}, {0xD6, 0x2553}, {0xD7, 0x256B},
      {0xD8, 0x256A}, {0xD9, 0x2518}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDC, 0x2584},
      {0xDD, 0x258C}, {0xDE, 0x2590}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF},
      {0xE3, 0x03C0}, {0xEC, 0x221E}, {0xF0, 0x2261}, {0xF8, 0x00B0}, {0xFB, 0x221A},
      {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.glyph);
    EXPECT_EQ(kx::cp437ToUnicode(static_cast<std::uint8_t>(c.glyph)), c.code_point);
    std::uint8_t glyph = 0;
    // An ASSERT, because the glyph compared next means nothing when the lookup fails.
    ASSERT_TRUE(kx::unicodeToCp437(c.code_point, glyph));
    EXPECT_EQ(glyph, c.glyph);
  }
}

TEST(Cp437, OneToOneWithAsciiInPlace) {
  // insert reports false for a code point already present. With 256 distinct code points, each
  // leading back to its own glyph, the mapping is one to one.
  std::set<char32_t> seen;
  for (int g = 0; g < 256; g++) {
    const auto glyph = static_cast<std::uint8_t>(g);
    const char32_t cp = kx::cp437ToUnicode(glyph);
    EXPECT_TRUE(seen.insert(cp).second) << "glyph " << g << " repeats a code point";
    std::uint8_t back = 0;
    EXPECT_TRUE(kx::unicodeToCp437(cp, back));
    EXPECT_EQ(back, glyph);
    // Stops before 0x7F, which maps to U+2302; the glyphs from 0x01 to 0x1F are symbols too, not
    // control characters.
    if (g >= 0x20 && g < 0x7F) {
      EXPECT_EQ(cp, char32_t(g));
    }
    if (g >= 0xB3 && g <= 0xDA) {
      EXPECT_TRUE(cp >= 0x2500 && cp <= 0x257F) << g;
    }
    if ((g >= 0xB0 && g <= 0xB2) || (g >= 0xDB && g <= 0xDF)) {
      EXPECT_TRUE(cp >= 0x2580 && cp <= 0x259F) << g;
    }
  }
  // U+2501 is the telling case: it lies in the box-drawing block but has no glyph, so a mere range
  // check would wrongly accept it.
  for (char32_t cp : {char32_t{0x4E2D}, char32_t{0xFFFD}, char32_t{0x2501}, char32_t{0x10FFFF},
                      char32_t{0x110000}}) {
    // An arbitrary starting value, to show that a failed lookup leaves the output untouched.
    std::uint8_t glyph = 42;
    EXPECT_FALSE(kx::unicodeToCp437(cp, glyph)) << static_cast<std::uint32_t>(cp);
    EXPECT_EQ(glyph, 42);
  }
}

TEST(AsciiFallback, EveryBoxAndBlockCodePointHasAStandIn) {
  const std::string allowed = "-=|+/\\X#_.':%@";
  for (char32_t cp = 0x2500; cp <= 0x259F; cp++) {
    const char c = kx::asciiFallback(cp);
    EXPECT_NE(allowed.find(c), std::string::npos)
        << "U+" << std::hex << static_cast<std::uint32_t>(cp) << " gives '" << c << "'";
  }
  // The box-drawing glyphs of code page 437 keep their shape.
  for (int g = 0xB3; g <= 0xDA; g++)
    EXPECT_NE(std::string("-=|+").find(
                  kx::asciiFallback(kx::cp437ToUnicode(static_cast<std::uint8_t>(g)))),
              std::string::npos)
        << g;
}

TEST(AsciiFallback, Table) {
  // U+24FF and U+25A0 lie just outside the covered range and give '?'. ASCII, with NUL and 0x7F,
  // passes through unchanged, while 0x80 already gives '?'. Partial blocks change character with
  // size: U+2583 is '_' but U+2584, the lower half, is '#'.
  const struct {
    char32_t code_point;
    char ascii;
  } cases[] = {
      {0x2500, '-'}, {0x2501, '-'}, {0x2502, '|'},  {0x2503, '|'}, {0x2504, '-'},  {0x250A, '|'},
      {0x250C, '+'}, {0x2510, '+'}, {0x2514, '+'},  {0x2518, '+'}, {0x251C, '+'},  {0x2524, '+'},
      {0x252C, '+'}, {0x2534, '+'}, {0x253C, '+'},  {0x254B, '+'}, {0x254C, '-'},  {0x254E, '|'},
      {0x2550, '='}, {0x2551, '|'}, {0x2552, '+'},  {0x2554, '+'}, {0x2557, '+'},  {0x255A, '+'},
      {0x255D, '+'}, {0x256C, '+'}, {0x256D, '+'},  {0x2570, '+'}, {0x2571, '/'},  {0x2572, '\\'},
      {0x2573, 'X'}, {0x2574, '-'}, {0x2575, '|'},  {0x257F, '|'}, {0x2580, '#'},  {0x2581, '_'},
      {0x2583, '_'}, {0x2584, '#'}, {0x2588, '#'},  {0x258C, '#'}, {0x258D, '|'},  {0x258F, '|'},
      {0x2590, '#'}, {0x2591, ':'}, {0x2592, '%'},  {0x2593, '@'}, {0x2594, '-'},  {0x2595, '|'},
      {0x2596, '.'}, {0x2597, '.'}, {0x2598, '\''}, {0x2599, '#'}, {0x259D, '\''}, {0x259F, '#'},
      {U'A', 'A'},   {U' ', ' '},   {0x7F, 0x7F},   {0x0, 0x0},    {0x80, '?'},    {0x00E9, '?'},
      {0x24FF, '?'}, {0x25A0, '?'}, {0x263A, '?'},  {0xFFFD, '?'}, {0x1F600, '?'}, {0x110000, '?'},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.code_point));
    EXPECT_EQ(kx::asciiFallback(c.code_point), c.ascii);
  }
}

}  // namespace
