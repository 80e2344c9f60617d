// Vectors, boxes, colours and the small text and geometry helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "core/Box.h"
#include "core/EventKeyboard.h"
#include "core/LogManager.h"
#include "core/Vector.h"
#include "core/utility.h"

namespace {

// Feeds fixed inputs to the value types and helpers and compares the results with figures worked
// out by hand. Apart from the vector arithmetic, the tests walk tables of cases in a loop, and no
// state passes from one test to another. Results that may be rounded are compared with
// EXPECT_FLOAT_EQ, while sums and products that a float holds exactly use plain equality. The
// stream check also captures stderr, because that helper answers both with a return value and with
// a message.
TEST(Vector, Arithmetic) {
  kx::Vector v(3, 4);
  EXPECT_FLOAT_EQ(v.getMagnitude(), 5);
  v.normalize();
  EXPECT_FLOAT_EQ(v.getX(), 0.6f);
  EXPECT_FLOAT_EQ(v.getY(), 0.8f);
  EXPECT_FLOAT_EQ(v.getMagnitude(), 1);
  kx::Vector zero;
  // A zero vector has no direction, and dividing by its length of 0 would give NaN. It must stay
  // (0,0).
  zero.normalize();
  EXPECT_EQ(zero, kx::Vector(0, 0));
  kx::Vector s(1, -2);
  s.scale(2.5f);
  EXPECT_EQ(s, kx::Vector(2.5f, -5));
  EXPECT_EQ(kx::Vector(1, 2) + kx::Vector(3, 4), kx::Vector(4, 6));
  EXPECT_EQ(kx::Vector(1, 2) - kx::Vector(3, 4), kx::Vector(-2, -2));
  kx::Vector acc(1, 1);
  acc += kx::Vector(0.5f, -1);
  EXPECT_EQ(acc, kx::Vector(1.5f, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Vectors compare as floats do: NaN is unequal even to itself, so == is false and != true for
  // the same pair.
  EXPECT_FALSE(kx::Vector(nan, 0) == kx::Vector(nan, 0));
  EXPECT_TRUE(kx::Vector(nan, 0) != kx::Vector(nan, 0));
  EXPECT_FLOAT_EQ(kx::distance(kx::Vector(1, 1), kx::Vector(4, 5)), 5);
}

TEST(TextForms, NumbersVectorsAndBoxes) {
  struct Case {
    std::string got, want;
  };
  // Floats print with up to six significant digits and no trailing zeros, so 2.0 becomes 2. Values
  // cast past the last enumerator must still give a fallback word, and keys without a printable
  // character, such as F11, an empty string. The bit strings have 32 digits, highest bit first:
  // 3FFFF is 14 zeros and then 18 ones.
  const Case cases[] = {
      {kx::toString(2.0f), "2"},
      {kx::toString(1.0f / 3.0f), "0.333333"},
      {kx::toString(-17), "-17"},
      {kx::Vector(1.5f, -2).toString(), "(1.5,-2)"},
      {kx::Box(kx::Vector(0, 0), 80, 24).toString(), "(0,0) h: 80 v: 24"},
      {kx::toString(kx::BLACK), "Black"},
      {kx::toString(kx::WHITE), "White"},
      {kx::toString(kx::CUSTOM), "Unknown color"},
      {kx::toString(static_cast<kx::Color>(15)), "Unknown color"},
      {kx::toString(static_cast<kx::Solidness>(0)), "hard"},
      {kx::toString(static_cast<kx::Solidness>(1)), "soft"},
      {kx::toString(static_cast<kx::Solidness>(2)), "spectral"},
      {kx::toString(static_cast<kx::Solidness>(3)), "undefined"},
      {kx::toString(static_cast<kx::ViewObjectLocation>(0)), "top-left"},
      {kx::toString(static_cast<kx::ViewObjectLocation>(4)), "center-center"},
      {kx::toString(static_cast<kx::ViewObjectLocation>(8)), "bot-right"},
      {kx::toString(static_cast<kx::ViewObjectLocation>(9)), "unknown"},
      {kx::toString(kx::Keyboard::A), "A"},
      {kx::toString(kx::Keyboard::Z), "Z"},
      {kx::toString(kx::Keyboard::NUM1), "1"},
      {kx::toString(kx::Keyboard::NUM0), "0"},
      {kx::toString(kx::Keyboard::SPACE), " "},
      {kx::toString(kx::Keyboard::BACKSLASH), "\\"},
      {kx::toString(kx::Keyboard::BACKTICK), "`"},
      {kx::toString(kx::Keyboard::F11), ""},
      {kx::toString(kx::Keyboard::UNDEFINED_KEY), ""},
      {kx::toBitString(0x3FFFFu), "00000000000000111111111111111111"},
      {kx::toBitString(0x80000001u), "10000000000000000000000000000001"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(BoxTests, ContainsAndIntersectIncludeTheEdges) {
  // Covers 0 to 1 on both axes with the ends included, so (1,1) is inside and x = 1.01 is not.
  const kx::Box unit(kx::Vector(0, 0), 1, 1);
  struct Contains {
    kx::Box box;
    kx::Vector p;
    bool inside;
  };
  const Contains contains[] = {
      {unit, {0, 0}, true},
      {unit, {1, 1}, true},
      {unit, {0.5f, 1}, true},
      {unit, {1.01f, 0.5f}, false},
      {unit, {-0.01f, 0}, false},
      {kx::Box(kx::Vector(3, 3), 0, 0), {3, 3}, true},  // a box of extent 0 contains its corner
  };
  for (const Contains &c : contains) {
    SCOPED_TRACE(c.box.toString() + " " + c.p.toString());
    EXPECT_EQ(kx::boxContainsPosition(c.box, c.p), c.inside);
  }
  struct Intersects {
    kx::Box a, b;
    bool meet;
  };
  // The box from -5 to 5 has none of its corners inside the unit box, so looking for those alone
  // would miss the overlap. In the last row the x ranges share 0.5 to 1 but y starts at 2, beyond
  // 1: both axes have to overlap.
  const Intersects intersects[] = {
      {unit, kx::Box(kx::Vector(1, 0), 1, 1), true},  // touching edge
      {unit, kx::Box(kx::Vector(1, 1), 1, 1), true},  // touching corner
      {unit, kx::Box(kx::Vector(1.01f, 0), 1, 1), false},
      {unit, kx::Box(kx::Vector(-5, -5), 10, 10), true},  // one inside the other
      {unit, kx::Box(kx::Vector(0.5f, 2), 1, 1), false},
  };
  for (const Intersects &c : intersects) {
    SCOPED_TRACE(c.a.toString() + " / " + c.b.toString());
    EXPECT_EQ(kx::boxIntersectsBox(c.a, c.b), c.meet);
    EXPECT_EQ(kx::boxIntersectsBox(c.b, c.a), c.meet) << "symmetric";
  }
  // The limits belong to the range: 4 lies in 0 to 4, while 5 and -1 do not.
  EXPECT_TRUE(kx::valueInRange(4, 0, 4));
  EXPECT_FALSE(kx::valueInRange(5, 0, 4));
  EXPECT_FALSE(kx::valueInRange(-1, 0, 4));
}

TEST(CheckStream, NamesTheStreamState) {
  struct Case {
    std::ios::iostate state;
    const char *message;
  };
  // A read that runs into the end usually sets eofbit and failbit together, so the end must be
  // tested first or the message would say fail. badbit alone shares the fail message.
  const Case cases[] = {
      {std::ios::goodbit, ""},
      {std::ios::eofbit | std::ios::failbit, "Vector::serialize(): Error! Stream eof."},
      {std::ios::failbit, "Vector::serialize(): Error! Stream fail."},
      {std::ios::badbit, "Vector::serialize(): Error! Stream fail."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    std::stringstream ss;
    // Puts the stream into the wanted state directly, with no read needed; goodbit adds nothing to
    // a fresh stream.
    ss.setstate(c.state);
    // Capturing has to begin before the call, and fetching the text ends it, so every row sees
    // only its own output.
    testing::internal::CaptureStderr();
    const int result = kx::checkStream("Vector::serialize()", ss);
    const std::string err = testing::internal::GetCapturedStderr();
    // An empty message marks the good state, which must return 0 and print nothing at all; the
    // other rows return -1 and only have to contain the message.
    EXPECT_EQ(result, *c.message ? -1 : 0);
    if (*c.message)
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

}  // namespace
