// The byte stream of objects and view objects: exact layouts, round trips, bad input.

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/utility.h"
#include "graphics/ViewObject.h"
#include "paths/Path.h"
#include "support/engine_fixture.h"
#include "support/le_bytes.h"
#include "world/Object.h"
#include "world/Particle.h"
#include "world/WorldManager.h"

namespace {

using kxtest::b8;
using kxtest::f32;
using kxtest::i32;
using kxtest::str;
using kxtest::u32;
using kxtest::u64;
using kxtest::vec;

// Serialising is not a pure read: it clears the modified bits of what it wrote. An attr of 0
// writes whatever has changed since the last call, so a second call with 0 gives only an empty
// mask.
std::string bytesOf(kx::Object &o, unsigned int attr) {
  std::stringstream ss;
  EXPECT_EQ(o.serialize(&ss, attr), 0);
  return ss.str();
}

class ObjectSerializeTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_F(ObjectSerializeTest, ANewObjectWritesEveryAttributeInStreamOrderThenNothing) {
  auto *p_o = new kx::Object;
  p_o->setType("Hero");
  const kx::Shape shape = p_o->getShape();
  // The mask 0x3FFFF has its low 18 bits set, one for each attribute of an object, since a new
  // object counts as wholly modified. The values follow without tags or padding, so the reader
  // depends on this exact order.
  const std::string expected = u32(0x3FFFF) + i32(p_o->getId()) + b8(true) + b8(true) +
                               i32(0)  // id, active, visible, events
                               + vec(-0.5f, -0.5f) + f32(0.99f) + f32(0.99f)  // box
                               + vec(1, 1)                                    // position
                               + u64(4) + "Hero"                              // type
                               + u64(0) + i32(0) + i32(0)     // animation: no sprite
                               + i32(2) + i32(0) + b8(false)  // altitude, HARD, no-soft
                               + vec(0, 0) + f32(0)           // direction before speed
                               + vec(0, 0)                    // acceleration
                               + i32(-1) + f32(shape.getSize()) + i32(kx::WHITE) +
                               std::string("\xff", 1)  // shape
                               + b8(false)             // follow-path before path
                               + u64(0)                // path
                               + b8(false);            // avoid-collisions
  EXPECT_EQ(bytesOf(*p_o, 0), expected);
  EXPECT_EQ(p_o->getModified(), 0u);
  // With no bit set the stream is just the four bytes of the mask.
  EXPECT_EQ(bytesOf(*p_o, 0), u32(0)) << "nothing changed since";
}

TEST_F(ObjectSerializeTest, SelectedAttributesAndChangesGiveExactStreams) {
  auto *p_o = new kx::Object;
  p_o->setPosition(kx::Vector(3.5f, -2));
  // An explicit mask writes those attributes and clears only their bits.
  EXPECT_EQ(bytesOf(*p_o, kx::POSITION), u32(0x20) + vec(3.5f, -2));
  // Position is bit 0x20. The other 17 bits are still set from construction, leaving 0x3FFDF.
  EXPECT_EQ(p_o->getModified(), 0x3FFFFu & ~0x20u);

  // The result is dropped on purpose: the call clears the remaining bits, so that the next stream
  // shows only the velocity.
  bytesOf(*p_o, 0);
  p_o->setVelocity(kx::Vector(3, 4));
  // A velocity is stored as direction and speed. (3, 4) has length 5, so it is written as (0.6,
  // 0.8) and 5, under the two bits that make up 0x1800.
  EXPECT_EQ(bytesOf(*p_o, 0), u32(0x1800) + vec(0.6f, 0.8f) + f32(5));

  kx::Path path;
  path.addWaypoint(kx::Vector(1, 2));
  path.addWaypoint(kx::Vector(3, 4));
  path.addWaypoint(kx::Vector(5, 6));
  p_o->setPath(path);
  const std::string path_stream = bytesOf(*p_o, 0);
  EXPECT_EQ(path_stream, u32(0x8000) + u64(3) + vec(1, 2) + vec(3, 4) + vec(5, 6));
  // Four bytes of mask, eight of waypoint count and three vectors of eight bytes each, 36 in all.
  // The path's index is not part of the stream.
  EXPECT_EQ(path_stream.size(), 4u + 8 + 24);

  p_o->registerInterest(kx::STEP_EVENT);
  p_o->registerInterest("Bomb");
  // Interests are written as a count and then their names, in the order they were registered.
  EXPECT_EQ(bytesOf(*p_o, 0), u32(0x8) + i32(2) + str("kx-step") + str("Bomb"));

  // Bits of attributes the object does not have are written in the mask only.
  EXPECT_EQ(bytesOf(*p_o, 0x40000000u), u32(0x40000000u));
}

TEST_F(ObjectSerializeTest, AViewObjectAppendsValueAndAppearanceAfterTheObject) {
  auto *p_v = new kx::ViewObject;
  std::stringstream ss;
  ASSERT_EQ(p_v->serialize(&ss), 0);
  const std::string all = ss.str();
  std::uint32_t mask;
  std::memcpy(&mask, all.data(), 4);
  EXPECT_EQ(mask, 0x3FFFFu | kx::VALUE | kx::APPEARANCE);
  // The value comes first, then the appearance as one block: string, flag, colour, location, flag.
  const std::string tail =
      i32(0) + str("") + b8(true) + i32(kx::WHITE) + i32(kx::TOP_CENTER) + b8(true);
  // Guards the subtraction below, which would wrap round if the stream were shorter than the tail.
  ASSERT_GT(all.size(), tail.size());
  EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
  EXPECT_EQ(p_v->getModified(), 0u);

  p_v->setValue(42);
  EXPECT_EQ(bytesOf(*p_v, 0), u32(kx::VALUE) + i32(42));
  p_v->setViewString("Points");
  p_v->setColor(kx::YELLOW);
  // The whole appearance shares one bit, so changing the string and the colour also sends the
  // location and both flags again.
  EXPECT_EQ(bytesOf(*p_v, 0), u32(kx::APPEARANCE) + str("Points") + b8(true) + i32(kx::YELLOW) +
                                  i32(kx::TOP_CENTER) + b8(true));
}

// Every attribute of one object carried into another.
TEST_F(ObjectSerializeTest, EveryObjectAttributeRoundTrips) {
  // The attributes are given values unlike those of a new object wherever possible, so that one
  // lost on the way shows up as a default in the copy.
  auto *p_a = new kx::Object;
  p_a->setId(500);
  p_a->setType("Saucer");
  p_a->setBox(kx::Box(kx::Vector(-1, -0.5f), 3, 1));
  p_a->setPosition(kx::Vector(7, 8));
  p_a->setAltitude(3);
  p_a->setSolidness(kx::SOFT);
  p_a->setVelocity(kx::Vector(0, -2));
  p_a->setAcceleration(kx::Vector(0.25f, 0));
  kx::Shape shape;
  shape.setType(kx::TRIANGLE);
  shape.setSize(9);
  shape.setColor(kx::RED);
  shape.setOpacity(100);
  p_a->setShape(shape);
  kx::Path path;
  path.addWaypoint(kx::Vector(7, 8));
  path.addWaypoint(kx::Vector(9, 8));
  p_a->setPath(path);
  p_a->setAvoidCollisions(true);
  p_a->registerInterest(kx::STEP_EVENT);
  p_a->registerInterest("Bomb");
  p_a->setVisible(false);
  p_a->setActive(false);

  std::stringstream ss;
  // The explicit mask selects all 18 attributes, whether or not they count as modified.
  ASSERT_EQ(p_a->serialize(&ss, 0x3FFFF), 0);
  auto *p_b = new kx::Object;
  // This interest must be gone afterwards, because reading events replaces the list instead of
  // adding to it.
  p_b->registerInterest(kx::KEYBOARD_EVENT);
  unsigned int mask = 0;
  ASSERT_EQ(p_b->deserialize(&ss, &mask), 0);
  EXPECT_EQ(mask, 0x3FFFFu);
  EXPECT_EQ(p_b->getId(), 500);
  EXPECT_FALSE(p_b->isActive());
  EXPECT_FALSE(p_b->isVisible());
  EXPECT_EQ(p_b->getEventNames(), (std::vector<std::string>{"kx-step", "Bomb"}));
  EXPECT_EQ(p_b->getBox(), p_a->getBox());
  EXPECT_EQ(p_b->getPosition(), kx::Vector(7, 8));
  EXPECT_EQ(p_b->getType(), "Saucer");
  EXPECT_EQ(p_b->getAltitude(), 3);
  EXPECT_EQ(p_b->getSolidness(), kx::SOFT);
  EXPECT_FALSE(p_b->getNoSoft());
  // The velocity (0, -2) arrives as its two parts, direction (0, -1) and speed 2.
  EXPECT_EQ(p_b->getDirection(), kx::Vector(0, -1));
  EXPECT_EQ(p_b->getSpeed(), 2);
  EXPECT_EQ(p_b->getAcceleration(), kx::Vector(0.25f, 0));
  EXPECT_EQ(p_b->getShape().getType(), kx::TRIANGLE);
  EXPECT_EQ(p_b->getShape().getSize(), 9);
  EXPECT_EQ(p_b->getShape().getColor(), kx::RED);
  EXPECT_EQ(p_b->getShape().getOpacity(), 100);
  EXPECT_EQ(p_b->getPath().getWaypoints(), path.getWaypoints());
  EXPECT_EQ(p_b->getPath().getIndex(), 0);
  // Setting a path does not start following it, and the flag travels separately, so the copy stays
  // still.
  EXPECT_FALSE(p_b->getFollowPath());
  EXPECT_TRUE(p_b->getAvoidCollisions());
  EXPECT_EQ(p_b->getModified(), 0u) << "what arrived is not a change";
  // Nothing may be left over: an attribute read with a different size than it was written would
  // leave bytes here or run short.
  EXPECT_EQ(ss.peek(), std::char_traits<char>::eof());
  // An id larger than any in use moves the id counter past it.
  std::stringstream ids(u32(kx::ID) + i32(900));
  ASSERT_EQ(p_b->deserialize(&ids), 0);
  EXPECT_EQ(p_b->getId(), 900);
  auto *p_c = new kx::Object;
  EXPECT_EQ(p_c->getId(), 901);
}

TEST_F(ObjectSerializeTest, EveryViewObjectAttributeRoundTrips) {
  auto *p_a = new kx::ViewObject;
  p_a->setViewString("Health");
  p_a->setValue(-17);
  p_a->setBorder(false);
  p_a->setColor(kx::GREEN);
  p_a->setLocation(kx::BOT_RIGHT);
  p_a->setDrawValue(false);
  std::stringstream ss;
  // The view object's own bits have to be added to the object mask, or its value and appearance
  // would be left out.
  ASSERT_EQ(p_a->serialize(&ss, 0x3FFFF | kx::VALUE | kx::APPEARANCE), 0);
  auto *p_b = new kx::ViewObject;
  ASSERT_EQ(p_b->deserialize(&ss), 0);
  EXPECT_EQ(p_b->getViewString(), "Health");
  EXPECT_EQ(p_b->getValue(), -17);
  EXPECT_FALSE(p_b->getBorder());
  EXPECT_EQ(p_b->getColor(), kx::GREEN);
  EXPECT_EQ(p_b->getLocation(), kx::BOT_RIGHT);
  EXPECT_FALSE(p_b->getDrawValue());
  EXPECT_EQ(p_b->getPosition(), p_a->getPosition());
  // Type, solidness, altitude and interests were not set by this test; they come from the
  // ViewObject constructor and must survive being read back.
  EXPECT_EQ(p_b->getType(), "ViewObject");
  EXPECT_EQ(p_b->getSolidness(), kx::SPECTRAL);
  EXPECT_EQ(p_b->getAltitude(), kx::MAX_ALTITUDE);
  EXPECT_EQ(p_b->getEventNames(), p_a->getEventNames());
  EXPECT_EQ(ss.peek(), std::char_traits<char>::eof());
}

TEST_F(ObjectSerializeTest, ReadingAppliesOnlyWhatTheMaskNames) {
  auto *p_o = new kx::Object;
  p_o->setPosition(kx::Vector(4, 4));
  p_o->registerInterest(kx::STEP_EVENT);
  std::stringstream empty(u32(0));
  ASSERT_EQ(p_o->deserialize(&empty), 0);
  EXPECT_EQ(p_o->getPosition(), kx::Vector(4, 4));
  // Reading clears all modified bits, even with an empty mask. The position and interest set above
  // were pending changes, and they are no longer marked.
  EXPECT_EQ(p_o->getModified(), 0u);

  // EVENTS replaces the interests.
  std::stringstream events(u32(kx::EVENTS) + i32(1) + str("kx-keyboard"));
  ASSERT_EQ(p_o->deserialize(&events), 0);
  EXPECT_EQ(p_o->getEventNames(), std::vector<std::string>{"kx-keyboard"});

  // A path arrives at its first waypoint; follow-path is applied before it.
  p_o->setSpeed(1);
  std::stringstream follow(u32(kx::FOLLOW_PATH | kx::PATH) + b8(true) + u64(3) + vec(5, 4) +
                           vec(6, 4) + vec(7, 4));
  ASSERT_EQ(p_o->deserialize(&follow), 0);
  EXPECT_TRUE(p_o->getFollowPath());
  EXPECT_EQ(p_o->getPath().getIndex(), 0);
  // From (4, 4) the waypoints (5, 4), (6, 4) and (7, 4) lie one cell apart, so at speed 1 twelve
  // frames are more than enough to reach the end.
  runFrames(12);
  EXPECT_EQ(p_o->getPosition(), kx::Vector(7, 4));
  EXPECT_FALSE(p_o->getFollowPath());
}

// Streams from outside: every one fails cleanly with the stream error and no huge
// allocation; the object stays usable.
TEST_F(ObjectSerializeTest, BadStreamsAreStreamErrors) {
  struct Case {
    const char *name;
    std::string bytes;
  };
  // The sizes are chosen at the edges. 101 interests is one above the limit of 100. 2^61 waypoints
  // of eight bytes make 2^64, which wraps to 0 in 64 bits, so a length check that multiplies first
  // would let it through. The path of three has only two vectors behind it.
  const Case cases[] = {
      {"short mask", std::string("\x20\x00", 2)},
      {"position cut short", u32(kx::POSITION) + f32(1)},
      {"type longer than the stream", u32(kx::TYPE) + u64(1000) + "Hero"},
      {"type of 2^62 bytes", u32(kx::TYPE) + u64(1ull << 62)},
      {"event name longer than the stream", u32(kx::EVENTS) + i32(1) + u64(99) + "kx-step"},
      {"101 interests", u32(kx::EVENTS) + i32(101) + str("a")},
      {"two billion interests", u32(kx::EVENTS) + i32(0x7FFFFFFF)},
      {"path of 2^61 waypoints", u32(kx::PATH) + u64(1ull << 61) + vec(1, 1)},
      {"path count larger than its vectors", u32(kx::PATH) + u64(3) + vec(1, 1) + vec(2, 2)},
      {"animation name longer than the stream", u32(kx::ANIMATION) + u64(50) + "ship"},
      {"everything selected, nothing there", u32(0xFFFFFFFFu)},
  };
  // One object goes through all the cases, so each stream is read by an object that has already
  // been through the failures before it.
  auto *p_o = new kx::Object;
  p_o->setType("Keeper");
  p_o->registerInterest(kx::STEP_EVENT);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The message log keeps growing over the cases, so each one is judged by the difference:
    // exactly one new stream error.
    const int before = kxtest::countContaining(messages(), "Object::deserialize(): Error! Stream");
    std::stringstream ss(c.bytes);
    EXPECT_EQ(p_o->deserialize(&ss), -1);
    EXPECT_EQ(kxtest::countContaining(messages(), "Object::deserialize(): Error! Stream") - before,
              1);
    // A type that cannot be read in full must leave the old one in place.
    EXPECT_EQ(p_o->getType(), "Keeper");
    // These are upper bounds, not exact counts, because a failed read may keep what it had already
    // taken in, such as the two complete waypoints of the path that announced three.
    EXPECT_LE(p_o->getEventCount(), 1);
    EXPECT_LE(p_o->getPath().getCount(), 2);
  }
  // Only the streams announcing 101 and 0x7FFFFFFF interests pass the limit; the others fail for
  // lack of bytes.
  EXPECT_EQ(kxtest::countContaining(messages(), "interests, more than 100"), 2);
  // A view object's own part is checked the same way.
  auto *p_v = new kx::ViewObject;
  std::stringstream vs(u32(kx::APPEARANCE) + u64(1ull << 40) + "Points");
  EXPECT_EQ(p_v->deserialize(&vs), -1);
  EXPECT_EQ(p_v->getViewString(), "");
  // The full class name matters here, since the shorter text counted above is also contained in
  // this message.
  EXPECT_EQ(kxtest::countContaining(messages(), "ViewObject::deserialize(): Error! Stream"), 1);
}

TEST_F(ObjectSerializeTest, AParticleUsesTheObjectFormat) {
  auto *p_p = new kx::Particle(1, 10, 255, kx::RED);
  std::stringstream ss;
  ASSERT_EQ(p_p->serialize(&ss, kx::POSITION | kx::TYPE), 0);
  // The mask 0x60 is position (0x20) and type (0x40). The expected values are taken from the
  // particle, so the test does not depend on what its constructor sets.
  EXPECT_EQ(ss.str(), u32(0x60) + vec(p_p->getPosition().getX(), p_p->getPosition().getY()) +
                          str(p_p->getType()));
  // A plain object reads the particle's stream and takes over its type name, but it remains a
  // kx::Object.
  auto *p_o = new kx::Object;
  ASSERT_EQ(p_o->deserialize(&ss), 0);
  EXPECT_EQ(p_o->getType(), p_p->getType());
}

}  // namespace
