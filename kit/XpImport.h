#pragma once
// REXPaint images (.xp files) read into layers of cells, and turned into sprites in the
// robust sprite format with UTF-8 characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Color.h"

namespace kxkit {

/// What the reader accepts at most; larger images are refused with a message.
struct XpLimits {
  int max_layers = 64;                ///< layers in one image
  int max_side = 4096;                ///< width and height of a layer, each
  std::size_t max_bytes = 16u << 20;  ///< the file, and its data once decompressed
};

/// One cell of a layer.
struct XpCell {
  std::uint32_t glyph = 0;         ///< the code page 437 glyph as the file gives it
  char32_t code_point = U' ';      ///< the glyph as Unicode; glyph 0 is a blank, above 255 U+FFFD
  std::uint8_t fg[3] = {0, 0, 0};  ///< foreground red, green, blue
  std::uint8_t bg[3] = {0, 0, 0};  ///< background red, green, blue
  kx::Color color = kx::BLACK;     ///< the named colour nearest to the foreground
  bool transparent = false;        ///< the background is (255, 0, 255): nothing is drawn
};

/// One layer: `width` x `height` cells, row after row.
struct XpLayer {
  int width = 0;
  int height = 0;
  std::vector<XpCell> cells;
  /// The cell in column `x`, row `y`.
  const XpCell &at(int x, int y) const {
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  }
};

/// A whole image: its layers from the bottom one up.
struct XpImage {
  std::int32_t version = 0;
  std::vector<XpLayer> layers;
  std::vector<std::string> warnings;  ///< things read past, such as data after the last layer
};

/// Reads an image from the bytes of a .xp file (gzip-compressed; several gzip members
/// one after the other count as one stream, bytes after the last member are ignored).
/// Returns true and fills `image`, or false with a message in `error` that does not
/// name the file. Every size is checked against `limits` before anything is reserved.
bool readXp(std::string_view file_bytes, XpImage *p_image, std::string *p_error,
            const XpLimits &limits = XpLimits());

/// Reads the file at `path` as `readXp` reads its bytes.
bool readXpFile(const std::string &path, XpImage *p_image, std::string *p_error,
                const XpLimits &limits = XpLimits());

/// The named colour (BLACK to WHITE) nearest to the colour, by distance in red, green
/// and blue; the earlier colour of the list on a tie.
kx::Color nearestColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

/// How the layers become frames.
enum class XpFrames {
  COMPOSED,   ///< one frame: each cell from the highest layer where it is not transparent
  PER_LAYER,  ///< one frame per layer, bottom layer first
};

/// A sprite made from an image.
struct XpSprite {
  int width = 0;
  int height = 0;
  kx::Color color = kx::WHITE;
  char transparency = 0;               ///< the character of transparent cells; 0: none
  std::vector<std::u32string> frames;  ///< each frame's code points, row after row
  std::vector<std::string> warnings;   ///< what the sprite cannot keep, such as colours
};

/// Turns an image into a sprite. The sprite's one colour is the most common colour of
/// the cells that show a glyph (white when none does). When some cells are transparent,
/// the transparency is the blank if no drawn cell is blank, else the first printable
/// ASCII character no drawn cell shows. Fails, with a message in `error`, when the image
/// has no layers, its layers differ in size, every printable ASCII character is in use,
/// or a row would read as the end of the body.
bool xpToSprite(const XpImage &image, XpFrames frames, XpSprite *p_sprite, std::string *p_error);

/// The sprite in the robust sprite format, in UTF-8, with "version 1" in the footer.
std::string robustSpriteText(const XpSprite &sprite, int slowdown = 0);

}  // namespace kxkit
