#pragma once
/// \file
/// INTERNAL to the window front end: not installed. Upright characters composed into one
/// picture of the frame on the CPU, so the software renderers draw a few large opaque
/// quads instead of a blended quad per glyph.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/CellArt.h"

namespace kx {

/// One upright character for the composer: its glyph's origin on a whole pixel (the
/// shaken cell corner, rounded) and its colour. A character drawn as rectangles rather
/// than from the font (box drawing and blocks, or the box for a glyph the font lacks) has
/// an `art_width` above 0: its cell's box in whole pixels and its lines' thickness.
struct ComposedGlyph {
  int x = 0;
  int y = 0;
  char32_t ch = U' ';
  sf::Uint8 red = 0;
  sf::Uint8 green = 0;
  sf::Uint8 blue = 0;
  int art_x = 0;
  int art_y = 0;
  int art_width = 0;
  int art_height = 0;
  int art_line = 0;
  bool operator==(const ComposedGlyph &o) const {
    return x == o.x && y == o.y && ch == o.ch && red == o.red && green == o.green &&
           blue == o.blue && art_x == o.art_x && art_y == o.art_y && art_width == o.art_width &&
           art_height == o.art_height && art_line == o.art_line;
  }
};

/// The rectangles of the characters drawn as rectangles, for each cell size they meet:
/// `cellArt` for box drawing and blocks, else the box for a glyph the font lacks.
class ArtShapes {
 public:
  const std::vector<CellRect> &of(char32_t ch, int width, int height, int line);

 private:
  std::map<std::tuple<char32_t, int, int, int>, std::vector<CellRect>> known;
};

/// The font's code of a character; false for characters without ink (blanks, tabs, line
/// ends, nothing).
bool inkedCode(char32_t ch, sf::Uint32 &code);

/// Keeps a picture of the window's characters: the background with every upright glyph
/// blended over it in drawing order, with the pixels of the glyph batch (each glyph
/// sampled from the nearest texel of the font's texture, blended as the software renderer
/// blends 8-bit colours). Only the tiles of the picture whose characters changed are
/// composed again and uploaded; only the tiles holding characters are drawn. The picture
/// keeps 4 bytes a pixel in the order blue, green, red, alpha (255), as the X server
/// takes a window's pixels.
class FrameComposer {
 public:
  /// A picture of `width` x `height` pixels in the background colour, for the glyphs of
  /// `font` at `size` (bold when `bold`), kept in `memory` (width x height x 4 bytes and
  /// 16 more, free to change whenever the composer draws) or, without, in memory of its
  /// own.
  FrameComposer(sf::Font &font, unsigned size, bool bold, sf::Color background, unsigned width,
                unsigned height, std::uint8_t *memory = nullptr);

  /// True when the character's glyph quad lies on whole pixels with one texel a pixel
  /// or a little less, so its picture here is exact.
  bool canCompose(char32_t ch);

  /// Draws the characters, in order, into `target`, which holds only the background
  /// colour: the same pixels as their glyph quads blended over it. False, with nothing
  /// drawn, when the window's tiles would cost the renderer more than their quads
  /// (unless `whatever_cost`).
  bool paint(sf::RenderTarget &target, const std::vector<ComposedGlyph> &glyphs,
             bool whatever_cost = false);

  /// Composes the characters, in order, into the picture alone, whatever they cost: the
  /// picture then shows the window the characters make on the background.
  void compose(const std::vector<ComposedGlyph> &glyphs);

 private:
  /// A glyph's coverage as its quad samples it, and where it lies from the origin.
  struct Ink {
    bool known = false;
    bool exact = true;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
  };
  /// The characters each tile holds: shown (what the picture holds) and this frame's.
  struct Tile {
    std::vector<ComposedGlyph> shown;
    std::vector<int> now;
  };

  /// The ink kept for a character.
  Ink &inkOf(char32_t ch);
  /// Makes the ink of the character known.
  void learnInk(char32_t ch);
  /// Makes the ink of the characters known, reading the font's texture once.
  void learnInks(std::vector<char32_t> learning);
  /// Makes the ink of every character of the list known.
  void learnInksOf(const std::vector<ComposedGlyph> &glyphs);
  /// Reads one glyph's coverage from the font texture's pixels.
  void readInk(Ink &ink, const sf::Glyph &glyph, const sf::Image &atlas) const;
  /// Leaves out the ink's outer rows and columns without coverage.
  static void trimInk(Ink &ink);
  /// The glyph's ink box in the picture, clipped; false when nothing of it is inside.
  bool inkBox(const ComposedGlyph &g, int &x0, int &y0, int &x1, int &y1);
  /// What a frame's characters cover: the pixels of their ink boxes, how many have ink,
  /// and the pixels of the tiles that hold any.
  struct Coverage {
    long long glyph_pixels = 0;
    long long glyphs = 0;
    long long tile_pixels = 0;
  };
  /// Lists each glyph in the tiles it touches and says what they cover.
  Coverage listTiles(const std::vector<ComposedGlyph> &glyphs);
  /// Composes the tiles whose characters changed.
  void composeChanged(const std::vector<ComposedGlyph> &glyphs);
  /// Paints the tile with the background and then its glyphs.
  void composeTile(int tx, int ty, const std::vector<ComposedGlyph> &glyphs);
  /// Blends the part of one glyph inside the pixel box (x0, y0)-(x1, y1).
  void blendGlyph(const ComposedGlyph &g, int x0, int y0, int x1, int y1);
  /// The same for a character drawn as rectangles.
  void blendArt(const ComposedGlyph &g, int x0, int y0, int x1, int y1);
  /// Puts the changed bands of tiles into the texture.
  void upload();
  /// Puts the picture's rows from `top` to `bottom` into the texture.
  void uploadRows(int top, int bottom);
  /// Draws the runs of tiles that hold characters.
  void draw(sf::RenderTarget &target);

  sf::Font &font;
  unsigned size;
  bool bold;
  sf::Color background;
  int width;
  int height;
  /// The picture: `own_pixels` or the memory it was given.
  std::vector<std::uint8_t> own_pixels;
  std::uint8_t *pixels;
  /// Rows of the picture in the texture's order of channels, on their way to it.
  std::vector<std::uint8_t> texture_rows;
  /// A tile's row of background pixels.
  std::vector<std::uint8_t> background_row;
  sf::Texture texture;
  bool texture_ready = false;
  /// Inks by code point: a table for the first ones (ASCII, Latin, Greek, Cyrillic, the
  /// symbols up to U+25FF), the others as they come.
  std::vector<Ink> dense_inks;
  std::unordered_map<char32_t, Ink> other_inks;
  ArtShapes art;
  /// A row of one coverage, for blending the rectangles of cell art.
  std::vector<std::uint8_t> art_row;
  int tiles_x = 0;
  int tiles_y = 0;
  std::vector<Tile> tiles;
  std::vector<bool> band_changed;
  sf::VertexArray quads{sf::Triangles};
};

}  // namespace kx
