#pragma once
/// \file
/// UTF-8 text as code points: decoding with replacement of broken bytes, encoding,
/// counting, and which code points a one-cell grid cannot show at their true width.

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

/// U+FFFD, the character that stands for bytes that are no valid UTF-8 and for code
/// points a cell cannot show.
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

/// The highest code point (U+10FFFF).
constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

/// True when every byte is below 0x80.
bool isAscii(std::string_view text);

/// Decodes UTF-8 into code points. Broken input never fails: each maximal invalid part
/// (a byte that cannot start a sequence, a stray continuation byte, an overlong form,
/// a surrogate U+D800 to U+DFFF, a value above U+10FFFF, a sequence cut short by the
/// end or by a byte that cannot continue it) becomes one U+FFFD, and decoding goes on
/// with the next byte that was not part of it. Examples: "\xC0\xAF" gives two U+FFFD,
/// "\xE2\x82" then "A" gives U+FFFD then "A". ASCII text gives exactly its bytes.
/// `p_replaced`, when given, is set to whether any U+FFFD was produced for broken bytes
/// (a U+FFFD that the input spells correctly does not count).
std::u32string decodeUtf8(std::string_view text, bool *p_replaced = nullptr);

/// The number of code points `decodeUtf8` gives for the text, without building them.
std::size_t countCodePoints(std::string_view text);

/// Appends the UTF-8 form of one code point (1 to 4 bytes). Surrogates and values above
/// U+10FFFF, which UTF-8 cannot carry, are written as U+FFFD.
void appendUtf8(std::string &out, char32_t code_point);

/// The UTF-8 form of the code points, each as `appendUtf8` writes it.
std::string encodeUtf8(std::u32string_view code_points);

/// The UTF-8 form of one code point.
std::string encodeUtf8(char32_t code_point);

/// True for code points a terminal shows two cells wide: East Asian wide and full-width
/// characters (CJK ideographs, kana, Hangul syllables, full-width forms) and the emoji
/// that are shown as pictures. A coarse table of ranges, good enough to decide that the
/// engine draws the replacement glyph in one cell instead, so the grid stays one code
/// point per cell. Zero-width code points are `isZeroWidth`'s.
bool isWideOrEmoji(char32_t code_point);

/// True for code points a terminal gives no column of their own, so that what follows
/// would move one column left: combining and enclosing marks (U+0301 ...), format
/// characters (U+200B ZERO WIDTH SPACE, U+200D, U+FEFF, the soft hyphen ...), the line
/// and paragraph separators, and the Hangul vowels and final consonants that join a
/// syllable.
bool isZeroWidth(char32_t code_point);

/// The character a cell shows for a code point: the code point itself, or U+FFFD for one
/// a cell cannot hold at one column (wide characters, emoji, zero-width and combining
/// code points, values above U+10FFFF). Every code point takes one cell, so a row of a
/// sprite or a text keeps its length and its columns on every front end.
char32_t cellCharacter(char32_t code_point);

}  // namespace kx
