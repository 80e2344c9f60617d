#pragma once
/// \file
/// What a terminal that cannot show UTF-8 shows instead of a code point.

namespace kx {

/// The ASCII character that stands for a code point on a terminal without UTF-8.
/// ASCII (below U+0080) stands for itself. Box drawing (U+2500 to U+257F): horizontal
/// lines '-', double horizontal lines '=', vertical lines '|', corners, junctions,
/// crossings and arcs '+', the diagonals '/', '\' and 'X'. Block elements (U+2580 to
/// U+259F): full, half and large blocks '#', lower blocks up to three eighths high '_',
/// left blocks up to three eighths wide and the right eighth '|', the upper eighth '-',
/// the lower single quadrants '.', the upper single quadrants an apostrophe, the shades ':'
/// (light), '%' (medium) and '@' (dark). Every other code point gives '?'.
char asciiFallback(char32_t code_point);

}  // namespace kx
