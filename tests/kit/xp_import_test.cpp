// REXPaint images made here with zlib's gz functions, read and turned into sprites:
//   Reading       cells stored column after column land in their rows; glyphs through
//                 code page 437; several gzip members; data after the last layer and
//                 glyphs above 255 give warnings
//   Broken files  a table of files that are no gzip, cut, damaged, too big, or hold
//                 impossible counts and sizes, each refused with its message
//   Sprites       the exact robust text of an image; layers composed or one frame
//                 each; the colour and the transparency character chosen; the images a
//                 sprite cannot hold; an ASCII image loads with the engine's own loader
//   The tool      kx-sprite convert --from xp; box art in code page 437 becomes the
//                 UTF-8 sprite file written by hand

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SpriteText.h"
#include "XpImport.h"
#include "support/shell.h"

namespace {

namespace fs = std::filesystem;

// One cell in the form the tests build it. The glyph is 32 bits wide so that a test can hold
// values above 255, and the fields stand in the order xpData writes them, which makes 4 + 3 + 3 =
// 10 bytes a cell.
struct TestCell {
  std::uint32_t glyph;
  std::uint8_t fg[3];
  std::uint8_t bg[3];
};

// A green glyph on black, or a transparent cell.
TestCell green(std::uint32_t glyph) {
  // The 0 and 200 are nearest to the named green. The black background keeps the cell drawn, even
  // when the glyph is 0 or a blank.
  return {glyph, {0, 200, 0}, {0, 0, 0}};
}
// The magenta background, 255,0,255, is what marks a cell as transparent. The glyph and the
// foreground play no part in it, as green(0) with its black background counts as drawn.
TestCell clear() {
  return {0, {0, 0, 0}, {255, 0, 255}};
}

// A layer given row after row, as it is seen.
struct TestLayer {
  std::int32_t width;
  std::int32_t height;
  // Must hold width * height cells, since xpData indexes it without a check. The cell at column x,
  // row y is rows[y * width + x].
  std::vector<TestCell> rows;
};

// Appends four bytes, lowest first, whatever the byte order of the machine: 0x100 becomes 00 01 00
// 00. Negative numbers are cast to unsigned by the callers, so -1 becomes four FF bytes.
void putInt(std::string &out, std::uint32_t value) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The decompressed bytes of an image: version, layer count, then each layer's size and
// its cells column after column.
std::string xpData(const std::vector<TestLayer> &layers, std::int32_t version = -1) {
  std::string out;
  putInt(out, static_cast<std::uint32_t>(version));
  putInt(out, static_cast<std::uint32_t>(layers.size()));
  for (const TestLayer &layer : layers) {
    putInt(out, static_cast<std::uint32_t>(layer.width));
    putInt(out, static_cast<std::uint32_t>(layer.height));
    // The column loop must stay outside, because the format stores columns while TestLayer holds
    // rows. For 3 x 2 cells the entries of rows are written in the order 0, 3, 1, 4, 2, 5.
    for (int x = 0; x < layer.width; x++)
      for (int y = 0; y < layer.height; y++) {
        const TestCell &cell = layer.rows[static_cast<std::size_t>(y * layer.width + x)];
        putInt(out, cell.glyph);
        for (std::uint8_t c : cell.fg) out.push_back(static_cast<char>(c));
        for (std::uint8_t c : cell.bg) out.push_back(static_cast<char>(c));
      }
  }
  return out;
}

// Binary mode keeps each byte as it is on disk. A file that cannot be opened reads as an empty
// string, so the caller's comparison is what notices it.
std::string readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string &path, const std::string &bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file can be read at once afterwards. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a temporary directory of its own, so tests running at the same time do not meet
// in one file. The helpers chain: read() encodes layers with xpData, compresses them with writeXp
// and reads the file back, and spriteText() converts what read() returns.
class XpImport : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char name[] = "/tmp/kx-xp-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string &name) const { return dir_ + "/" + name; }

  // Compresses the data into a .xp file with zlib's gz functions; returns its path.
  std::string writeXp(const std::string &name, const std::string &data) const {
    const std::string file = path(name);
    gzFile_s *gz = gzopen(file.c_str(), "wb");
    EXPECT_NE(gz, nullptr);
    // A method that returns a value cannot use ASSERT_NE, and EXPECT_NE goes on after a failure,
    // so this return keeps a null handle away from gzwrite and gzclose.
    if (!gz) return file;
    // gzwrite returns 0 for an error, which a write of no bytes could not be told from. Without
    // any write, gzclose still leaves a valid gzip file with nothing inside, which the "nothing
    // inside" case needs.
    if (!data.empty()) {
      EXPECT_EQ(gzwrite(gz, data.data(), static_cast<unsigned>(data.size())),
                static_cast<int>(data.size()));
    }
    // Closing writes what is still buffered and the gzip trailer, so the file is complete only
    // after this call and a late write error shows only here.
    EXPECT_EQ(gzclose(gz), Z_OK);
    return file;
  }

  // Each call overwrites scratch.xp, but the compressed bytes are returned as a string, so results
  // of several calls can be joined or damaged at will.
  std::string gzBytes(const std::string &data) const {
    return readBytes(writeXp("scratch.xp", data));
  }

  kxkit::XpImage read(const std::vector<TestLayer> &layers) const {
    kxkit::XpImage image;
    std::string error;
    // A failed read is reported but does not stop the test, and the image is returned all the
    // same. Tests that index its layers therefore check the sizes first.
    EXPECT_TRUE(kxkit::readXpFile(writeXp("image.xp", xpData(layers)), &image, &error)) << error;
    return image;
  }

  std::string spriteText(const std::vector<TestLayer> &layers,
                         kxkit::XpFrames frames = kxkit::XpFrames::COMPOSED) const {
    kxkit::XpSprite sprite;
    std::string error;
    EXPECT_TRUE(kxkit::xpToSprite(read(layers), frames, &sprite, &error)) << error;
    return kxkit::robustSpriteText(sprite);
  }

  std::string dir_;
};

// ---- Reading ----

TEST_F(XpImport, CellsLandInTheirRowsWithCp437Glyphs) {
  // Three wide, two high: a transposed reader would mix the rows.
  const kxkit::XpImage image = read({{3,
                                      2,
                                      {green(0xC9),
                                       green(0xCD),
                                       {0xBB, {255, 0, 0}, {1, 2, 3}},
                                       green(0x01),
                                       clear(),
                                       green('A')}}});
  EXPECT_EQ(image.version, -1);
  // This and the two size checks below are assertions because the lines after them index into the
  // layer, which must not happen when the size is wrong.
  ASSERT_EQ(image.layers.size(), 1u);
  const kxkit::XpLayer &layer = image.layers[0];
  ASSERT_EQ(layer.width, 3);
  ASSERT_EQ(layer.height, 2);
  EXPECT_EQ(layer.at(0, 0).code_point, U'\u2554');
  EXPECT_EQ(layer.at(1, 0).code_point, U'\u2550');
  EXPECT_EQ(layer.at(2, 0).code_point, U'\u2557');
  EXPECT_EQ(layer.at(0, 1).code_point, U'\u263A');
  EXPECT_EQ(layer.at(2, 1).code_point, U'A');
  EXPECT_EQ(layer.at(1, 1).code_point, U' ');  // glyph 0 is a blank
  // The image keeps the raw glyph number beside the translated character: 0xBB here, U+2557 above.
  EXPECT_EQ(layer.at(2, 0).glyph, 0xBBu);
  EXPECT_EQ(layer.at(2, 0).color, kx::RED);
  // The background was given as 1, 2, 3, so a 3 in the last place shows that the bytes were
  // neither shifted nor taken from the foreground.
  EXPECT_EQ(layer.at(2, 0).bg[2], 3);
  EXPECT_EQ(layer.at(0, 0).color, kx::GREEN);
  // Position (1, 1) holds the one clear() cell. The smiley to its left has a black background and
  // so counts as drawn.
  EXPECT_TRUE(layer.at(1, 1).transparent);
  EXPECT_FALSE(layer.at(0, 1).transparent);
  EXPECT_TRUE(image.warnings.empty());
}

TEST_F(XpImport, GzipMembersFollowingEachOtherAreOneStream) {
  const std::string data = xpData({{2, 1, {green('o'), green('k')}}});
  // The cut at 13 falls inside a number: 8 bytes of version and layer count, 4 of width, then the
  // first byte of the height. A reader that parsed each member by itself would fail here.
  const std::string bytes = gzBytes(data.substr(0, 13)) + gzBytes(data.substr(13));
  kxkit::XpImage image;
  std::string error;
  ASSERT_TRUE(kxkit::readXp(bytes, &image, &error)) << error;
  EXPECT_EQ(image.layers[0].at(1, 0).code_point, U'k');
  // Bytes after the last member that are no gzip member are not read.
  ASSERT_TRUE(kxkit::readXp(bytes + "trailing junk", &image, &error)) << error;
}

TEST_F(XpImport, WarningsForWhatIsReadPast) {
  kxkit::XpImage image;
  std::string error;
  // The tail is compressed along with the image, unlike the junk after the last member in the test
  // before. 0xFFFFFFFF would be -1 if the glyph were read as signed, and would then slip below the
  // limit of 255.
  const std::string data = xpData({{2, 1, {green(0x100), green(0xFFFFFFFF)}}}) + "tail";
  ASSERT_TRUE(kxkit::readXp(gzBytes(data), &image, &error)) << error;
  EXPECT_EQ(image.layers[0].at(0, 0).code_point, U'\uFFFD');
  // The order is fixed too: the bytes left over come first, then one warning that counts both odd
  // glyphs together.
  ASSERT_EQ(image.warnings.size(), 2u);
  EXPECT_EQ(image.warnings[0], "4 bytes after the last layer are ignored");
  EXPECT_NE(image.warnings[1].find("2 cells have a glyph above 255"), std::string::npos)
      << image.warnings[1];
}

TEST(XpColor, NearestNamedColour) {
  // The two greys at the end pin the border. 128 is 127 away from white's 255 and 128 away from
  // black's 0 in each channel, so it is white; for 127 the distances swap and it is black.
  const struct {
    std::uint8_t r, g, b;
    kx::Color color;
  } cases[] = {
      {0, 0, 0, kx::BLACK},        {30, 20, 40, kx::BLACK},    {200, 30, 30, kx::RED},
      {20, 180, 40, kx::GREEN},    {250, 240, 10, kx::YELLOW}, {10, 10, 200, kx::BLUE},
      {230, 10, 220, kx::MAGENTA}, {0, 200, 210, kx::CYAN},    {255, 255, 255, kx::WHITE},
      {200, 200, 200, kx::WHITE},  {128, 128, 128, kx::WHITE}, {127, 127, 127, kx::BLACK},
  };
  for (const auto &c : cases) {
    // The casts make the channels print as numbers; a std::uint8_t would be streamed as a
    // character.
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    EXPECT_EQ(kxkit::nearestColor(c.r, c.g, c.b), c.color);
  }
}

// ---- Broken files ----

struct BrokenCase {
  const char *name;
  std::string file_bytes;  // as they are on disk
  std::string message;     // a part of the error
};

TEST_F(XpImport, BrokenFilesAreRefusedWithAMessage) {
  const std::string good =
      gzBytes(xpData({{2, 2, {green('a'), green('b'), green('c'), green('d')}}}));
  std::string bad_check = good;
  // A gzip member ends with 4 bytes of check sum and 4 of length, so the sixth byte from the end
  // belongs to the check sum. The exclusive or with a value other than zero is certain to change
  // it.
  bad_check[bad_check.size() - 6] = static_cast<char>(bad_check[bad_check.size() - 6] ^ 0x55);
  std::string header_only;
  putInt(header_only, static_cast<std::uint32_t>(-1));
  // Writes any layer count in front of any bytes. xpData cannot do this, as it takes the count
  // from the layers it is given.
  const auto withLayers = [](std::int32_t count, const std::string &rest) {
    std::string out;
    putInt(out, static_cast<std::uint32_t>(-1));
    putInt(out, static_cast<std::uint32_t>(count));
    return out + rest;
  };
  // One layer with a size and no cells behind it, so that the size checks are reached before any
  // cell is read.
  const auto sized = [&](std::int32_t w, std::int32_t h) {
    std::string size;
    putInt(size, static_cast<std::uint32_t>(w));
    putInt(size, static_cast<std::uint32_t>(h));
    return withLayers(1, size);
  };
  // The same image as in good but not compressed, so that a cut hits the data and not the gzip
  // stream: 16 bytes of header and 40 of cells. Dropping the last 10 removes one cell and leaves
  // the 30 the message names.
  const std::string two_by_two = xpData({{2, 2, {green('a'), green('b'), green('c'), green('d')}}});
  // The numbers in the messages follow from the format: 4096 x 4096 cells of 10 bytes are
  // 167772160 bytes. The bomb is one byte longer than the limit of 16 x 1048576 = 16777216. The
  // lowest height is written as -2147483647 - 1 because 2147483648 does not fit an int.
  const std::vector<BrokenCase> cases = {
      {"empty file", "", "not gzip-compressed data"},
      {"plain text", "<HEADER>\nframes 1\n", "not gzip-compressed data"},
      {"gzip signature alone", "\x1F\x8B", "ends early"},
      {"cut in the middle", good.substr(0, good.size() / 2), "ends early"},
      {"cut before the check sum", good.substr(0, good.size() - 5), "ends early"},
      {"wrong check sum", bad_check, "damaged: incorrect data check"},
      {"nothing inside", gzBytes(""), "ends before the version and the layer count (0 bytes"},
      {"version alone", gzBytes(header_only), "(4 bytes, 8 needed)"},
      {"version 0", gzBytes(xpData({}, 0)), "version 0 is no REXPaint version"},
      {"positive version", gzBytes(xpData({{1, 1, {green('x')}}}, 3)), "version 3"},
      {"zero layers", gzBytes(withLayers(0, "")), "the image has 0 layers: it must have 1 to 64"},
      {"negative layers", gzBytes(withLayers(-3, "")), "the image has -3 layers"},
      {"65 layers", gzBytes(withLayers(65, "")), "the image has 65 layers"},
      {"huge layer count", gzBytes(withLayers(2147483647, "")), "has 2147483647 layers"},
      {"no layer size", gzBytes(withLayers(1, "")), "ends before the size of layer 1"},
      {"negative width", gzBytes(sized(-2, 3)), "layer 1 has width -2: it must be 1 to 4096"},
      {"zero height", gzBytes(sized(3, 0)), "layer 1 has height 0"},
      {"width too large", gzBytes(sized(4097, 1)), "layer 1 has width 4097"},
      {"height most negative", gzBytes(sized(1, -2147483647 - 1)), "height -2147483648"},
      {"largest layer without cells", gzBytes(sized(4096, 4096)),
       "layer 1 needs 167772160 bytes for its 4096 x 4096 cells, the data has 0 left"},
      {"cells cut", gzBytes(two_by_two.substr(0, two_by_two.size() - 10)),
       "layer 1 needs 40 bytes for its 2 x 2 cells, the data has 30 left"},
      {"second layer missing", gzBytes(withLayers(2, two_by_two.substr(8))),
       "ends before the size of layer 2"},
      {"decompression bomb", gzBytes(std::string((16u << 20) + 1, '\0')),
       "the data decompresses to more than 16777216 bytes"},
  };
  for (const BrokenCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path("broken.xp");
    // The bytes go to disk as they are, since writeXp would wrap them in a valid gzip file.
    writeBytes(file, c.file_bytes);
    kxkit::XpImage image;
    // A mark no case would produce, to show that a refused file leaves the caller's image alone.
    image.version = 99;
    std::string error;
    EXPECT_FALSE(kxkit::readXpFile(file, &image, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(image.version, 99);  // untouched
  }
}

TEST_F(XpImport, LimitsAndMissingFiles) {
  std::string error;
  // The image pointer is null throughout this test, down to the read that succeeds at its end: the
  // reader then only says whether the file is good.
  EXPECT_FALSE(kxkit::readXpFile(path("none.xp"), nullptr, &error));
  EXPECT_EQ(error, "cannot open the file");
  EXPECT_FALSE(kxkit::readXpFile(dir_, nullptr, &error));  // a directory
  EXPECT_FALSE(error.empty());

  // Limits low enough for small inputs to pass them one at a time. The 100 bytes apply to the file
  // and, separately, to the decompressed data.
  kxkit::XpLimits small;
  small.max_bytes = 100;
  small.max_layers = 2;
  small.max_side = 3;
  const std::string big = writeXp("big.xp", std::string(1000, 'x'));
  // A thousand equal characters compress to far less than 100 bytes, so 200 plain bytes are
  // appended to make the file itself too long. readXpFile refuses it by its size, while readXp,
  // given the bytes directly, refuses it by what they decompress to.
  writeBytes(big, readBytes(big) + std::string(200, 'y'));
  EXPECT_FALSE(kxkit::readXpFile(big, nullptr, &error, small));
  EXPECT_EQ(error, "the file has more than 100 bytes");
  EXPECT_FALSE(kxkit::readXp(readBytes(big), nullptr, &error, small));
  EXPECT_NE(error.find("more than the 100 read"), std::string::npos) << error;
  const TestLayer wide{4, 1, {green('a'), green('b'), green('c'), green('d')}};
  EXPECT_FALSE(kxkit::readXpFile(writeXp("wide.xp", xpData({wide})), nullptr, &error, small));
  EXPECT_EQ(error, "layer 1 has width 4: it must be 1 to 3");
  EXPECT_FALSE(kxkit::readXp(gzBytes(std::string(101, '\0')), nullptr, &error, small));
  EXPECT_EQ(error, "the data decompresses to more than 100 bytes");
  // Three such layers take 8 + 3 x 18 = 62 bytes, which is below 100, so only the layer count can
  // be the reason for the refusal. Two layers are exactly at the limit and pass.
  const TestLayer one{1, 1, {green('x')}};
  EXPECT_FALSE(kxkit::readXp(gzBytes(xpData({one, one, one})), nullptr, &error, small));
  EXPECT_EQ(error, "the image has 3 layers: it must have 1 to 2");
  EXPECT_TRUE(kxkit::readXp(gzBytes(xpData({one, one})), nullptr, &error, small)) << error;
}

// ---- Sprites ----

TEST_F(XpImport, ImageBecomesRobustSpriteText) {
  const std::string text = spriteText({{3,
                                        2,
                                        {green(0xC9), green(0xCD), green(0xBB),  //
                                         green(0x01), clear(), green(0xDB)}}});
  EXPECT_EQ(text,
            "<HEADER>\n"
            "frames 1\n"
            "width 3\n"
            "height 2\n"
            "color green\n"
            "slowdown 0\n"
            "transparency \" \"\n"
            "</HEADER>\n"
            "<BODY>\n"
            "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n"  // ╔═╗
            "\xE2\x98\xBA \xE2\x96\x88\n"             // ☺ █
            "end\n"
            "</BODY>\n"
            "<FOOTER>\n"
            "version 1\n"
            "</FOOTER>\n");
}

TEST_F(XpImport, LayersComposedOrOneFrameEach) {
  const TestLayer bottom{3, 1, {green('a'), green('b'), clear()}};
  const TestLayer top{3, 1, {clear(), green('B'), clear()}};
  kxkit::XpSprite sprite;
  std::string error;
  const kxkit::XpImage image = read({bottom, top});
  ASSERT_TRUE(kxkit::xpToSprite(image, kxkit::XpFrames::COMPOSED, &sprite, &error)) << error;
  ASSERT_EQ(sprite.frames.size(), 1u);
  // Column by column: the top is clear, so the a below shows; B covers b; both are clear in the
  // last, which becomes the transparency character.
  EXPECT_EQ(sprite.frames[0], U"aB ");
  EXPECT_EQ(sprite.transparency, ' ');
  // The same sprite object is filled again, so a conversion has to replace the frames of the one
  // before rather than add to them.
  ASSERT_TRUE(kxkit::xpToSprite(image, kxkit::XpFrames::PER_LAYER, &sprite, &error)) << error;
  ASSERT_EQ(sprite.frames.size(), 2u);
  EXPECT_EQ(sprite.frames[0], U"ab ");
  EXPECT_EQ(sprite.frames[1], U" B ");
  EXPECT_NE(kxkit::robustSpriteText(sprite, 4).find("frames 2\nwidth 3\nheight 1\ncolor green\n"
                                                    "slowdown 4\n"),
            std::string::npos);
}

TEST_F(XpImport, TransparencyCharacterIsOneNoDrawnCellShows) {
  // 95 printable ASCII characters from blank to tilde, the shade 0xB0 and one transparent cell
  // make the 97 columns. The shade is drawn but is not ASCII, so it takes no candidate away.
  TestLayer all_ascii{97, 1, {}};
  for (std::uint32_t g = ' '; g <= '~'; g++) all_ascii.rows.push_back(green(g));
  all_ascii.rows.push_back(green(0xB0));
  all_ascii.rows.push_back(clear());
  const struct {
    const char *name;
    TestLayer layer;
    // 0 means the sprite needs no such character. The cases fix the order of choice: a blank if
    // none is drawn, then the tilde, then the backquote.
    int transparency;  // -1: no character is left
  } cases[] = {
      {"nothing transparent", {2, 1, {green('a'), green(' ')}}, 0},
      {"no blank drawn", {2, 1, {green('a'), clear()}}, ' '},
      {"a drawn blank", {3, 1, {green('a'), green(' '), clear()}}, '~'},
      {"glyph 0 drawn is a blank", {3, 1, {green(0), green('a'), clear()}}, '~'},
      {"blank and tilde drawn", {4, 1, {green('~'), green(' '), clear(), green('x')}}, '`'},
      {"every printable character drawn", all_ascii, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    kxkit::XpSprite sprite;
    std::string error;
    const bool made =
        kxkit::xpToSprite(read({c.layer}), kxkit::XpFrames::COMPOSED, &sprite, &error);
    if (c.transparency < 0) {
      EXPECT_FALSE(made);
      EXPECT_EQ(error,
                "every printable ASCII character is drawn: none is left for the "
                "transparent cells");
      continue;
    }
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(sprite.transparency, static_cast<char>(c.transparency));
    const std::string text = kxkit::robustSpriteText(sprite);
    // The header line is there exactly when a character was chosen; a sprite without transparent
    // cells has none.
    EXPECT_EQ(text.find("transparency") != std::string::npos, c.transparency != 0) << text;
  }
}

TEST_F(XpImport, SpriteTakesTheMostCommonColourOfDrawnGlyphs) {
  const TestCell red_a{'a', {220, 0, 0}, {0, 0, 0}};
  const TestCell blue_blank{' ', {0, 0, 255}, {0, 0, 0}};
  kxkit::XpSprite sprite;
  std::string error;
  // Blanks show no colour, so three blue blanks do not outweigh the red glyph.
  ASSERT_TRUE(
      kxkit::xpToSprite(read({{5, 1, {red_a, blue_blank, blue_blank, blue_blank, green('g')}}}),
                        kxkit::XpFrames::COMPOSED, &sprite, &error));
  EXPECT_EQ(sprite.color, kx::RED);  // a tie goes to the first colour of the list
  // Red and green are the 2 colours counted. The blue of the blanks is left out of this number as
  // well.
  ASSERT_EQ(sprite.warnings.size(), 1u);
  EXPECT_EQ(sprite.warnings[0], "the cells use 2 colours; a sprite has one, the most common: red");
  ASSERT_TRUE(kxkit::xpToSprite(read({{3, 1, {green('a'), red_a, green('b')}}}),
                                kxkit::XpFrames::COMPOSED, &sprite, &error));
  EXPECT_EQ(sprite.color, kx::GREEN);
  ASSERT_TRUE(kxkit::xpToSprite(read({{2, 1, {blue_blank, clear()}}}), kxkit::XpFrames::COMPOSED,
                                &sprite, &error));
  // Without a drawn glyph no colour can be counted, and white is the default. The empty warnings
  // below also show that those of the conversion before are gone.
  EXPECT_EQ(sprite.color, kx::WHITE);
  EXPECT_TRUE(sprite.warnings.empty());
}

TEST_F(XpImport, ImagesASpriteCannotHold) {
  kxkit::XpSprite sprite;
  std::string error;
  EXPECT_FALSE(kxkit::xpToSprite(kxkit::XpImage(), kxkit::XpFrames::COMPOSED, &sprite, &error));
  EXPECT_EQ(error, "the image has no layers");
  // Both layers have two cells, so comparing only the number of cells would miss the difference.
  // The reader accepts such an image; the refusal comes from the converter.
  const kxkit::XpImage sizes = read({{2, 1, {green('a'), green('b')}}, {1, 2, {clear(), clear()}}});
  EXPECT_FALSE(kxkit::xpToSprite(sizes, kxkit::XpFrames::PER_LAYER, &sprite, &error));
  EXPECT_EQ(error,
            "layer 2 is 1 x 2 but layer 1 is 2 x 1: every layer must have the size of "
            "the first");
  // Seven columns, because "</BODY>" has seven characters and so fills the second row exactly.
  TestLayer body_end{7, 2, {}};
  for (char c : std::string("abcdefg</BODY>"))
    body_end.rows.push_back(green(static_cast<std::uint8_t>(c)));
  EXPECT_FALSE(kxkit::xpToSprite(read({body_end}), kxkit::XpFrames::COMPOSED, &sprite, &error));
  EXPECT_EQ(error, "row 2 of frame 1 reads \"</BODY>\", which ends the body of a sprite file");
}

TEST_F(XpImport, AsciiImageLoadsWithTheEnginesLoader) {
  const TestLayer bottom{3, 2, {green('/'), green('^'), green('\\'), clear(), green('o'), clear()}};
  const TestLayer top{3, 2, {clear(), clear(), clear(), green('<'), clear(), green('>')}};
  kxkit::XpSprite sprite;
  std::string error;
  ASSERT_TRUE(kxkit::xpToSprite(read({bottom, top}), kxkit::XpFrames::PER_LAYER, &sprite, &error));
  const std::string file = path("hero-spr.txt");
  writeBytes(file, kxkit::robustSpriteText(sprite, 2));
  // The loader is started before the file is loaded and stopped before the result is asserted, so
  // a failed load does not leave it running for the next test.
  ASSERT_EQ(kxkit::startLoader(), 0);
  kxkit::SpriteData data;
  std::vector<kxkit::LoaderMessage> messages;
  const bool loaded = kxkit::loadSpriteFile(file, &data, &messages);
  kxkit::stopLoader();
  ASSERT_TRUE(loaded) << (messages.empty() ? "" : messages.front().text);
  EXPECT_EQ(data.frames, 2);
  EXPECT_EQ(data.width, 3);
  EXPECT_EQ(data.height, 2);
  EXPECT_EQ(data.slowdown, 2);
  EXPECT_EQ(data.color, kx::GREEN);
  EXPECT_EQ(data.transparency, ' ');
  ASSERT_EQ(data.frame_text.size(), 2u);
  // The loader joins the rows without line breaks: three characters of row 1, then three of row 2,
  // with blanks for the transparent cells.
  EXPECT_EQ(data.frame_text[0], "/^\\ o ");
  EXPECT_EQ(data.frame_text[1], "   < >");
}

}  // namespace

// ---- The real tool ----

// `kx-sprite convert --from xp` writes what the reader and converter make of the file, to
// a file or the standard output; a broken file fails with its name and the reason.
TEST_F(XpImport, KxSpriteConvertsFromXp) {
  const std::string tool = std::string(KX_BINARY_DIR) + "/kit/kx-sprite";
  const TestLayer bottom{3, 1, {green('a'), green('b'), clear()}};
  const TestLayer top{3, 1, {clear(), green(0xDB), clear()}};
  const std::string xp = writeXp("art.xp", xpData({bottom, top}));
  const std::string out = path("art.txt");
  // Starts as neither success nor an expected failure, so a status that was not set cannot pass
  // for either.
  int status = -1;
  kxtest::run("'" + tool + "' convert --from xp '" + xp + "' -o '" + out + "' 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(readBytes(out).find("frames 1\nwidth 3\nheight 1\n"), std::string::npos);
  EXPECT_NE(readBytes(out).find("<BODY>\na\xE2\x96\x88 \nend\n"), std::string::npos);

  // Without -o the sprite goes to the standard output. The error output is not merged in here, so
  // the string holds the sprite text alone.
  const std::string layers =
      kxtest::run("'" + tool + "' convert --from xp --layers '" + xp + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(layers.find("frames 2\n"), std::string::npos) << layers;

  // writeXp compresses the text, so the file is valid gzip and is refused for its content.
  const std::string broken = writeXp("broken.xp", "not an image");
  const std::string said =
      kxtest::run("'" + tool + "' convert --from xp '" + broken + "' 2>&1", &status);
  EXPECT_EQ(status, 1);
  // rfind with start position 0 can only match at the beginning, so this checks that the message
  // starts with the file's name.
  EXPECT_EQ(said.rfind(broken + ": ", 0), 0u) << said;
  // The file is the good one from above, so the status 2 can only come from the format name; a
  // broken file gives 1.
  kxtest::run("'" + tool + "' convert --from png '" + xp + "' 2>/dev/null", &status);
  EXPECT_EQ(status, 2) << "an unknown source format is a usage error";
}

// Box drawing and shades drawn in code page 437 come out as the same sprite, byte for
// byte, as the one written by hand in UTF-8, and the engine's loader reads it.
TEST_F(XpImport, CodePage437BoxArtBecomesTheUtf8SpriteFile) {
  const std::string tool = std::string(KX_BINARY_DIR) + "/kit/kx-sprite";
  const std::uint8_t glyphs[5][4] = {{0xC9, 0xCD, 0xCD, 0xBB},   // ╔══╗
                                     {0xBA, 0xB1, 0xB0, 0xBA},   // ║▒░║
                                     {0xBA, 0xB2, 0xDB, 0xBA},   // ║▓█║
                                     {0xC8, 0xCD, 0xCD, 0xBC},   // ╚══╝
                                     {0xC4, 0xB3, 0xC5, 0xC4}};  // ─│┼─
  TestLayer art{4, 5, {}};
  // Rows are appended from the top down, as TestLayer wants them. The foreground is nearest to
  // cyan, and the dark blue background is not the transparent magenta, so each cell is drawn.
  for (const auto &row : glyphs)
    for (std::uint8_t glyph : row) art.rows.push_back({glyph, {10, 230, 220}, {0, 0, 40}});
  const std::string out = path("box.txt");
  int status = -1;
  const std::string said =
      kxtest::run("'" + tool + "' convert --from xp '" + writeXp("box.xp", xpData({art})) +
                      "' -o '" + out + "' 2>&1",
                  &status);
  EXPECT_EQ(status, 0) << said;
  // The whole file is compared, so a change to the header or footer that robustSpriteText writes
  // needs the same change in this data file.
  EXPECT_EQ(readBytes(out),
            readBytes(std::string(KX_TEST_DATA_DIR) + "/sprites/box-art-robust.txt"));

  ASSERT_EQ(kxkit::startLoader(), 0);
  kxkit::SpriteData data;
  std::vector<kxkit::LoaderMessage> messages;
  const bool loaded = kxkit::loadSpriteFile(out, &data, &messages);
  kxkit::stopLoader();
  ASSERT_TRUE(loaded) << (messages.empty() ? "" : messages.front().text);
  // The width counts characters, not bytes: each of these glyphs takes 3 bytes in UTF-8, so a row
  // of 4 is 12 bytes long and the frame of 20 is 60.
  EXPECT_EQ(data.width, 4);
  ASSERT_EQ(data.frame_text.size(), 1u);
  EXPECT_EQ(data.frame_text[0], "╔══╗║▒░║║▓█║╚══╝─│┼─");
}
