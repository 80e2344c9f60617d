// Byte records of the values an object embeds: Vector, Box, Shape, Animation.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "core/Box.h"
#include "core/Vector.h"
#include "graphics/Animation.h"
#include "graphics/Shape.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"
#include "support/le_bytes.h"

namespace {

using kxtest::f32;
using kxtest::u32;
using kxtest::u64;

// Each test here runs against a started engine because the failed reads are checked by the lines
// they leave in its log. The fixture's TearDown shuts the engine down again.
class ValueSerializeTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_F(ValueSerializeTest, RecordsHaveTheirExactBytes) {
  // The float 1.5 is 0x3FC00000 and -2 is 0xC0000000, low byte first.
  std::stringstream vs;
  ASSERT_EQ(kx::Vector(1.5f, -2.0f).serialize(&vs), 0);
  // The explicit length 8 is needed because the literal begins with a zero byte. Built from the
  // bare pointer, the string would end there and be empty.
  EXPECT_EQ(vs.str(), std::string("\x00\x00\xc0\x3f\x00\x00\x00\xc0", 8));

  std::stringstream bs;
  ASSERT_EQ(kx::Box(kx::Vector(-0.5f, -0.5f), 0.99f, 3.0f).serialize(&bs), 0);
  // The corner's x and y come first, then the two other numbers in the order the constructor takes
  // them: four floats of 4 bytes, 16 in all.
  EXPECT_EQ(bs.str(), f32(-0.5f) + f32(-0.5f) + f32(0.99f) + f32(3.0f));
  EXPECT_EQ(bs.str().size(), 16u);

  kx::Shape shape;
  shape.setType(kx::SQUARE);
  shape.setSize(12.5f);
  shape.setRGB(1, 2, 3);  // not part of the record
  shape.setColor(kx::MAGENTA);
  shape.setOpacity(128);
  std::stringstream ss;
  ASSERT_EQ(shape.serialize(&ss), 0);
  // Type, size and colour take 4 bytes each and the opacity a single byte (128 is 0x80), so the
  // record is 4 + 4 + 4 + 1 = 13 bytes. This pins SQUARE to the number 1 and MAGENTA to 5 in
  // stored records.
  EXPECT_EQ(ss.str(), u32(1) + f32(12.5f) + u32(5) + std::string("\x80", 1));
  EXPECT_EQ(ss.str().size(), 13u);

  kx::Animation animation;
  animation.setName("Hero");
  animation.setIndex(3);
  animation.setSlowdownCount(-1);
  std::stringstream as;
  ASSERT_EQ(animation.serialize(&as), 0);
  // An 8-byte length, the four letters without a terminator, then index and slowdown count. The
  // count of -1 is stored in two's complement, hence 0xFFFFFFFF.
  EXPECT_EQ(as.str(), u64(4) + "Hero" + u32(3) + u32(0xFFFFFFFFu));

  kx::Animation unnamed;
  std::stringstream us;
  ASSERT_EQ(unnamed.serialize(&us), 0);
  // An empty name still writes its 8-byte length, so the record of a fresh animation is 16 zero
  // bytes.
  EXPECT_EQ(us.str(), u64(0) + u32(0) + u32(0));
}

TEST_F(ValueSerializeTest, RecordsReadBackWhatWasWritten) {
  std::stringstream stream;
  const kx::Vector v(-7.25f, 1e6f);
  const kx::Box b(kx::Vector(3, 4), 47, 8);
  kx::Shape shape;
  shape.setType(kx::TRIANGLE);
  shape.setSize(5);
  shape.setColor(kx::CYAN);
  shape.setOpacity(7);
  kx::Sprite sprite(1);
  sprite.setLabel("ship");
  kx::Animation animation;
  // The animation gets no setName() here: the name "ship" expected after reading comes from the
  // label of this sprite.
  animation.setSprite(&sprite);
  animation.setIndex(2);
  animation.setSlowdownCount(4);
  // The four records follow one another in a single stream with no separator. A reader that took
  // one byte too many or too few would shift all the records after it, so the order of the reads
  // must match the order of the writes.
  ASSERT_EQ(v.serialize(&stream), 0);
  ASSERT_EQ(b.serialize(&stream), 0);
  ASSERT_EQ(shape.serialize(&stream), 0);
  ASSERT_EQ(animation.serialize(&stream), 0);

  kx::Vector v2;
  kx::Box b2;
  kx::Shape shape2;
  kx::Animation animation2;
  ASSERT_EQ(v2.deserialize(&stream), 0);
  ASSERT_EQ(b2.deserialize(&stream), 0);
  ASSERT_EQ(shape2.deserialize(&stream), 0);
  ASSERT_EQ(animation2.deserialize(&stream), 0);
  EXPECT_EQ(v2, v);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(shape2.getType(), kx::TRIANGLE);
  EXPECT_EQ(shape2.getSize(), 5);
  EXPECT_EQ(shape2.getColor(), kx::CYAN);
  EXPECT_EQ(shape2.getOpacity(), 7);
  EXPECT_EQ(animation2.getName(), "ship");
  EXPECT_EQ(animation2.getIndex(), 2);
  EXPECT_EQ(animation2.getSlowdownCount(), 4);
  EXPECT_EQ(animation2.getSprite(), nullptr) << "the record carries no sprite";
  EXPECT_EQ(stream.peek(), std::char_traits<char>::eof()) << "every byte was read";
}

// Streams that end early or lie about a length: the read reports a stream error and
// nothing is allocated for a length larger than the stream.
TEST_F(ValueSerializeTest, ShortOrLyingStreamsAreStreamErrors) {
  struct Case {
    const char *name;
    std::string bytes;
    const char *reader;
    const char *name_after;  // the animation's name after the failed read
  };
  // The fixed-size records are cut just short: 7 of 8 bytes for the vector, 12 of 16 for the box,
  // 12 of 13 for the shape. For animations, name_after tells how far the read got: the old name
  // stays when the name itself could not be read, while "H" is taken over when only a count after
  // it is lacking.
  const Case cases[] = {
      {"vector of 7 bytes", std::string(7, '\0'), "Vector", nullptr},
      {"box of 12 bytes", std::string(12, '\0'), "Box", nullptr},
      {"shape of 12 bytes", std::string(12, '\0'), "Shape", nullptr},
      {"animation name longer than the stream", u64(5) + "Hero", "Animation", "before"},
      {"animation name of 2^63 bytes", u64(0x8000000000000000ull) + "x", "Animation", "before"},
      {"animation name of 2^64-1 bytes", u64(~0ull), "Animation", "before"},
      {"animation without its counts", u64(1) + "H" + u32(1), "Animation", "H"},
      {"empty stream", "", "Animation", "before"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::stringstream stream(c.bytes);
    int result = 0;
    const std::string reader = c.reader;
    const std::string error_line = reader + "::deserialize(): Error! Stream";
    // The log grows over the whole loop and five cases share the Animation line, so only the
    // difference to the count before the read belongs to this case.
    const int errors_before = kxtest::countContaining(messages(), error_line);
    if (reader == "Vector") {
      kx::Vector v(9, 9);
      result = v.deserialize(&stream);
    } else if (reader == "Box") {
      kx::Box b;
      result = b.deserialize(&stream);
    } else if (reader == "Shape") {
      kx::Shape s;
      result = s.deserialize(&stream);
    } else {
      kx::Animation a;
      a.setName("before");
      result = a.deserialize(&stream);
      EXPECT_EQ(a.getName(), c.name_after);
    }
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(stream.good());
    EXPECT_EQ(kxtest::countContaining(messages(), error_line) - errors_before, 1)
        << "one stream error line per failed read";
  }
}

TEST_F(ValueSerializeTest, AShapeRecordWithValuesOutsideTheirRangeKeepsTheOldOnes) {
  kx::Shape shape;
  shape.setType(kx::SQUARE);
  shape.setColor(kx::RED);
  // Type 9 and colour 1234 name no valid value, while size 2 and opacity 0x10 are good. The read
  // still returns 0, since the stream itself was complete, and each field is judged on its own.
  std::stringstream stream(u32(9) + f32(2) + u32(1234) + std::string("\x10", 1));
  EXPECT_EQ(shape.deserialize(&stream), 0);
  EXPECT_EQ(shape.getType(), kx::SQUARE);
  EXPECT_EQ(shape.getColor(), kx::RED);
  EXPECT_EQ(shape.getSize(), 2);
  EXPECT_EQ(shape.getOpacity(), 0x10);
}

}  // namespace
