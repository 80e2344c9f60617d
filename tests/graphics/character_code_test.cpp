// Integers given where a character is expected. Every public call that has a `char` and
// a `char32_t` form (Frame::draw's transparency, both DisplayManager::drawCharacter forms,
// GridLegend::set and get) is called here with plain and computed integers of many
// types: each call has to compile, unambiguously, and do what the `char` or `char32_t`
// call it stands for does. One table of codes serves every call.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "core/CharacterCode.h"
#include "core/Utf8.h"
#include "graphics/DisplayManager.h"
#include "graphics/Frame.h"
#include "grid/GridMap.h"
#include "support/engine_fixture.h"

namespace {

constexpr char32_t FFFD = kx::REPLACEMENT_CHARACTER;

/// The reference of a code that names no character: there is no `char` or `char32_t`
/// call that stands for it.
struct NoCharacter {};

/// Calls `visit(name, code, reference, shown)` for every code of the table: `reference`
/// is the `char` or `char32_t` the call with `code` must behave as (or NoCharacter), and
/// `shown` the character drawCharacter puts in the cell for it.
template <typename Visit>
void everyCode(Visit &&visit) {
  const int n = 7;
  const char high_byte = '\xE9';  // half of some UTF-8 sequence
  const unsigned char small = 'u';
  const std::uint8_t latin = 0xE9;
  const long digit_offset = 3;
  visit("Literal0", 0, '\0', U'\0');
  visit("DigitFromInt", '0' + n, '7', U'7');
  visit("Char", 'a', 'a', U'a');
  visit("Char32", U'\u00E9', U'\u00E9', U'\u00E9');
  visit("IntAscii", 65, 'A', U'A');
  visit("IntLatin1", 0xE9, U'\u00E9', U'\u00E9');
  visit("IntBoxDrawing", 0x2500, U'\u2500', U'\u2500');
  visit("IntHoldingAHighChar", static_cast<int>(high_byte), high_byte, FFFD);
  visit("IntMinusOne", -1, '\xFF', FFFD);
  visit("IntBelowTheCharRange", -200, NoCharacter{}, FFFD);
  visit("IntBeyondUnicode", 0x7FFFFFFF, char32_t{0x7FFFFFFF}, FFFD);
  visit("IntEmoji", 0x1F600, U'\U0001F600', FFFD);  // too wide for a cell
  visit("UnsignedCharAscii", small, 'u', U'u');
  visit("UnsignedCharHigh", latin, U'\u00E9', U'\u00E9');
  visit("SignedChar", static_cast<signed char>('s'), 's', U's');
  visit("Short", static_cast<short>('h'), 'h', U'h');
  visit("LongDigit", '0' + digit_offset, '3', U'3');
  visit("LongCodePoint", 0x3A9L, U'\u03A9', U'\u03A9');
  visit("UnsignedDigit", '0' + 4u, '4', U'4');
  visit("UnsignedMax", 0xFFFFFFFFu, char32_t{0xFFFFFFFF}, FFFD);
  visit("SizeT", std::size_t{'z'}, 'z', U'z');
  visit("LongLongBeyond32Bits", 0x100000041LL, NoCharacter{}, FFFD);  // not 'A'
  visit("LongLongMostNegative", static_cast<long long>(-0x7FFFFFFFFFFFFFFF - 1), NoCharacter{},
        FFFD);
  visit("Char16", u'\u03A9', U'\u03A9', U'\u03A9');
  visit("WideChar", L'\u2500', U'\u2500', U'\u2500');
  visit("Bool", true, '\x01', U'\x01');
}

// The readings themselves, at compile time.
static_assert(kx::readCharacterCode(0) == kx::CodeReading::AS_CHAR, "");
static_assert(kx::readCharacterCode(-128) == kx::CodeReading::AS_CHAR, "");
static_assert(kx::readCharacterCode(-129) == kx::CodeReading::NO_CHARACTER, "");
static_assert(kx::readCharacterCode(127) == kx::CodeReading::AS_CHAR, "");
static_assert(kx::readCharacterCode(128) == kx::CodeReading::AS_CODE_POINT, "");
static_assert(kx::readCharacterCode(0xFFFFFFFFull) == kx::CodeReading::AS_CODE_POINT, "");
static_assert(kx::readCharacterCode(0x100000000ull) == kx::CodeReading::NO_CHARACTER, "");
static_assert(kx::readCharacterCode(static_cast<unsigned char>(200)) ==
                  kx::CodeReading::AS_CODE_POINT,
              "");
static_assert(!kx::IsCharacterCode<char>::value && !kx::IsCharacterCode<char32_t>::value &&
                  kx::IsCharacterCode<int>::value && kx::IsCharacterCode<unsigned char>::value &&
                  !kx::IsCharacterCode<float>::value,
              "");

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

class CharacterCode : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine("headless:true,"), 0); }
  static kx::DisplayManager &display() { return kx::DisplayManager::getInstance(); }
  /// Row `row` of the screen, `width` cells from the left.
  static std::u32string row(int row_number, int width) {
    std::u32string cells;
    for (int x = 0; x < width; ++x) cells += display().getScreenCell(x, row_number).ch;
    return cells;
  }
  /// Clears the screen of cells.
  static void clear() { display().presentFrame(); }
};

TEST_F(CharacterCode, DrawCharacterDrawsWhatTheCharOrChar32CallDraws) {
  kx::DisplayManager &dm = display();
  unsigned char red = 0, green = 0, blue = 0;
  kx::colorToRGB(kx::RED, red, green, blue);
  everyCode([&](const char *name, auto code, auto reference, char32_t shown) {
    SCOPED_TRACE(name);
    // Row 1 and 2 by colour name, rows 3 and 4 by red, green and blue; the code's call
    // in the first of each pair, the reference's in the second.
    const int result = dm.drawCharacter(kx::Vector(5, 1), code, kx::RED);
    const int rgb_result = dm.drawCharacter(kx::Vector(5, 3), code, 10, 20, 30, 0);
    if constexpr (!std::is_same<decltype(reference), NoCharacter>::value) {
      EXPECT_EQ(result, dm.drawCharacter(kx::Vector(5, 2), reference, kx::RED));
      EXPECT_EQ(rgb_result, dm.drawCharacter(kx::Vector(5, 4), reference, 10, 20, 30, 0));
      EXPECT_EQ(hex(dm.getScreenCell(5, 2).ch), hex(shown)) << "the reference itself";
      EXPECT_EQ(hex(dm.getScreenCell(5, 4).ch), hex(shown)) << "the reference itself";
    }
    EXPECT_EQ(result, -1) << "headless: the cell is kept, nothing is shown";
    const kx::ScreenCell by_name = dm.getScreenCell(5, 1);
    EXPECT_TRUE(by_name.drawn);
    EXPECT_EQ(hex(by_name.ch), hex(shown));
    EXPECT_EQ(by_name.red, red);
    EXPECT_EQ(by_name.green, green);
    EXPECT_EQ(by_name.blue, blue);
    const kx::ScreenCell by_rgb = dm.getScreenCell(5, 3);
    EXPECT_TRUE(by_rgb.drawn);
    EXPECT_EQ(hex(by_rgb.ch), hex(shown));
    EXPECT_EQ(by_rgb.red, 10);
    EXPECT_EQ(by_rgb.green, 20);
    EXPECT_EQ(by_rgb.blue, 30);
    clear();
  });
}

TEST_F(CharacterCode, FrameTransparencySkipsWhatTheCharOrChar32CallSkips) {
  // One frame of ASCII only (drawn from its bytes) and one beyond it, each with a cell
  // for many codes of the table; no cell is blank, so a skipped one shows.
  std::u32string mixed = U"A7a\u00E9\u2500\u03A9uLhs";
  mixed += U'\x01';
  mixed += U"z34B";
  const std::u32string ascii = U"A7auLhsz34B";
  const std::u32string *const frames[] = {&mixed, &ascii};
  for (const std::u32string *p_cells : frames) {
    const std::u32string &cells = *p_cells;
    const kx::Frame frame(static_cast<int>(cells.size()), 1, cells);
    const int width = frame.getWidth();
    ASSERT_EQ(width % 2, 1) << "odd, so that its cells fall on whole columns";
    const float middle = static_cast<float>(width - 1) / 2;
    everyCode([&](const char *name, auto code, auto reference, char32_t shown) {
      SCOPED_TRACE(std::string(name) + (p_cells == &ascii ? ", ASCII frame" : ""));
      const int result = frame.draw(kx::Vector(middle, 1), kx::GREEN, code);
      const std::u32string drawn = row(1, width);
      if constexpr (!std::is_same<decltype(reference), NoCharacter>::value) {
        EXPECT_EQ(result, frame.draw(kx::Vector(middle, 2), kx::GREEN, reference));
        EXPECT_EQ(drawn, row(2, width)) << "as the reference's call";
      }
      // The cell that shows the code's character is skipped; 0 and characters that draw
      // as U+FFFD (a lone byte, no character, beyond Unicode) skip nothing here.
      const char32_t skipped = shown == FFFD ? 0 : shown;
      std::u32string wanted = cells;
      for (char32_t &c : wanted)
        if (skipped != 0 && c == skipped) c = U' ';
      EXPECT_EQ(drawn, wanted);
      clear();
    });
  }
}

TEST_F(CharacterCode, GridLegendStoresAndReadsWhatTheCharOrChar32CallDoes) {
  const kx::GridCell fallback{false, false, 9.0f};
  const kx::GridCell marked{true, true, 3.5f};
  auto same = [](const kx::GridCell &a, const kx::GridCell &b) {
    return a.transparent == b.transparent && a.walkable == b.walkable && a.cost == b.cost;
  };
  everyCode([&](const char *name, auto code, auto reference, char32_t) {
    SCOPED_TRACE(name);
    // Set by the code, read by the reference and by the code.
    kx::GridLegend by_code(fallback);
    by_code.set(code, marked);
    if constexpr (std::is_same<decltype(reference), NoCharacter>::value) {
      EXPECT_TRUE(same(by_code.get(code), fallback)) << "no character: nothing is set";
      // Not where its low 32 or 8 bits would have put it either.
      EXPECT_TRUE(same(by_code.get(static_cast<char32_t>(code)), fallback));
      EXPECT_TRUE(same(by_code.get(static_cast<char>(code)), fallback));
    } else {
      EXPECT_TRUE(same(by_code.get(reference), marked));
      EXPECT_TRUE(same(by_code.get(code), marked));
      // Set by the reference, read by the code.
      kx::GridLegend by_reference(fallback);
      by_reference.set(reference, marked);
      EXPECT_TRUE(same(by_reference.get(code), marked));
      // Only that character ('#' is none of the table's).
      EXPECT_TRUE(same(by_code.get(U'#'), fallback));
    }
  });
  // The standard legend read with computed codes.
  const kx::GridLegend standard = kx::GridLegend::standard();
  const int dot = '.';
  EXPECT_TRUE(standard.get(dot).walkable);
  EXPECT_FALSE(standard.get('#' + 0).walkable);
  EXPECT_EQ(standard.get(static_cast<long>('~')).cost, 2.0f);
}

}  // namespace
