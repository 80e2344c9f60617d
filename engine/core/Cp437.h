#pragma once
/// \file
/// Code page 437, the character set of the IBM PC's text mode, as Unicode: the table
/// that pictures drawn with its 256 glyphs (such as REXPaint images) are read with.

#include <cstdint>

namespace kx {

/// The code point of a code page 437 glyph, in the graphical reading every glyph is
/// shown in: 0x01 to 0x1F are the faces, card suits, arrows and other symbols (0x01 is
/// U+263A), 0x20 to 0x7E are ASCII, 0x7F is the house U+2302, 0x80 to 0xFF the accented
/// letters, box drawing (0xB3 to 0xDA), blocks and shades (0xB0 to 0xB2, 0xDB to 0xDF),
/// Greek letters and mathematical signs, 0xFF the no-break space U+00A0. 0x00 is U+0000,
/// so that the table is one to one; a caller that draws it shows a blank.
char32_t cp437ToUnicode(std::uint8_t glyph);

/// The code page 437 glyph for a code point: true and `glyph` set when the code page
/// has it (U+0000 gives 0x00), false with `glyph` unchanged otherwise.
bool unicodeToCp437(char32_t code_point, std::uint8_t &glyph);

}  // namespace kx
