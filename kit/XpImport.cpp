// Sections: decompression (gzip members into a bounded buffer), the image reader (header,
// layers, cells), colours, the sprite (frames, colour, transparency) and its text.

#include "XpImport.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SpriteText.h"
#include "core/Cp437.h"
#include "core/Utf8.h"

namespace kxkit {

namespace {

// ---- Decompression ----

bool hasGzipSignature(std::string_view bytes) {
  // The casts matter where char is signed: the byte 8B would then be -117 and would not equal
  // 0x8B.
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// Inflates one gzip member after another until the input ends or what follows the last
// member is not a gzip member. Fails on damaged or cut data and when the output would
// grow past `cap` bytes.
bool gunzip(std::string_view in, std::size_t cap, std::string &out, std::string &error) {
  if (!hasGzipSignature(in)) {
    error = "not gzip-compressed data (a .xp file starts with the bytes 1F 8B)";
    return false;
  }
  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format; MAX_WBITS accepts the largest window.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
    error = "cannot start decompressing";
    return false;
  }
  zs.next_in = reinterpret_cast<const Bytef *>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());  // the caller keeps it below 4 GiB
  std::array<Bytef, 16384> chunk{};
  int result = Z_OK;
  while (true) {
    zs.next_out = chunk.data();
    zs.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&zs, Z_NO_FLUSH);
    // Whatever inflate left free in the chunk was not produced: with 384 bytes still available,
    // 16384 - 384 = 16000 bytes are appended.
    out.append(reinterpret_cast<const char *>(chunk.data()), chunk.size() - zs.avail_out);
    // The cap covers all members together and is tested after each chunk, so a small input that
    // expands enormously is stopped at most one chunk beyond it.
    if (out.size() > cap) {
      error = "the data decompresses to more than " + std::to_string(cap) + " bytes";
      break;
    }
    if (result == Z_STREAM_END) {
      // inflate stops right behind the member's trailer, so the unread input is either another
      // member or trailing bytes, and the latter are ignored.
      const std::string_view rest(reinterpret_cast<const char *>(zs.next_in), zs.avail_in);
      if (!hasGzipSignature(rest)) break;
      // The reset keeps the input position, so decompression goes on with the next member and its
      // output is added to the same string.
      inflateReset(&zs);  // the next member
      continue;
    }
    if (result == Z_OK) continue;
    // Each turn offers an empty output chunk, so a lack of progress can only mean that the input
    // ran out before the member was complete.
    if (result == Z_BUF_ERROR)
      error = "the compressed data ends early (is the file cut short?)";
    else if (result == Z_MEM_ERROR)
      error = "out of memory while decompressing";
    else
      error = std::string("the compressed data is damaged: ") + (zs.msg ? zs.msg : "bad data");
    break;
  }
  // Once zlib has started, the loop is left only by break, so its state is released here on
  // success and failure alike.
  inflateEnd(&zs);
  // Success is judged by the message alone, so the caller must pass in an empty error.
  return error.empty();
}

// ---- The image reader ----

// Reads little-endian numbers and bytes from the decompressed data.
class Bytes {
 public:
  // Keeps a view and no copy, so the decompressed string has to outlive the reader.
  explicit Bytes(std::string_view data) : data_(data) {}
  std::size_t left() const { return data_.size() - at_; }
  bool int32(std::int32_t &value) {
    std::uint32_t bits = 0;
    if (!uint32(bits)) return false;
    // Keeps the same 32 bits and reads them as signed: FF FF FF FF becomes -1.
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  bool uint32(std::uint32_t &value) {
    // A read that fails consumes nothing, so left() still tells how many bytes remain.
    if (left() < 4) return false;
    value = 0;
    // Starts at the highest byte and shifts it up as the lower ones follow: 2C 01 00 00 gives
    // 0x012C, which is 300.
    for (int i = 3; i >= 0; i--) value = (value << 8) | byte(at_ + static_cast<std::size_t>(i));
    at_ += 4;
    return true;
  }
  // Callers check left() first.
  std::uint8_t next() { return byte(at_++); }

 private:
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(data_[i]); }
  std::string_view data_;
  std::size_t at_ = 0;
};

// Four bytes of glyph, three of foreground and three of background. This must match what readCell
// consumes, since readLayer checks the remaining data with it.
constexpr std::size_t CELL_BYTES = 10;

XpCell readCell(Bytes &bytes) {
  XpCell cell;
  // The result is not tested because readLayer has made sure that the bytes of all its cells are
  // there.
  bytes.uint32(cell.glyph);
  for (std::uint8_t &c : cell.fg) c = bytes.next();
  for (std::uint8_t &c : cell.bg) c = bytes.next();
  // Glyph 0 becomes a plain space. Glyphs above 255 become the replacement character, and
  // readImage counts those for a warning.
  if (cell.glyph == 0)
    cell.code_point = U' ';
  else if (cell.glyph <= 0xFF)
    cell.code_point = kx::cp437ToUnicode(static_cast<std::uint8_t>(cell.glyph));
  else
    cell.code_point = kx::REPLACEMENT_CHARACTER;
  cell.color = nearestColor(cell.fg[0], cell.fg[1], cell.fg[2]);
  // A pure magenta background marks the cell as transparent, whatever its glyph and foreground
  // are.
  cell.transparent = cell.bg[0] == 255 && cell.bg[1] == 0 && cell.bg[2] == 255;
  return cell;
}

// Reads the size of layer `number` (counting from 1) and its cells, stored column after
// column.
bool readLayer(Bytes &bytes, int number, const XpLimits &limits, XpLayer &layer,
               std::string &error) {
  const std::string name = "layer " + std::to_string(number);
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!bytes.int32(width) || !bytes.int32(height)) {
    error = "the data ends before the size of " + name + " (is the file cut short?)";
    return false;
  }
  for (const auto &[what, value] : {std::pair<const char *, std::int32_t>{"width", width},
                                    std::pair<const char *, std::int32_t>{"height", height}}) {
    // Both sides are checked before they are multiplied or used to allocate, which also rules out
    // negative numbers turning into huge unsigned ones.
    if (value < 1 || value > limits.max_side) {
      error = name + " has " + what + " " + std::to_string(value) + ": it must be 1 to " +
              std::to_string(limits.max_side);
      return false;
    }
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Tested before the cells are allocated, so a short file cannot claim a large layer. Dividing
  // avoids an overflow: a 3 x 2 layer needs 60 bytes, and with 59 left 59 / 10 = 5 is less than 6.
  if (bytes.left() / CELL_BYTES < count) {
    error = name + " needs " + std::to_string(count * CELL_BYTES) + " bytes for its " +
            std::to_string(width) + " x " + std::to_string(height) + " cells, the data has " +
            std::to_string(bytes.left()) + " left (is the file cut short?)";
    return false;
  }
  layer.width = width;
  layer.height = height;
  layer.cells.assign(count, XpCell());
  // The file runs down each column, while the cells are kept row after row. In a layer 3 wide and
  // 2 high, the fourth cell read is x = 1, y = 1 and goes to index 1 * 3 + 1 = 4.
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); x++)
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); y++)
      layer.cells[y * static_cast<std::size_t>(width) + x] = readCell(bytes);
  return true;
}

bool readImage(std::string_view data, const XpLimits &limits, XpImage &image, std::string &error) {
  Bytes bytes(data);
  std::int32_t layers = 0;
  if (!bytes.int32(image.version) || !bytes.int32(layers)) {
    error = "the data ends before the version and the layer count (" + std::to_string(data.size()) +
            " bytes, 8 needed)";
    return false;
  }
  if (image.version >= 0) {
    error = "version " + std::to_string(image.version) +
            " is no REXPaint version (those are negative numbers)";
    return false;
  }
  // Checked before the resize below, so the count from the file cannot ask for an unlimited or
  // negative number of layers.
  if (layers < 1 || layers > limits.max_layers) {
    error = "the image has " + std::to_string(layers) + " layers: it must have 1 to " +
            std::to_string(limits.max_layers);
    return false;
  }
  image.layers.resize(static_cast<std::size_t>(layers));
  for (int i = 0; i < layers; i++)
    if (!readLayer(bytes, i + 1, limits, image.layers[static_cast<std::size_t>(i)], error))
      return false;
  // Extra bytes do not spoil the layers already read, so they bring a warning and not an error.
  if (bytes.left() > 0)
    image.warnings.push_back(std::to_string(bytes.left()) +
                             " bytes after the last layer are ignored");
  // Counted over all layers so that the image gets one warning with the total instead of one for
  // each cell.
  std::size_t wide_glyphs = 0;
  for (const XpLayer &layer : image.layers)
    for (const XpCell &cell : layer.cells) wide_glyphs += cell.glyph > 0xFF;
  if (wide_glyphs > 0)
    image.warnings.push_back(std::to_string(wide_glyphs) +
                             " cells have a glyph above 255, which code page 437 lacks: "
                             "they show U+FFFD");
  return true;
}

}  // namespace

bool readXp(std::string_view file_bytes, XpImage *p_image, std::string *p_error,
            const XpLimits &limits) {
  std::string error;
  std::string data;
  XpImage image;
  // The same limit holds for the compressed file and, inside gunzip, for the decompressed data.
  if (file_bytes.size() > limits.max_bytes)
    error = "the file has " + std::to_string(file_bytes.size()) + " bytes, more than the " +
            std::to_string(limits.max_bytes) + " read";
  else if (gunzip(file_bytes, limits.max_bytes, data, error))
    readImage(data, limits, image, error);
  // The steps above report through the error text, which is why the result of readImage is not
  // looked at. The caller's image is replaced only on success, and both output pointers may be
  // null.
  if (!error.empty()) {
    if (p_error) *p_error = error;
    return false;
  }
  if (p_image) *p_image = std::move(image);
  return true;
}

bool readXpFile(const std::string &path, XpImage *p_image, std::string *p_error,
                const XpLimits &limits) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (p_error) *p_error = "cannot open the file";
    return false;
  }
  // One byte more than the limit is enough to tell that the file is too big.
  std::string bytes(limits.max_bytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer also sets the fail and end flags, which is the normal case
  // here, so only bad() counts as a read error.
  if (in.bad()) {
    if (p_error) *p_error = "cannot read the file";
    return false;
  }
  // Cuts the buffer to what was really read. If that is still over the limit, the file held at
  // least one byte too many.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > limits.max_bytes) {
    if (p_error) *p_error = "the file has more than " + std::to_string(limits.max_bytes) + " bytes";
    return false;
  }
  return readXp(bytes, p_image, p_error, limits);
}

// ---- Colours ----

kx::Color nearestColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  kx::Color best = kx::BLACK;
  long best_distance = LONG_MAX;
  // Relies on the colours from BLACK to WHITE having consecutive values.
  for (int c = kx::BLACK; c <= kx::WHITE; c++) {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    kx::colorToRGB(static_cast<kx::Color>(c), r, g, b);
    const long dr = long{red} - long{r};
    const long dg = long{green} - long{g};
    const long db = long{blue} - long{b};
    // The squared distance is enough for comparing, so no root is taken: 10 off in red and 5 off
    // in blue gives 100 + 25 = 125. The largest possible value, 3 * 255 * 255 = 195075, fits in a
    // long.
    const long distance = dr * dr + dg * dg + db * db;
    // With a strict comparison, a tie goes to the colour with the lower number.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<kx::Color>(c);
    }
  }
  return best;
}

// ---- The sprite ----

namespace {

// A cell of a frame, before the transparency character is known.
struct FrameCell {
  char32_t code_point;
  kx::Color color;
  bool transparent;
};

using Frame = std::vector<FrameCell>;

bool isBlank(char32_t code_point) {
  // U+00A0 is the no-break space, which code page 437 has at 255; it shows nothing, just like a
  // space.
  return code_point == U' ' || code_point == 0xA0;
}

// The cell the highest layer shows at each place.
Frame composeLayers(const XpImage &image) {
  // Needs at least one layer, and all layers of equal size, since one index is used for every
  // layer and for the frame. xpToSprite checks both before calling.
  const XpLayer &bottom = image.layers.front();
  // Each place starts out transparent and stays so if no layer draws there.
  Frame frame(bottom.cells.size(), FrameCell{U' ', kx::WHITE, true});
  // Layers are applied from first to last, so a later one overwrites what is below it. If layers 1
  // and 3 draw a place and layer 2 is transparent there, the cell of layer 3 remains.
  for (const XpLayer &layer : image.layers)
    for (std::size_t i = 0; i < layer.cells.size(); i++)
      if (!layer.cells[i].transparent)
        frame[i] = {layer.cells[i].code_point, layer.cells[i].color, false};
  return frame;
}

Frame layerFrame(const XpLayer &layer) {
  Frame frame;
  frame.reserve(layer.cells.size());
  // Transparent cells keep their own glyph for now; xpToSprite puts the transparency character in
  // its place later.
  for (const XpCell &cell : layer.cells)
    frame.push_back({cell.code_point, cell.color, cell.transparent});
  return frame;
}

// The most common colour of the drawn cells that show a glyph; a warning when there are
// several.
kx::Color spriteColor(const std::vector<Frame> &frames, std::vector<std::string> &warnings) {
  std::map<int, std::size_t> counts;
  for (const Frame &frame : frames)
    for (const FrameCell &cell : frame)
      if (!cell.transparent && !isBlank(cell.code_point)) counts[cell.color]++;
  // Nothing visible is drawn, so there is no colour to choose, and max_element below would have no
  // element to point to.
  if (counts.empty()) return kx::WHITE;
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto &a, const auto &b) { return a.second < b.second; });
  const auto color = static_cast<kx::Color>(most->first);
  if (counts.size() > 1)
    warnings.push_back("the cells use " + std::to_string(counts.size()) +
                       " colours; a sprite has one, the most common: " + colorName(color));
  return color;
}

// The character for transparent cells: 0 when there are none, the blank when no drawn
// cell is blank, else a printable ASCII character no drawn cell shows (-1: none left).
int transparencyFor(const std::vector<Frame> &frames) {
  // The result is an int so that -1 stays distinct from a character. All frames are examined
  // together because the sprite has a single transparency character.
  bool any_transparent = false;
  std::set<char32_t> used;
  for (const Frame &frame : frames)
    for (const FrameCell &cell : frame) {
      if (cell.transparent)
        any_transparent = true;
      else
        used.insert(cell.code_point);
    }
  if (!any_transparent) return 0;
  // The order is the preference: the space, then a few symbols, then the whole printable range,
  // where repeats do no harm. If drawn cells use the space and "~", the result is "`".
  std::string candidates = " ~`^$@#%&*+=";
  for (char c = '!'; c <= '~'; c++) candidates.push_back(c);
  for (char c : candidates)
    if (used.count(static_cast<char32_t>(c)) == 0) return c;
  return -1;
}

}  // namespace

bool xpToSprite(const XpImage &image, XpFrames frames, XpSprite *p_sprite, std::string *p_error) {
  const auto fail = [p_error](const std::string &message) {
    if (p_error) *p_error = message;
    return false;
  };
  if (image.layers.empty()) return fail("the image has no layers");
  const XpLayer &first = image.layers.front();
  for (std::size_t i = 1; i < image.layers.size(); i++) {
    const XpLayer &layer = image.layers[i];
    // One size is written for the whole sprite, and composing matches cells by index, so layers of
    // different sizes cannot be combined.
    if (layer.width != first.width || layer.height != first.height)
      return fail("layer " + std::to_string(i + 1) + " is " + std::to_string(layer.width) + " x " +
                  std::to_string(layer.height) + " but layer 1 is " + std::to_string(first.width) +
                  " x " + std::to_string(first.height) +
                  ": every layer must have the size of the first");
  }
  std::vector<Frame> cells;
  // Composing gives a single frame from all layers; otherwise each layer becomes a frame of its
  // own, in file order.
  if (frames == XpFrames::COMPOSED)
    cells.push_back(composeLayers(image));
  else
    for (const XpLayer &layer : image.layers) cells.push_back(layerFrame(layer));
  XpSprite sprite;
  sprite.width = first.width;
  sprite.height = first.height;
  sprite.color = spriteColor(cells, sprite.warnings);
  const int transparency = transparencyFor(cells);
  // Has to come before the cast to char below, which would turn -1 into an ordinary character
  // value.
  if (transparency < 0)
    return fail(
        "every printable ASCII character is drawn: none is left for the transparent "
        "cells");
  sprite.transparency = static_cast<char>(transparency);
  for (const Frame &frame : cells) {
    std::u32string text;
    text.reserve(frame.size());
    // A transparency of 0 means that no cell is transparent, so a zero character is not written
    // into the text here.
    for (const FrameCell &cell : frame)
      text.push_back(cell.transparent ? static_cast<char32_t>(transparency) : cell.code_point);
    sprite.frames.push_back(std::move(text));
  }
  // The loader ends the body at the first line that reads "</BODY>".
  const std::u32string body_end = U"</BODY>";
  // Only a row exactly seven characters wide can equal "</BODY>", so other widths skip the
  // comparison. It runs on the finished text, after transparent cells have received their
  // character.
  for (std::size_t f = 0; f < sprite.frames.size(); f++)
    for (int r = 0; r < sprite.height && sprite.width == 7; r++)
      if (sprite.frames[f].compare(static_cast<std::size_t>(r) * 7, 7, body_end) == 0)
        return fail("row " + std::to_string(r + 1) + " of frame " + std::to_string(f + 1) +
                    " reads \"</BODY>\", which ends the body of a sprite file");
  // Reached only when all checks have passed; on a failure the caller's sprite is left untouched.
  if (p_sprite) *p_sprite = std::move(sprite);
  return true;
}

std::string robustSpriteText(const XpSprite &sprite, int slowdown) {
  std::ostringstream out;
  out << "<HEADER>\n"
      << "frames " << sprite.frames.size() << '\n'
      << "width " << sprite.width << '\n'
      << "height " << sprite.height << '\n'
      << "color " << colorName(sprite.color) << '\n'
      << "slowdown " << slowdown << '\n';
  // Follows the same convention as toRobustText: a space is quoted, and the line is absent when
  // the value is 0.
  if (sprite.transparency == ' ')
    out << "transparency \" \"\n";
  else if (sprite.transparency != 0)
    out << "transparency " << sprite.transparency << '\n';
  out << "</HEADER>\n<BODY>\n";
  const auto width = static_cast<std::size_t>(sprite.width);
  for (const std::u32string &frame : sprite.frames) {
    // Writes whole rows only: 6 cells with width 3 give rows at 0 and 3, and at 6 the test 9 <= 6
    // ends the loop. A width of 0 would not advance, so it is excluded.
    for (std::size_t at = 0; at + width <= frame.size() && width > 0; at += width)
      out << kx::encodeUtf8(std::u32string_view(frame).substr(at, width)) << '\n';
    out << "end\n";
  }
  out << "</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
  return out.str();
}

}  // namespace kxkit
