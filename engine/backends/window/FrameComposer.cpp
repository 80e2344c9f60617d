#include "backends/window/FrameComposer.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/String.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kx {

namespace {

/// The side of the square tiles the picture is kept in, in pixels.
const int TILE = 32;
/// The bytes of a row of a tile.
const std::size_t TILE_ROW_BYTES = static_cast<std::size_t>(TILE) * 4;

/// The bytes the picture has after its last pixel, for blending four pixels at a time.
const std::size_t PICTURE_SLACK = 16;

/// What setting up one glyph quad costs the software renderer, in pixels it blends.
const long long GLYPH_SETUP = 250;

/// Code points below this have their ink in a table; the rest in a map.
const char32_t DENSE_INKS = 0x2600;

/// The index of (column, row) in a grid kept row by row, `columns` wide.
inline std::size_t at(int column, int row, int columns) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
         static_cast<std::size_t>(column);
}

/// x * y / 255 for 8-bit x and y, rounded as the software renderer rounds its blends.
inline unsigned scaled(unsigned x, unsigned y) {
  const unsigned p = x * y;
  return (p + (p >> 8) + 128) >> 8;
}

#if defined(__SSE2__)
/// The same for eight 16-bit lanes (every intermediate fits in 16 bits).
inline __m128i scaled(__m128i x, __m128i y) {
  const __m128i p = _mm_mullo_epi16(x, y);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), _mm_set1_epi16(128)),
                        8);
}
#endif

#if defined(__SSE2__)
/// Four pixels at `out` with `color` (its channels in 16-bit lanes, twice) over them, each
/// by its byte of `four`, two pixels in each half of the 16-bit lanes.
inline void blendFour(std::uint8_t *out, __m128i color, std::uint32_t four) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>(four));
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);  // each coverage for its pixel's 4 channels
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out));
  __m128i halves[2];
  for (int h = 0; h < 2; h++) {
    const __m128i a = h == 0 ? _mm_unpacklo_epi8(spread, zero) : _mm_unpackhi_epi8(spread, zero);
    const __m128i dd = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
    halves[h] = _mm_add_epi16(scaled(color, a), scaled(dd, _mm_sub_epi16(full, a)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(halves[0], halves[1]));
}
#endif

/// `count` pixels of `dst` with `src` over them, each by its `alpha`, every channel as the
/// software renderer blends 8-bit colours: the sum of the two scaled parts, capped at 255.
/// The alpha channel stays 255, a coverage of 0 leaves a pixel and 255 replaces it.
void blendRow(std::uint8_t *dst, const std::uint8_t (&src)[4], const std::uint8_t *alpha,
              int count) {
#if defined(__SSE2__)
  std::uint32_t src_word = 0;
  std::memcpy(&src_word, src, 4);
  const __m128i color =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src_word)), _mm_setzero_si128());
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    std::uint32_t four = 0;
    std::memcpy(&four, alpha + x, 4);
    if (four != 0) blendFour(dst + static_cast<std::ptrdiff_t>(x) * 4, color, four);
  }
  // The last one to three pixels, as four with no coverage beyond them: a pixel without
  // coverage keeps its value exactly, and the picture has room for the rest after its end.
  std::uint32_t four = 0;
  for (int k = 0; x + k < count; k++) four |= static_cast<std::uint32_t>(alpha[x + k]) << (8 * k);
  if (four != 0) blendFour(dst + static_cast<std::ptrdiff_t>(x) * 4, color, four);
#else
  for (int x = 0; x < count; x++) {
    const unsigned a = alpha[x];
    for (int c = 0; c < 4; c++) {
      const unsigned sum = scaled(src[c], a) + scaled(dst[4 * x + c], 255 - a);
      dst[4 * x + c] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
    }
  }
#endif
}

}  // namespace

bool inkedCode(char32_t ch, sf::Uint32 &code) {
  code = ch;
  return code != 0 && code != ' ' && code != '\t' && code != '\n';
}

FrameComposer::FrameComposer(sf::Font &glyph_font, unsigned glyph_size, bool glyph_bold,
                             sf::Color background_color, unsigned pixel_width,
                             unsigned pixel_height, std::uint8_t *memory)
    : font(glyph_font),
      size(glyph_size),
      bold(glyph_bold),
      background(background_color),
      width(static_cast<int>(pixel_width)),
      height(static_cast<int>(pixel_height)),
      pixels(memory) {
  for (int x = 0; x < TILE; x++)
    background_row.insert(background_row.end(), {background.b, background.g, background.r, 255});
  const std::size_t bytes = static_cast<std::size_t>(pixel_width) * pixel_height * 4;
  if (!pixels) {
    own_pixels.resize(bytes + PICTURE_SLACK);
    pixels = own_pixels.data();
  }
  for (std::size_t i = 0; i < bytes; i += background_row.size())
    std::memcpy(&pixels[i], background_row.data(), std::min(background_row.size(), bytes - i));
  tiles_x = (width + TILE - 1) / TILE;
  tiles_y = (height + TILE - 1) / TILE;
  tiles.resize(static_cast<std::size_t>(tiles_x) * static_cast<std::size_t>(tiles_y));
  band_changed.assign(static_cast<std::size_t>(tiles_y), true);
}

const std::vector<CellRect> &ArtShapes::of(char32_t ch, int width, int height, int line) {
  const auto key = std::make_tuple(ch, width, height, line);
  auto found = known.find(key);
  if (found != known.end()) return found->second;
  std::vector<CellRect> &rects = known[key];
  if (!cellArt(ch, width, height, rects, line)) missingGlyphBox(width, height, line, rects);
  return rects;
}

bool FrameComposer::canCompose(char32_t ch) {
  learnInk(ch);
  return inkOf(ch).exact;
}

FrameComposer::Ink &FrameComposer::inkOf(char32_t ch) {
  if (ch >= DENSE_INKS) return other_inks[ch];
  if (dense_inks.empty()) dense_inks.resize(DENSE_INKS);
  return dense_inks[ch];
}

void FrameComposer::learnInk(char32_t ch) {
  if (!inkOf(ch).known) learnInks({ch});
}

void FrameComposer::learnInks(std::vector<char32_t> learning) {
  // The first characters learnt bring in every printable ASCII one: the font's texture
  // is read back once for all of them rather than once each.
  if (!inkOf('A').known)
    for (char32_t c = '!'; c <= '~'; c++)
      if (std::find(learning.begin(), learning.end(), c) == learning.end()) learning.push_back(c);
  for (const char32_t c : learning) {
    sf::Uint32 code = 0;
    if (inkedCode(c, code)) (void)font.getGlyph(code, size, bold);
  }
  // The glyphs are made before the texture is read: a new glyph may grow it.
  const sf::Image atlas = font.getTexture(size).copyToImage();
  for (const char32_t c : learning) {
    Ink &ink = inkOf(c);
    ink = Ink();
    ink.known = true;
    sf::Uint32 code = 0;
    if (inkedCode(c, code)) readInk(ink, font.getGlyph(code, size, bold), atlas);
  }
}

void FrameComposer::readInk(Ink &ink, const sf::Glyph &glyph, const sf::Image &atlas) const {
  const sf::IntRect &rect = glyph.textureRect;
  if (rect.width <= 0 || rect.height <= 0) return;  // no quad, no ink
  const sf::FloatRect &bounds = glyph.bounds;
  // The quad covers the glyph's bounds and samples its texture rectangle (a pixel larger
  // when the font thickens bold glyphs): each pixel takes the texel under its centre,
  // which is exact as long as the bounds are whole pixels and not too large for the
  // sampling's bias to stay within a pixel's share of a texel.
  ink.exact = bounds.left == std::floor(bounds.left) && bounds.top == std::floor(bounds.top) &&
              bounds.width == std::floor(bounds.width) &&
              bounds.height == std::floor(bounds.height) && bounds.width < 512 &&
              bounds.height < 512;
  if (!ink.exact || bounds.width <= 0 || bounds.height <= 0) return;
  ink.left = static_cast<int>(bounds.left);
  ink.top = static_cast<int>(size) + static_cast<int>(bounds.top);
  ink.width = static_cast<int>(bounds.width);
  ink.height = static_cast<int>(bounds.height);
  ink.alpha.resize(static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height));
  for (int j = 0; j < ink.height; j++) {
    const int v = rect.top + (2 * j + 1) * rect.height / (2 * ink.height);
    for (int i = 0; i < ink.width; i++) {
      const int u = rect.left + (2 * i + 1) * rect.width / (2 * ink.width);
      ink.alpha[at(i, j, ink.width)] =
          atlas.getPixel(static_cast<unsigned>(u), static_cast<unsigned>(v)).a;
    }
  }
  trimInk(ink);
}

void FrameComposer::trimInk(Ink &ink) {
  // Rows and columns without coverage change no pixel: the box shrinks to the rest.
  int left = ink.width, right = -1, top = ink.height, bottom = -1;
  for (int j = 0; j < ink.height; j++)
    for (int i = 0; i < ink.width; i++)
      if (ink.alpha[at(i, j, ink.width)] != 0) {
        left = std::min(left, i), right = std::max(right, i);
        top = std::min(top, j), bottom = std::max(bottom, j);
      }
  std::vector<std::uint8_t> kept;
  for (int j = top; j <= bottom; j++)
    for (int i = left; i <= right; i++) kept.push_back(ink.alpha[at(i, j, ink.width)]);
  ink.alpha.swap(kept);
  ink.left += right < 0 ? 0 : left;
  ink.top += bottom < 0 ? 0 : top;
  ink.width = right < 0 ? 0 : right - left + 1;
  ink.height = bottom < 0 ? 0 : bottom - top + 1;
}

bool FrameComposer::inkBox(const ComposedGlyph &g, int &x0, int &y0, int &x1, int &y1) {
  if (g.art_width > 0) {
    x0 = std::max(0, g.art_x), y0 = std::max(0, g.art_y);
    x1 = std::min(width, g.art_x + g.art_width), y1 = std::min(height, g.art_y + g.art_height);
    return x0 < x1 && y0 < y1;
  }
  const Ink &ink = inkOf(g.ch);
  if (ink.width == 0) return false;
  x0 = std::max(0, g.x + ink.left);
  y0 = std::max(0, g.y + ink.top);
  x1 = std::min(width, g.x + ink.left + ink.width);
  y1 = std::min(height, g.y + ink.top + ink.height);
  return x0 < x1 && y0 < y1;
}

void FrameComposer::learnInksOf(const std::vector<ComposedGlyph> &glyphs) {
  std::vector<char32_t> unknown;
  for (const ComposedGlyph &g : glyphs)
    if (g.art_width == 0 && !inkOf(g.ch).known &&
        std::find(unknown.begin(), unknown.end(), g.ch) == unknown.end())
      unknown.push_back(g.ch);
  if (!unknown.empty()) learnInks(unknown);
}

bool FrameComposer::paint(sf::RenderTarget &target, const std::vector<ComposedGlyph> &glyphs,
                          bool whatever_cost) {
  learnInksOf(glyphs);
  // The renderer's cost goes with the pixels it samples: every pixel of the tiles drawn
  // here (a pass over each, after their composing on the CPU), or each glyph's own box,
  // blended, and a setup for each glyph's quad worth about GLYPH_SETUP pixels. Measured
  // on llvmpipe: characters scattered over the window, or large ones filling it, are
  // cheaper as glyph quads; many small ones close together are cheaper as tiles.
  const Coverage coverage = listTiles(glyphs);
  if (!whatever_cost &&
      coverage.tile_pixels > coverage.glyph_pixels + GLYPH_SETUP * coverage.glyphs)
    return false;
  composeChanged(glyphs);
  upload();
  draw(target);
  return true;
}

void FrameComposer::compose(const std::vector<ComposedGlyph> &glyphs) {
  learnInksOf(glyphs);
  (void)listTiles(glyphs);
  composeChanged(glyphs);
}

FrameComposer::Coverage FrameComposer::listTiles(const std::vector<ComposedGlyph> &glyphs) {
  for (Tile &tile : tiles) tile.now.clear();
  Coverage coverage;
  for (std::size_t i = 0; i < glyphs.size(); i++) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!inkBox(glyphs[i], x0, y0, x1, y1)) continue;
    coverage.glyph_pixels += static_cast<long long>(x1 - x0) * (y1 - y0);
    coverage.glyphs++;
    for (int ty = y0 / TILE; ty <= (y1 - 1) / TILE; ty++)
      for (int tx = x0 / TILE; tx <= (x1 - 1) / TILE; tx++) {
        std::vector<int> &now = tiles[at(tx, ty, tiles_x)].now;
        if (now.empty()) coverage.tile_pixels += static_cast<long long>(TILE) * TILE;
        now.push_back(static_cast<int>(i));
      }
  }
  return coverage;
}

void FrameComposer::composeChanged(const std::vector<ComposedGlyph> &glyphs) {
  for (int ty = 0; ty < tiles_y; ty++)
    for (int tx = 0; tx < tiles_x; tx++) {
      Tile &tile = tiles[at(tx, ty, tiles_x)];
      bool same = tile.now.size() == tile.shown.size();
      for (std::size_t k = 0; same && k < tile.now.size(); k++)
        same = glyphs[static_cast<std::size_t>(tile.now[k])] == tile.shown[k];
      if (same) continue;
      composeTile(tx, ty, glyphs);
      band_changed[static_cast<std::size_t>(ty)] = true;
    }
}

void FrameComposer::composeTile(int tx, int ty, const std::vector<ComposedGlyph> &glyphs) {
  Tile &tile = tiles[at(tx, ty, tiles_x)];
  const int left = tx * TILE, top = ty * TILE;
  const int right = std::min(width, left + TILE), bottom = std::min(height, top + TILE);
  const std::uint8_t *fill = background_row.data();
  if (right - left == TILE)  // a whole tile's rows: a copy of known size, made inline
    for (int y = top; y < bottom; y++)
      std::memcpy(&pixels[at(left, y, width) * 4], fill, TILE_ROW_BYTES);
  else
    for (int y = top; y < bottom; y++)
      std::memcpy(&pixels[at(left, y, width) * 4], fill,
                  static_cast<std::size_t>(right - left) * 4);
  tile.shown.clear();
  for (const int index : tile.now) {
    const ComposedGlyph &g = glyphs[static_cast<std::size_t>(index)];
    tile.shown.push_back(g);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (inkBox(g, x0, y0, x1, y1))
      blendGlyph(g, std::max(x0, left), std::max(y0, top), std::min(x1, right),
                 std::min(y1, bottom));
  }
}

void FrameComposer::blendGlyph(const ComposedGlyph &g, int x0, int y0, int x1, int y1) {
  if (g.art_width > 0) {
    blendArt(g, x0, y0, x1, y1);
    return;
  }
  const Ink &ink = inkOf(g.ch);
  const std::uint8_t color[4] = {g.blue, g.green, g.red, 255};
  const int ink_x = g.x + ink.left, ink_y = g.y + ink.top;
  for (int y = y0; y < y1; y++)
    blendRow(&pixels[at(x0, y, width) * 4], color, &ink.alpha[at(x0 - ink_x, y - ink_y, ink.width)],
             x1 - x0);
}

void FrameComposer::blendArt(const ComposedGlyph &g, int x0, int y0, int x1, int y1) {
  const std::uint8_t color[4] = {g.blue, g.green, g.red, 255};
  for (const CellRect &r : art.of(g.ch, g.art_width, g.art_height, g.art_line)) {
    const int left = std::max(x0, g.art_x + r.x), right = std::min(x1, g.art_x + r.x + r.w);
    const int top = std::max(y0, g.art_y + r.y), bottom = std::min(y1, g.art_y + r.y + r.h);
    if (left >= right || top >= bottom) continue;
    art_row.assign(static_cast<std::size_t>(right - left), r.coverage);
    for (int y = top; y < bottom; y++)
      blendRow(&pixels[at(left, y, width) * 4], color, art_row.data(), right - left);
  }
}

void FrameComposer::upload() {
  if (!texture_ready) {
    texture_ready = texture.create(static_cast<unsigned>(width), static_cast<unsigned>(height));
    std::fill(band_changed.begin(), band_changed.end(), true);
    if (!texture_ready) return;
  }
  // Whole bands of tile rows: their pixels lie together in the picture, one upload each.
  for (int ty = 0; ty < tiles_y; ty++) {
    if (!band_changed[static_cast<std::size_t>(ty)]) continue;
    int last = ty;
    while (last + 1 < tiles_y && band_changed[static_cast<std::size_t>(last) + 1]) last++;
    uploadRows(ty * TILE, std::min(height, (last + 1) * TILE));
    for (int k = ty; k <= last; k++) band_changed[static_cast<std::size_t>(k)] = false;
    ty = last;
  }
}

void FrameComposer::uploadRows(int top, int bottom) {
  // The texture takes red, green, blue, alpha: blue and red change places on the way.
  const std::size_t first = at(0, top, width) * 4, end = at(0, bottom, width) * 4;
  texture_rows.resize(end - first);
  for (std::size_t i = first; i < end; i += 4) {  // a word a pixel, which vectorises
    std::uint32_t word = 0;
    std::memcpy(&word, &pixels[i], 4);
    word = (word & 0xff00ff00U) | ((word & 0xffU) << 16) | ((word >> 16) & 0xffU);
    std::memcpy(&texture_rows[i - first], &word, 4);
  }
  texture.update(texture_rows.data(), static_cast<unsigned>(width),
                 static_cast<unsigned>(bottom - top), 0, static_cast<unsigned>(top));
}

void FrameComposer::draw(sf::RenderTarget &target) {
  if (!texture_ready) return;
  quads.clear();
  for (int ty = 0; ty < tiles_y; ty++) {
    const float top = static_cast<float>(ty * TILE);
    const float bottom = static_cast<float>(std::min(height, (ty + 1) * TILE));
    for (int tx = 0; tx < tiles_x; tx++) {
      if (tiles[at(tx, ty, tiles_x)].now.empty()) continue;
      int end = tx + 1;
      while (end < tiles_x && !tiles[at(end, ty, tiles_x)].now.empty()) end++;
      const float left = static_cast<float>(tx * TILE);
      const float right = static_cast<float>(std::min(width, end * TILE));
      // Texels and pixels coincide: the texture coordinates are the positions.
      const sf::Vector2f corner[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
      for (const int k : {0, 1, 3, 3, 1, 2})
        quads.append(sf::Vertex(corner[k], sf::Color::White, corner[k]));
      tx = end;
    }
  }
  if (quads.getVertexCount() == 0) return;
  sf::RenderStates states(sf::BlendNone);
  states.texture = &texture;
  target.draw(quads, states);
}

}  // namespace kx
