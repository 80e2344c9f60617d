// Sprite files of both formats, good and broken, read by the resource manager in a
// started headless engine. Every row names a fixture file under tests/data/sprites/,
// the log level to run at, and the exact log lines the load must write, in order.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/LogManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Ends the expected lines of a failed load once the file could be opened. The no-such-file row
// ends differently, with a lower-case 'not loaded', so it spells its own line instead of using
// this one.
const std::string NOT_LOADED = "RM::loadSprite(): Sprite 'kx' NOT loaded.";
// Comes first in the rows that use it, ahead of what the loader itself says about the early end.
// The simple-empty-color row expects the loader's end-of-file message without this line, so the
// two are not interchangeable.
const std::string END_OF_FILE = "getLine(): Error! Unexpected end of file.";
// Sits between the message naming the bad body line and NOT_LOADED: a frame that cannot be read
// gives a detailed line, then this one, then the failure of the whole load.
const std::string NO_FRAME_DATA = "RM::loadRobustSprite(): Error! No frame data to add.";

// What a good file must load as.
struct Shape {
  // Width and height count characters, not bytes. BOX_ART is 4 by 5, so its one frame holds 20
  // characters, which take 60 bytes in UTF-8.
  int width;
  int height;
  kx::Color color;
  int slowdown;
  // 0 means that no character is transparent, which the traces print as '(none)'. A space is a
  // real transparency here and is different from 0.
  char transparency;
  // One string per frame, with the rows joined and no separator: at width 3, "o-o#^#" is the row
  // "o-o" above the row "#^#". The number of strings is also the expected frame count.
  std::vector<std::string> frames;
};

// One row of the test table. The lines are the complete output of the load and not a sample, so an
// additional message fails the case as surely as a missing one. Rows for broken files leave out
// the shape, which then stays value-initialised and is not looked at.
struct SpriteFileCase {
  const char *file;
  int level;
  bool loads;
  Lines lines;    // "$FILE" stands for the fixture's path
  Shape shape{};  // checked when the file loads
};

// Test names in listings show the file and level rather than the bytes of the case.
void PrintTo(const SpriteFileCase &c, std::ostream *os) {
  *os << c.file << " at level " << c.level;
}

// The two ships differ only in transparency. The five header lines of the simple format carry
// frames, width, height, slowdown and color, so a sprite from such a file is expected to have 0
// there.
const Shape SHIP_ROBUST = {3, 2, kx::GREEN, 4, '#', {"o-o#^#", "O-O#v#"}};
const Shape SHIP_SIMPLE = {3, 2, kx::GREEN, 4, 0, {"o-o#^#", "O-O#v#"}};
// Box drawing and blocks: rows of 4 characters, 3 bytes each in UTF-8.
const Shape BOX_ART = {4, 5, kx::CYAN, 0, 0, {"╔══╗║▒░║║▓█║╚══╝─│┼─"}};

// The common tail of both ship traces, written after the file has been read. Frames count from 1
// here, while the simple loader's 'Reading frame 0 of 2' counts from 0. This must stay above the
// traces built from it: globals in one source file are initialised from top to bottom, and concat
// would otherwise read a vector that is not yet constructed.
const Lines SHIP_DUMP = {"RM::loadSprite(): Sprite 'kx' frames:",
                         "\tFrame 1:",
                         "\to-o",
                         "\t#^#",
                         "\tFrame 2:",
                         "\tO-O",
                         "\t#v#",
                         "RM::loadSprite(): Sprite 'kx' loaded."};

// Takes the first list by value, so it can be extended and returned without touching the caller's
// copy. Shared constants such as SHIP_DUMP and EXTRA_SHIP_BODY are passed second and stay
// unchanged for their other users.
Lines concat(Lines a, const Lines &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The robust loader reports the header and body sections first, then the values, and the color
// only after the body has been read. Row numbers are those of the file and jump from 11 to 13,
// because the 'end' line that closes the first frame is not traced as a row. The CRLF file shares
// this list, so a carriage return must not show up inside the quoted rows.
const Lines ROBUST_SHIP_TRACE = concat(
    {"RM::loadSprite(): Loading sprite '$FILE'.",
     "RM::loadSprite(): assuming robust sprite file format.",
     "ResourceManager::loadRobustSprite(): After header, line number: '8'", "\t      Frames: 2",
     "\t       Width: 3", "\t      Height: 2", "\t    Slowdown: 4", "\tTransparency: '#'",
     "ResourceManager::loadRobustSprite(): After reading body: line number is '16'",
     "\t       Color: Green", "\tLine 10: 'o-o'", "\tLine 11: '#^#'", "\tLine 13: 'O-O'",
     "\tLine 14: '#v#'"},
    SHIP_DUMP);

const Lines SIMPLE_SHIP_TRACE = concat(
    {"RM::loadSprite(): Loading sprite '$FILE'.",
     "RM::loadSprite(): assuming simple sprite file format.", "\tLine  1: '2'", "\tLine  2: '3'",
     "\tLine  3: '2'", "\tLine  4: '4'", "\tLine  5: 'green'", "\t      Frames: 2",
     "\t       Width: 3", "\t      Height: 2", "\t    Slowdown: 4", "\t       Color: Green",
     "RM::loadSimpleSprite(): Reading frame 0 of 2.", "\tLine  6: 'o-o'", "\tLine  7: '#^#'",
     "RM::loadSimpleSprite(): Reading frame 1 of 2.", "\tLine  8: 'O-O'", "\tLine  9: '#v#'"},
    SHIP_DUMP);

// With a frame count of zero or below, no body line is used up as a frame, so all six lines, 7 to
// 12, are reported as extra. The file that claims -5 frames expects the same list after an
// allocation error, whereas a count of -1 is reported as a missing 'frames' value.
const Lines EXTRA_SHIP_BODY = {"RM::loadRobustSprite(): Error! Extra BODY:",
                               "\tLine 7: o-o",
                               "\tLine 8: #^#",
                               "\tLine 9: end",
                               "\tLine 10: O-O",
                               "\tLine 11: #v#",
                               "\tLine 12: end",
                               NOT_LOADED};

// The level decides how much a good file writes: nothing at 0, the 'Loading sprite' line and
// warnings at 1, the format and header values at 5, and each line read at 20. The broken files run
// at level 0, so their errors must appear even at the quietest setting. When a loader message
// changes, the rows at every level that shows it need the same change.
const SpriteFileCase CASES[] = {
    // Good files, traced at the highest level the loader uses.
    {"robust-ship.txt", 20, true, ROBUST_SHIP_TRACE, SHIP_ROBUST},
    {"robust-ship-crlf.txt", 20, true, ROBUST_SHIP_TRACE, SHIP_ROBUST},
    {"simple-ship.txt", 20, true, SIMPLE_SHIP_TRACE, SHIP_SIMPLE},
    {"simple-ship-crlf.txt", 20, true, SIMPLE_SHIP_TRACE, SHIP_SIMPLE},
    {"simple-ship.txt", 0, true, {}, SHIP_SIMPLE},
    {"simple-words.txt", 0, true, {}, {3, 1, kx::MAGENTA, 2, 0, {"abc"}}},
    {"box-art-simple.txt", 0, true, {}, BOX_ART},
    {"box-art-robust.txt", 0, true, {}, BOX_ART},
    {"robust-framesx.txt",
     1,
     true,
     {"RM::loadSprite(): Loading sprite '$FILE'."},
     {3, 2, kx::RED, 0, 0, {"o-o#^#", "O-O#v#"}}},
    {"robust-two-colors.txt",
     1,
     true,
     {"RM::loadSprite(): Loading sprite '$FILE'.",
      "matchLineStr(): Warning! 'color red' matches multiple lines."},
     {3, 2, kx::RED, 0, 0, {"o-o#^#", "O-O#v#"}}},
    {"robust-transparency-two-spaces.txt",
     5,
     true,
     {"RM::loadSprite(): Loading sprite '$FILE'.",
      "RM::loadSprite(): assuming robust sprite file format.",
      "RM::loadRobustSprite(): Warning! No 'color' in header.",
      "RM::loadRobustSprite(): Note! No 'slowdown' in header.", "\t      Frames: 2",
      "\t       Width: 3", "\t      Height: 2", "\t    Slowdown: 0", "\tTransparency: ' '",
      "\t       Color: White", "RM::loadSprite(): Sprite 'kx' loaded."},
     {3, 2, kx::WHITE, 0, ' ', {"o-o#^#", "O-O#v#"}}},
    {"robust-transparency-quoted.txt",
     5,
     true,
     {"RM::loadSprite(): Loading sprite '$FILE'.",
      "RM::loadSprite(): assuming robust sprite file format.",
      "RM::loadRobustSprite(): Warning! No 'color' in header.",
      "RM::loadRobustSprite(): transparency is 'space'",
      "RM::loadRobustSprite(): Warning! Unused HEADER lines:", "\t'sound none'",
      "\t      Frames: 2", "\t       Width: 3", "\t      Height: 2", "\t    Slowdown: 2",
      "\tTransparency: ' '", "\t       Color: White",
      "RM::loadRobustSprite(): Warning! Unused FOOTER lines:", "\t'author kx'",
      "RM::loadSprite(): Sprite 'kx' loaded."},
     {3, 2, kx::WHITE, 2, ' ', {"o-o#^#", "O-O#v#"}}},
    // A transparency beyond ASCII is not used: every cell is drawn.
    {"robust-transparency-not-ascii.txt",
     1,
     true,
     {"RM::loadSprite(): Loading sprite '$FILE'.",
      "RM::loadRobustSprite(): Warning! Transparency '░' is not ASCII; none is used."},
     {3, 1, kx::YELLOW, 0, 0, {"░x░"}}},
    {"robust-key-alone.txt",
     5,
     true,
     {"RM::loadSprite(): Loading sprite '$FILE'.",
      "RM::loadSprite(): assuming robust sprite file format.",
      "RM::loadRobustSprite(): Warning! No 'color' in header.",
      "RM::loadRobustSprite(): Note! No 'transparency' in header.", "\t      Frames: 1",
      "\t       Width: 1", "\t      Height: 1", "\t    Slowdown: 0", "\tTransparency: (none)",
      "\t       Color: White", "RM::loadSprite(): Sprite 'kx' loaded."},
     {1, 1, kx::WHITE, 0, 0, {"x"}}},

    // Files that are neither format, or cannot be read.
    {"empty.txt",
     0,
     false,
     {END_OF_FILE, "RM::loadSprite(): Error! Unknown sprite file format.",
      "RM::loadSprite(): First line is ''.", NOT_LOADED}},
    {"robust-tag-space.txt",
     0,
     false,
     {"RM::loadSprite(): Error! Unknown sprite file format.",
      "RM::loadSprite(): First line is '<HEADER> '.", NOT_LOADED}},
    {"not-a-sprite.txt",
     0,
     false,
     {"RM::loadSprite(): Error! Unknown sprite file format.",
      "RM::loadSprite(): First line is 'hello'.", NOT_LOADED}},
    {"no-such-file.txt",
     0,
     false,
     {"RM::loadSprite(): Error! Cannot open file '$FILE'.",
      "RM::loadSprite(): Sprite 'kx' not loaded."}},

    // Broken simple files.
    {"simple-no-final-lf.txt",
     0,
     false,
     {END_OF_FILE, "RM::loadSimpleSprite(): Error! Unexpected end of file.",
      "\tReading frame 2 of 2, row 2 of 2.", NOT_LOADED}},
    {"simple-blank-after.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 10!", "\tExtra file data: ''", NOT_LOADED}},
    {"simple-text-after-crlf.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 10!", "\tExtra file data: 'tail'", NOT_LOADED}},
    {"simple-width-zero.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 2! Width is '0'.", NOT_LOADED}},
    {"simple-height-text.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 3! Height is 'tall'.", NOT_LOADED}},
    {"simple-slowdown-negative.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 4! Slowdown is '-1'.", NOT_LOADED}},
    {"simple-bad-color.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 5! Unrecognized color 'Green'.",
      "  Valid colors are: black, red, green, yellow,",
      "                    blue, magenta, cyan or white.", NOT_LOADED}},
    {"simple-header-cut.txt",
     0,
     false,
     {END_OF_FILE, "RM::loadSimpleSprite(): Error! Unexpected end of file.",
      "\tMissing height (an integer).", NOT_LOADED}},
    {"simple-empty-color.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error! Unexpected end of file.", "\tMissing color (a string).",
      NOT_LOADED}},
    {"simple-wrong-row.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 8!", "\tLine  8: 'O-O-O'", "\tWidth is 5, expected 3.",
      NOT_LOADED}},

    // Broken robust files.
    {"robust-frames-zero.txt", 0, false, EXTRA_SHIP_BODY},
    {"robust-frames-negative.txt", 0, false,
     concat({"Sprite::Sprite(): Error! Unable to allocate -5 frames."}, EXTRA_SHIP_BODY)},
    {"robust-frames-minus-one.txt",
     0,
     false,
     {"RM::loadRobustSprite(): Error! Missing 'frames' in header.", NOT_LOADED}},
    {"robust-missing-width.txt",
     0,
     false,
     {"RM::loadRobustSprite(): Error! Missing 'width' in header.", NOT_LOADED}},
    {"robust-color-colon.txt",
     0,
     false,
     {"RM::loadRobustSprite(): Error! Unrecognized color ' red'.",
      "  Valid colors are: black, red, green, yellow,",
      "                    blue, magenta, cyan and white.", NOT_LOADED}},
    {"robust-bad-color.txt",
     0,
     false,
     {"RM::loadRobustSprite(): Error! Unrecognized color 'Red'.",
      "  Valid colors are: black, red, green, yellow,",
      "                    blue, magenta, cyan and white.", NOT_LOADED}},
    {"robust-missing-end.txt",
     0,
     false,
     {"\tError! Line 9: Expected 'end'.", "\tLine 9: 'O-O'", NO_FRAME_DATA, NOT_LOADED}},
    {"robust-short-row.txt",
     0,
     false,
     {"\tError! Line 8: Line length is 2 (frame width is 3).", "\tLine 8: '#^'", NO_FRAME_DATA,
      NOT_LOADED}},
    {"robust-one-frame-of-two.txt",
     0,
     false,
     {"\tError! Line 10: No more frame data before 'end'.", NO_FRAME_DATA, NOT_LOADED}},
    {"robust-missing-version.txt",
     0,
     false,
     {"RM::loadRobustSprite(): Error! Missing 'version' in FOOTER (line 16).", NOT_LOADED}},
    {"robust-unterminated-body.txt",
     0,
     false,
     {END_OF_FILE, "readData(): Error! Stop at line 8, never encountered '</BODY>'.", NOT_LOADED}},
    {"robust-blank-in-header.txt",
     0,
     false,
     {"readData(): Error! Stop at line 3, never encountered '</HEADER>'.", NOT_LOADED}},
    {"robust-no-body-tag.txt",
     0,
     false,
     {"readData(): Error line 6! Expected '<BODY>', have 'x'.", NOT_LOADED}},

    // Headers that claim far more than the file holds: the loader reads what is there and
    // fails cleanly, without reserving storage for the claim.
    {"robust-huge-claims.txt",
     0,
     false,
     {"\tError! Line 13: No more frame data before 'end'.", NO_FRAME_DATA, NOT_LOADED}},
    {"robust-huge-width.txt",
     0,
     false,
     {"\tError! Line 7: Line length is 3 (frame width is 2147483647).", "\tLine 7: 'o-o'",
      NO_FRAME_DATA, NOT_LOADED}},
    {"simple-huge-frames.txt",
     0,
     false,
     {END_OF_FILE, "RM::loadSimpleSprite(): Error! Unexpected end of file.",
      "\tReading frame 2 of 2000000000, row 1 of 2.", NOT_LOADED}},
    {"simple-huge-width.txt",
     0,
     false,
     {"RM::loadSimpleSprite(): Error line 6!", "\tLine  6: 'o-o'",
      "\tWidth is 3, expected 2147483647.", NOT_LOADED}},
};

class SpriteFileTest : public kxtest::EngineFixture,
                       public ::testing::WithParamInterface<SpriteFileCase> {
 protected:
  // The log level belongs to the one shared LogManager, so it is put back here even if the test
  // body ended early. Doing it before the base class's TearDown lets the engine's own teardown run
  // at level 0 too.
  void TearDown() override {
    kx::LogManager::getInstance().setLogLevel(0);
    EngineFixture::TearDown();
  }
};

// Loads one fixture file, compares everything logged during that call with the row's list, then
// checks either that nothing was kept or that the sprite has the expected shape.
TEST_P(SpriteFileTest, LoadsOrFailsWithTheExactLogLines) {
  const SpriteFileCase &c = GetParam();
  ASSERT_EQ(startEngine(), 0);
  // The same string goes to the loader and later replaces "$FILE", so the path in the log has to
  // match character for character.
  const std::string path = std::string(KX_TEST_DATA_DIR) + "/sprites/" + c.file;
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();

  // Raised only after the engine has started and lowered again straight after the load, so that
  // the high levels apply to the loader alone.
  kx::LogManager::getInstance().setLogLevel(c.level);
  // Starting the engine may already have written lines. Remembering how many there were lets the
  // test cut out just those of the load.
  const std::size_t before = messages().size();
  const int result = rm.loadSprite(path, "kx");
  kx::LogManager::getInstance().setLogLevel(0);
  const Lines all = messages();
  // Guards the iterator arithmetic below: with fewer messages than before, the start of the range
  // would lie past the end of the list.
  ASSERT_GE(all.size(), before);
  const Lines written(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());

  // A copy, because the parameter is const and the path is only known at run time.
  Lines expected = c.lines;
  for (std::string &line : expected) {
    // Replaces the first "$FILE" of a line, 5 being its length. No row uses it twice in one line,
    // and a second one would be left as it is.
    const std::string::size_type at = line.find("$FILE");
    if (at != std::string::npos) line.replace(at, 5, path);
  }
  // Not fatal, so that the result and the sprite are still checked when only the wording of a line
  // differs.
  EXPECT_EQ(written, expected);

  if (!c.loads) {
    EXPECT_EQ(result, -1);
    // A failed load must not leave a half-built sprite behind under the label.
    EXPECT_EQ(rm.getSpriteCount(), 0);
    return;
  }
  ASSERT_EQ(result, 0);
  // Exactly one sprite also shows that the test began with none, since the count covers the whole
  // resource manager.
  ASSERT_EQ(rm.getSpriteCount(), 1);
  const kx::Sprite *p_sprite = rm.getSprite("kx");
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getLabel(), "kx");
  EXPECT_EQ(p_sprite->getWidth(), c.shape.width);
  EXPECT_EQ(p_sprite->getHeight(), c.shape.height);
  EXPECT_EQ(p_sprite->getColor(), c.shape.color);
  EXPECT_EQ(p_sprite->getSlowdown(), c.shape.slowdown);
  EXPECT_EQ(p_sprite->getTransparency(), c.shape.transparency);
  // Fatal, because the loop below runs to the sprite's own frame count and uses it to index the
  // expected frames.
  ASSERT_EQ(p_sprite->getFrameCount(), static_cast<int>(c.shape.frames.size()));
  for (int i = 0; i < p_sprite->getFrameCount(); i++) {
    SCOPED_TRACE(i);
    const kx::Frame frame = p_sprite->getFrame(i);
    // Compares the stored UTF-8 bytes, while the sizes checked next to it count characters.
    EXPECT_EQ(frame.getString(), c.shape.frames[static_cast<std::size_t>(i)]);
    EXPECT_EQ(frame.getWidth(), c.shape.width);
    EXPECT_EQ(frame.getHeight(), c.shape.height);
  }
}

// Builds the test name from file and level: "simple-ship.txt" at level 0 becomes
// "simple_ship_level0". The level keeps apart rows that load the same file twice. GoogleTest needs
// unique names, so two rows must not agree in both level and file name once the punctuation is
// replaced.
std::string caseName(const ::testing::TestParamInfo<SpriteFileCase> &info) {
  std::string name = info.param.file;
  name = name.substr(0, name.rfind('.'));
  // GoogleTest accepts only letters, digits and underscores in a parameter name. The cast matters
  // because std::isalnum is undefined for negative char values.
  for (char &ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name + "_level" + std::to_string(info.param.level);
}

// A new row in CASES becomes a test of its own without further registration.
INSTANTIATE_TEST_SUITE_P(Fixtures, SpriteFileTest, ::testing::ValuesIn(CASES), caseName);

}  // namespace
