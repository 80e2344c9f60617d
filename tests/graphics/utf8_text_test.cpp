// Text beyond ASCII through the engine, in a started headless engine: one table of byte
// sequences (valid in one to four bytes, overlong forms, a surrogate, sequences cut at
// each byte, stray continuation bytes) read as the rows of sprite files in both formats
// and drawn with drawText. Each row gives the cells the bytes read as and the cells the
// screen shows; broken bytes are said in exactly one log line per file or per string.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "core/Utf8.h"
#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char32_t FFFD = kx::REPLACEMENT_CHARACTER;

struct Utf8Case {
  const char *name;
  std::string bytes;       // a sprite row, or a string for drawText
  std::u32string read;     // the code points the bytes read as, one per cell
  bool broken;             // some bytes are no valid UTF-8
  std::u32string shown{};  // what a cell shows, when not `read` (wide characters, emoji)
  const std::u32string &onScreen() const { return shown.empty() ? read : shown; }
};

void PrintTo(const Utf8Case &c, std::ostream *os) {
  *os << c.name;
}

// Code points as "U+0041 U+00E9", so that a difference reads well.
std::string codes(const std::u32string &cells) {
  std::string text;
  char buffer[16];
  for (char32_t ch : cells) {
    std::snprintf(buffer, sizeof buffer, "%sU+%04X", text.empty() ? "" : " ",
                  static_cast<unsigned>(ch));
    text += buffer;
  }
  return text;
}

const std::u32string F2 = {FFFD, FFFD};
const std::u32string F3 = {FFFD, FFFD, FFFD};

const Utf8Case CASES[] = {
    // Valid text: each character is one cell, whatever its length in bytes.
    {"OneByte", "[a]", U"[a]", false},
    {"TwoBytes", "[\xC3\xA9]", U"[\u00E9]", false},
    {"ThreeBytes", "[\xE2\x94\x80]", U"[\u2500]", false},
    {"FourBytes", "[\xF0\x90\x8D\x88]", U"[\U00010348]", false},
    {"MixedLengths", "a\xC3\xA9\xE2\x95\x94\xF0\x90\x8D\x88z", U"a\u00E9\u2554\U00010348z", false},
    {"SpelledReplacementIsNoBreak", "[\xEF\xBF\xBD]", U"[\uFFFD]", false},
    // Characters a cell cannot hold at their width read as themselves, show as U+FFFD.
    {"WideCharacter", "[\xE4\xB8\xAD]", U"[\u4E2D]", false, U"[\uFFFD]"},
    {"Emoji", "[\xF0\x9F\x98\x80]", U"[\U0001F600]", false, U"[\uFFFD]"},
    // Code points a terminal gives no column (combining marks, zero-width and format
    // characters) read as themselves, show as U+FFFD: what follows keeps its column.
    // (\x78 is "x" and \x62 "b": a hex escape takes every hex digit after it.)
    {"CombiningAcute", "[e\xCC\x81\x78]", U"[e\u0301x]", false, U"[e\uFFFDx]"},
    {"ZeroWidthSpace", "[a\xE2\x80\x8B\x62]", U"[a\u200Bb]", false, U"[a\uFFFDb]"},
    {"EnclosingCircle", "[1\xE2\x83\x9D]", U"[1\u20DD]", false, U"[1\uFFFD]"},
    {"JoinerAndSelector", "[\xE2\x80\x8D\xEF\xB8\x8F]", U"[\u200D\uFE0F]", false,
     U"[\uFFFD\uFFFD]"},
    {"HangulVowelJamo", "[\xE1\x85\xA1]", U"[\u1161]", false, U"[\uFFFD]"},
    // Overlong forms, a surrogate, beyond U+10FFFF: one U+FFFD per maximal invalid part.
    {"OverlongTwoBytes", "[\xC0\xAF]", U"[" + F2 + U"]", true},
    {"OverlongThreeBytes", "[\xE0\x80\xAF]", U"[" + F3 + U"]", true},
    {"Surrogate", "[\xED\xA0\x80]", U"[" + F3 + U"]", true},
    {"AboveTheLastCodePoint", "[\xF4\x90\x80\x80]", U"[" + F2 + F2 + U"]", true},
    {"NeverALead", "[\xFF]", U"[\uFFFD]", true},
    // A sequence cut after each of its bytes: the bytes so far are one U+FFFD, and the
    // byte that cut it is read on its own.
    {"TwoCutAfterOne", "[\xC3]", U"[\uFFFD]", true},
    {"ThreeCutAfterOne", "[\xE2]", U"[\uFFFD]", true},
    {"ThreeCutAfterTwo", "[\xE2\x94]", U"[\uFFFD]", true},
    {"FourCutAfterOne", "[\xF0]", U"[\uFFFD]", true},
    {"FourCutAfterTwo", "[\xF0\x9F]", U"[\uFFFD]", true},
    {"FourCutAfterThree", "[\xF0\x9F\x98]", U"[\uFFFD]", true},
    {"CutByALetter",
     "[\xF0\x9F\x98"
     "A]",
     U"[\uFFFDA]", true},
    {"CutByTheEndOfTheText", "ab\xE2\x94", U"ab\uFFFD", true},
    // Continuation bytes with no lead: one U+FFFD each.
    {"StrayContinuation", "[\x80]", U"[\uFFFD]", true},
    {"TwoStrayContinuations", "[\x80\xBF]", U"[" + F2 + U"]", true},
};

std::string caseName(const ::testing::TestParamInfo<Utf8Case> &info) {
  return info.param.name;
}

class Utf8Text : public kxtest::EngineFixture, public ::testing::WithParamInterface<Utf8Case> {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }

  // The log lines written while `action` runs.
  template <typename Action>
  Lines linesOf(Action action) {
    const std::size_t before = messages().size();
    action();
    const Lines all = messages();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  // The characters of the screen row from `column` on, as many as `count`.
  static std::u32string screenRow(int column, int row, std::size_t count) {
    const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    std::u32string cells;
    for (std::size_t i = 0; i < count; i++) {
      const kx::ScreenCell cell = dm.getScreenCell(column + static_cast<int>(i), row);
      cells += cell.drawn ? cell.ch : U'_';
    }
    return cells;
  }

  // The first drawn column of a screen row, -1 when none is.
  static int firstDrawn(int row) {
    const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    for (int column = 0; column < dm.getCharColumns(); column++)
      if (dm.getScreenCell(column, row).drawn) return column;
    return -1;
  }

  // Loads a two-row sprite whose rows are both the case's bytes, and checks its cells,
  // the warning (once, naming the first row's line) and what drawing it shows.
  void loadsAndShows(const std::string &text, int first_row_line) {
    const Utf8Case &c = GetParam();
    const std::string path = temp.write("sprite.txt", text);
    int result = -1;
    const Lines written =
        linesOf([&] { result = kx::ResourceManager::getInstance().loadSprite(path, "kx"); });
    const Lines warning = {"\tWarning! Line " + std::to_string(first_row_line) +
                           ": Not valid UTF-8; its broken bytes read as U+FFFD."};
    EXPECT_EQ(written, c.broken ? warning : Lines{});
    ASSERT_EQ(result, 0);
    const kx::Sprite *p_sprite = kx::ResourceManager::getInstance().getSprite("kx");
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getWidth(), static_cast<int>(c.read.size()));
    ASSERT_EQ(p_sprite->getFrameCount(), 1);
    EXPECT_EQ(codes(p_sprite->getFrame(0).getCells()), codes(c.read + c.read));
    // The stored UTF-8 spells what was read: broken bytes are U+FFFD for good.
    EXPECT_EQ(p_sprite->getFrame(0).getString(), kx::encodeUtf8(c.read + c.read));

    p_sprite->draw(0, kx::Vector(20, 10), 0);
    const int column = firstDrawn(10);
    ASSERT_GE(column, 0);
    EXPECT_EQ(codes(screenRow(column, 10, c.read.size() + 1)), codes(c.onScreen() + U"_"));
    EXPECT_EQ(codes(screenRow(column, 11, c.read.size())), codes(c.onScreen()));
  }
};

TEST_P(Utf8Text, SimpleSpriteRowsCountCodePoints) {
  const Utf8Case &c = GetParam();
  const std::string row = c.bytes + "\n";
  loadsAndShows("1\n" + std::to_string(c.read.size()) + "\n2\n0\nwhite\n" + row + row, 6);
}

TEST_P(Utf8Text, RobustSpriteRowsCountCodePoints) {
  const Utf8Case &c = GetParam();
  const std::string row = c.bytes + "\n";
  loadsAndShows("<HEADER>\nframes 1\nwidth " + std::to_string(c.read.size()) +
                    "\nheight 2\n</HEADER>\n<BODY>\n" + row + row +
                    "end\n</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n",
                7);
}

// drawText puts one code point in each cell and justifies by the count of code points:
// centred about column 40, the text starts at 40 - n / 2; to the right, at 40 - n. The
// same broken string drawn again, in the same step or a later one, is not said again.
TEST_P(Utf8Text, DrawTextFillsOneCellPerCodePoint) {
  const Utf8Case &c = GetParam();
  const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int n = static_cast<int>(c.read.size());
  const struct {
    kx::Justification justification;
    int row;
    int first_column;
  } placements[] = {{kx::JUSTIFY_LEFT, 2, 40},
                    {kx::JUSTIFY_CENTER, 4, 40 - n / 2},
                    {kx::JUSTIFY_RIGHT, 6, 40 - n}};
  Lines written = linesOf([&] {
    for (const auto &p : placements)
      dm.drawText(kx::Vector(40, static_cast<float>(p.row)), c.bytes, p.justification, kx::CYAN);
  });
  for (const auto &p : placements) {
    SCOPED_TRACE(p.justification);
    EXPECT_EQ(firstDrawn(p.row), p.first_column);
    EXPECT_EQ(codes(screenRow(p.first_column, p.row, c.read.size() + 1)),
              codes(c.onScreen() + U"_"));
    EXPECT_EQ(dm.getScreenCell(p.first_column, p.row).green, 255);
  }
  const Lines said = {
      "DisplayManager::drawText(): Warning! Text is not valid UTF-8; its broken bytes are drawn "
      "as U+FFFD."};
  EXPECT_EQ(written, c.broken ? said : Lines{});

  written = linesOf([&] {
    runFrames(2);
    dm.drawText(kx::Vector(1, 1), c.bytes, kx::JUSTIFY_LEFT, kx::WHITE);
  });
  EXPECT_EQ(written, Lines{});
  EXPECT_EQ(codes(screenRow(1, 1, c.read.size())), codes(c.onScreen()));
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Text, ::testing::ValuesIn(CASES), caseName);

// Each distinct broken string is said once: two of them, drawn over and over, give two
// lines; valid strings beside them none.
class Utf8TextLog : public kxtest::EngineFixture {};

TEST_F(Utf8TextLog, EachDistinctBrokenStringIsSaidOnce) {
  ASSERT_EQ(startEngine(), 0);
  const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  for (int step = 0; step < 3; step++) {
    for (const char *text : {"cut \xE2\x94", "stray \x80", "fine \xE2\x94\x80", "ascii"})
      dm.drawText(kx::Vector(1, 1), text, kx::JUSTIFY_LEFT, kx::WHITE);
    runFrames(1);
  }
  EXPECT_EQ(kxtest::countMessages(messages(),
                                  "DisplayManager::drawText(): Warning! Text is not valid UTF-8; "
                                  "its broken bytes are drawn as U+FFFD."),
            2);
}

}  // namespace
