// The engine's event classes: type names and defaults.

#include <gtest/gtest.h>

#include <string>

#include "core/Event.h"
#include "core/EventCollision.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/EventOut.h"
#include "core/EventView.h"
#include "core/utility.h"

namespace {

TEST(Events, TypeNames) {
  EXPECT_EQ(kx::Event().getType(), "kx-undefined");
  EXPECT_EQ(kx::EventStep(7).getType(), "kx-step");
  EXPECT_EQ(kx::EventStep(7).getStepCount(), 7);
  EXPECT_EQ(kx::EventKeyboard().getType(), "kx-keyboard");
  EXPECT_EQ(kx::EventMouse().getType(), "kx-mouse");
  EXPECT_EQ(kx::EventCollision().getType(), "kx-collision");
  EXPECT_EQ(kx::EventOut().getType(), "kx-out");
  EXPECT_EQ(kx::EventView("Points", 1, true).getType(), "kx-view");
}

// The type is read in place from a living event, and copied out of a temporary one.
TEST(Events, TypeIsReadInPlaceAndCopiedFromATemporary) {
  kx::Event e;
  const std::string &type = e.getType();
  // Equal addresses show that getType() on a named event hands out the event's own string, so the
  // setType() below is visible through the reference taken before it.
  EXPECT_EQ(&type, &e.getType());
  e.setType("Custom");
  EXPECT_EQ(type, "Custom");
  // Initialising a string by value makes a copy, which the next setType() cannot reach.
  const std::string copy = e.getType();
  e.setType("Other");
  EXPECT_EQ(copy, "Custom");
  // Bound to a reference, a temporary's type outlives the event.
  const std::string &kept = kx::EventStep(1).getType();
  EXPECT_EQ(kept, "kx-step");
}

TEST(Events, DefaultsAndFields) {
  kx::EventKeyboard k;
  EXPECT_EQ(k.getKey(), -1);
  EXPECT_EQ(k.getKeyboardAction(), -1);
  // The default of -1 is no key, so its text is empty.
  EXPECT_EQ(kx::toString(k.getKey()), "");
  k.setKey(kx::Keyboard::Q);
  k.setKeyboardAction(kx::KEY_HELD);
  // Letters run on from A at 36, so Q, sixteen letters later, is 36 + 16 = 52.
  EXPECT_EQ(k.getKey(), 52);
  EXPECT_EQ(k.getKeyboardAction(), 2);

  kx::EventMouse m;
  EXPECT_EQ(m.getMouseAction(), -1);
  EXPECT_EQ(m.getMouseButton(), -1);
  EXPECT_EQ(m.getMousePosition(), kx::Vector(0, 0));

  kx::EventCollision c(nullptr, nullptr, kx::Vector(2, 3));
  EXPECT_EQ(c.getPosition(), kx::Vector(2, 3));

  // The sign of the value does not tell a change from a new total; that is carried by the last
  // argument alone.
  const kx::EventView absolute("Points", 50, false), delta("Health", -10, true);
  EXPECT_EQ(absolute.getTag(), "Points");
  EXPECT_EQ(absolute.getValue(), 50);
  EXPECT_FALSE(absolute.getDelta());
  EXPECT_EQ(delta.getValue(), -10);
  EXPECT_TRUE(delta.getDelta());
}

// The checks pin the ends of each run: 24 to 35 holds the 12 function keys, 36 to 61 the 26
// letters and 62 to 71 the ten digits, with 0 after 9. A key inserted inside a run moves its upper
// end.
TEST(Events, KeyNumbersMatchTheTable) {
  EXPECT_EQ(kx::Keyboard::F1, 24);
  EXPECT_EQ(kx::Keyboard::F12, 35);
  EXPECT_EQ(kx::Keyboard::A, 36);
  EXPECT_EQ(kx::Keyboard::Z, 61);
  EXPECT_EQ(kx::Keyboard::NUM1, 62);
  EXPECT_EQ(kx::Keyboard::NUM0, 71);
  EXPECT_EQ(kx::Keyboard::BACKSPACE, 72);
  EXPECT_EQ(kx::Keyboard::LEFT_BRACKET, 74);
  EXPECT_EQ(kx::Keyboard::BACKTICK, 76);
}

}  // namespace
