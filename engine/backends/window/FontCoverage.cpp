#include "backends/window/FontCoverage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kx {

FontCoverage::~FontCoverage() {
  if (face) FT_Done_Face(static_cast<FT_Face>(face));
  if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

bool FontCoverage::open(const std::string &path) {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return false;
  library = ft;
  FT_Face font_face = nullptr;
  if (FT_New_Face(ft, path.c_str(), 0, &font_face) != 0) return false;
  face = font_face;
  // The window's font library opens only fonts with a Unicode map and reads through it.
  unicode = FT_Select_Charmap(font_face, FT_ENCODING_UNICODE) == 0;
  return unicode;
}

bool FontCoverage::has(char32_t code_point) {
  if (!face || !unicode) return true;
  auto look_up = [this](char32_t c) {
    return FT_Get_Char_Index(static_cast<FT_Face>(face), static_cast<FT_ULong>(c)) != 0;
  };
  // Every character of every frame asks: the common ones are answered from a table.
  const char32_t table_end = 0x2600;
  if (code_point >= table_end) return look_up(code_point);
  if (known.empty()) known.assign(table_end, 0);
  unsigned char &answer = known[code_point];
  if (answer == 0) answer = look_up(code_point) ? 2 : 1;
  return answer == 2;
}

}  // namespace kx
