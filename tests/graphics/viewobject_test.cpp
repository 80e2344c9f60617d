// ViewObject in a started (headless) engine with the default 80 x 24 view: placing,
// border, value, view events and the modified bits.
#include "graphics/ViewObject.h"

#include <gtest/gtest.h>

#include "core/EventView.h"
#include "core/Utf8.h"
#include "core/utility.h"
#include "graphics/DisplayManager.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"

using kx::Vector;
using kx::ViewObject;

namespace {

// Every test here creates its ViewObjects with plain new after SetUp, because the expected
// positions come from the 80 x 24 view that the started engine provides.
class ViewObjectTest : public kxtest::EngineFixture {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an engine
  // that did not start.
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_F(ViewObjectTest, FreshObjectSitsAtTheTopCentre) {
  ViewObject *v = new ViewObject;
  EXPECT_EQ(v->getPosition(), Vector(40, 1));
  EXPECT_EQ(v->getLocation(), kx::TOP_CENTER);
  EXPECT_EQ(v->getType(), "ViewObject");
  EXPECT_EQ(v->getSolidness(), kx::SPECTRAL);
  EXPECT_EQ(v->getAltitude(), 4);
  EXPECT_EQ(v->getViewString(), "");
  EXPECT_EQ(v->getValue(), 0);
  EXPECT_TRUE(v->getBorder());
  EXPECT_TRUE(v->getDrawValue());
  EXPECT_EQ(v->getColor(), kx::WHITE);
  // The string is padding, the empty label, a space before the value, the value and padding again,
  // which gives two spaces, "0" and one space.
  EXPECT_EQ(v->displayString(), "  0 ");
  // The mask leaves other bits out of the check, so a new object may carry more than these two.
  EXPECT_EQ(v->getModified() & (kx::VALUE | kx::APPEARANCE), kx::VALUE | kx::APPEARANCE);
  EXPECT_EQ(v->getEventNames(), std::vector<std::string>{kx::VIEW_EVENT});
}

// The column is the same with and without a border; only the row differs, hence one x and two y
// values.
struct LocationCase {
  kx::ViewObjectLocation location;
  float x, y_border, y_plain;
};

// Columns are the middles of the view's thirds: 80 / 6, 40 and 80 * 5 / 6. A bordered object needs
// a free row for its dashes, so it sits on row 1 at the top and row 22 at the bottom, while a
// plain one uses the outermost rows, 0 and 23.
TEST_F(ViewObjectTest, NineLocationsWithAndWithoutBorder) {
  const LocationCase cases[] = {
      {kx::TOP_LEFT, 80.0f / 6, 1, 0},        {kx::TOP_CENTER, 40, 1, 0},
      {kx::TOP_RIGHT, 80.0f * 5 / 6, 1, 0},   {kx::CENTER_LEFT, 80.0f / 6, 12, 11},
      {kx::CENTER_CENTER, 40, 12, 11},        {kx::CENTER_RIGHT, 80.0f * 5 / 6, 12, 11},
      {kx::BOT_LEFT, 80.0f / 6, 22, 23},      {kx::BOT_CENTER, 40, 22, 23},
      {kx::BOT_RIGHT, 80.0f * 5 / 6, 22, 23},
  };
  ViewObject *v = new ViewObject;
  for (const LocationCase &c : cases) {
    SCOPED_TRACE(kx::toString(c.location));
    // The object is shared by all cases and the previous pass left it without a border, so the
    // border has to come back before the bordered row is checked.
    v->setBorder(true);
    v->setLocation(c.location);
    EXPECT_EQ(v->getLocation(), c.location);
    EXPECT_FLOAT_EQ(v->getPosition().getX(), c.x);
    EXPECT_FLOAT_EQ(v->getPosition().getY(), c.y_border);
    // Dropping the border moves it to the row the location gives without one.
    v->setBorder(false);
    EXPECT_EQ(v->getLocation(), c.location);
    EXPECT_FLOAT_EQ(v->getPosition().getX(), c.x);
    EXPECT_FLOAT_EQ(v->getPosition().getY(), c.y_plain);
  }
}

TEST_F(ViewObjectTest, OutOfRangeLocationsAreRefused) {
  ViewObject *v = new ViewObject;
  v->setLocation(kx::BOT_LEFT);
  const Vector where = v->getPosition();
  for (int bad : {9, -1, 100}) {
    SCOPED_TRACE(bad);
    // Clearing the bits first means that any bit found afterwards was set by the refused call.
    v->setModified(0);
    v->setLocation(static_cast<kx::ViewObjectLocation>(bad));
    EXPECT_EQ(v->getPosition(), where);
    EXPECT_EQ(v->getLocation(), kx::BOT_LEFT);
    EXPECT_EQ(v->getModified(), 0u);
    // The message contains the refused number, so each pass finds one match even though the lines
    // of earlier passes are still in the log.
    EXPECT_EQ(kxtest::countMessages(messages(),
                                    "ViewObject::setLocation(): Warning! Location out of range (" +
                                        std::to_string(bad) + "). Ignored."),
              1);
  }
}

TEST_F(ViewObjectTest, MovingForgetsTheLocationAndTheBorderNoLongerMovesIt) {
  ViewObject *v = new ViewObject;
  EXPECT_EQ(v->setPosition(Vector(40, 1)), 0);  // unchanged: keeps the location
  EXPECT_EQ(v->getLocation(), kx::TOP_CENTER);
  v->setModified(0);
  EXPECT_EQ(v->setPosition(Vector(10, 5)), 0);
  EXPECT_EQ(v->getLocation(), kx::NO_LOCATION);
  EXPECT_EQ(v->getModified(), kx::POSITION | kx::APPEARANCE);
  // At TOP_CENTER this call would move the object from row 1 to row 0; with NO_LOCATION there is
  // no row to recompute, so (10, 5) stays.
  v->setBorder(false);
  EXPECT_EQ(v->getPosition(), Vector(10, 5));
}

TEST_F(ViewObjectTest, ViewEventsWithItsTagSetOrAddTheValue) {
  ViewObject *points = new ViewObject;
  points->setViewString("Points:");
  points->setValue(42);
  ViewObject *health = new ViewObject;
  health->setViewString("Health:");
  health->setValue(7);
  // The cases run in order on the same two objects, so the values carry over: points goes 42 + 10
  // = 52, is set to 10, then 10 - 15 = -5, while health goes 7 + 3 = 10.
  struct Case {
    const char *tag;
    int value;
    bool delta;
    int points_after, health_after;
  } const cases[] = {
      {"Points:", 10, true, 52, 7}, {"Points:", 10, false, 10, 7},  {"Points:", -15, true, -5, 7},
      {"Health:", 3, true, -5, 10}, {"points:", 99, false, -5, 10},  // tags compare exactly
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    const kx::EventView e(c.tag, c.value, c.delta);
    // The handler returns 1 only when the tag is the object's own view string, and 0 for a tag it
    // ignores.
    EXPECT_EQ(points->eventHandler(&e), std::string(c.tag) == "Points:" ? 1 : 0);
    health->eventHandler(&e);
    EXPECT_EQ(points->getValue(), c.points_after);
    EXPECT_EQ(health->getValue(), c.health_after);
  }
  // Through the world manager, which dispatches view events to every view object.
  const kx::EventView e("Health:", 5, true);
  // The result is 2 although only health changes, 10 + 5 = 15: it counts the objects the event was
  // handed to, not those whose tag matched.
  EXPECT_EQ(kx::WorldManager::getInstance().onEvent(&e), 2);
  EXPECT_EQ(health->getValue(), 15);
  // Other events go to the object's default handling.
  const kx::EventStep step(1);
  EXPECT_EQ(points->eventHandler(&step), 0);
}

TEST_F(ViewObjectTest, SettersMarkOnlyRealChanges) {
  ViewObject *v = new ViewObject;
  // Each action derives its argument from the object's current state, so a case stays "same" or
  // "new" whatever the earlier ones left behind. The lambdas capture nothing, which lets them
  // convert to plain function pointers.
  struct Case {
    const char *name;
    void (*apply)(ViewObject *);
    unsigned int bits;
  } const cases[] = {
      {"same value", [](ViewObject *o) { o->setValue(o->getValue()); }, 0},
      {"new value", [](ViewObject *o) { o->setValue(o->getValue() + 1); }, kx::VALUE},
      {"same string", [](ViewObject *o) { o->setViewString(o->getViewString()); }, 0},
      {"new string", [](ViewObject *o) { o->setViewString(o->getViewString() + "x"); },
       kx::APPEARANCE},
      {"same colour", [](ViewObject *o) { o->setColor(o->getColor()); }, 0},
      {"new colour",
       [](ViewObject *o) { o->setColor(o->getColor() == kx::RED ? kx::BLUE : kx::RED); },
       kx::APPEARANCE},
      {"same draw value", [](ViewObject *o) { o->setDrawValue(o->getDrawValue()); }, 0},
      {"new draw value", [](ViewObject *o) { o->setDrawValue(!o->getDrawValue()); },
       kx::APPEARANCE},
      {"same border", [](ViewObject *o) { o->setBorder(o->getBorder()); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    v->setModified(0);
    c.apply(v);
    EXPECT_EQ(v->getModified(), c.bits);
  }
}

TEST_F(ViewObjectTest, DisplayStringFollowsBorderAndDrawValue) {
  ViewObject *v = new ViewObject;
  v->setViewString("Points:");
  v->setValue(42);
  // The value adds a space and its digits after the label, and the border adds one space at either
  // end. A bordered draw makes five display calls, the text, two rows of dashes and two bars, and
  // their failures add up to -5.
  struct Case {
    bool border, draw_value;
    const char *text;
    int headless_result;  // each display call fails headless: -1 apiece
  } const cases[] = {
      {true, true, " Points: 42 ", -5},
      {true, false, " Points: ", -5},
      {false, true, "Points: 42", -1},
      {false, false, "Points:", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    v->setBorder(c.border);
    v->setDrawValue(c.draw_value);
    EXPECT_EQ(v->displayString(), c.text);
    EXPECT_EQ(v->draw(), c.headless_result);
  }
}

// The position is the text's centre: where the first character lands, for odd and even
// lengths, as the value gains digits, and with the border around it.
TEST_F(ViewObjectTest, TheTextIsCentredOnThePosition) {
  // The first column is x minus half the length, rounded down: "Points: 1234" has 12 characters,
  // so 40 - 6 = 34, and "Points: 7" has 9, so 40 - 4 = 36. With a border the bars count too: 14
  // characters start at 40 - 7 = 33.
  struct Case {
    const char *label;
    int value;
    bool border, draw_value;
    float x;
    int first;         // the column of the text's first character
    const char *text;  // the row drawn from there (bars included with a border)
  } const cases[] = {
      {"Lives", 0, false, false, 2, 0, "Lives"},         // 5: centred exactly
      {"Life", 0, false, false, 2, 0, "Life"},           // 4: one more on the left
      {"Points:", 7, false, true, 40, 36, "Points: 7"},  // 9: four on each side
      {"Points:", 1234, false, true, 40, 34, "Points: 1234"},
      {"Points:", 42, true, true, 40, 33, "| Points: 42 |"},
      {"Héros", 0, false, false, 2, 0, "Héros"},        // 5 code points in 6 bytes
      {"Ωmega", 3, true, true, 40, 35, "| Ωmega 3 |"},  // bars and dashes by code points
  };
  kx::DisplayManager &display = kx::DisplayManager::getInstance();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ViewObject *v = new ViewObject;
    v->setViewString(c.label);
    v->setValue(c.value);
    v->setBorder(c.border);
    v->setDrawValue(c.draw_value);
    // Row 5 leaves row 4 free for the dashes that are checked below.
    v->setPosition(Vector(c.x, 5));
    // The result is not checked because drawing reports failure when headless, yet the screen
    // cells are still recorded and can be read back.
    v->draw();
    // Decoding first makes the length a count of cells; bytes would put the last column too far
    // right for "Héros" and "Ωmega".
    const std::u32string text = kx::decodeUtf8(c.text);
    const int last = c.first + static_cast<int>(text.size()) - 1;
    std::u32string row;
    // The whole row is scanned, so a stray character anywhere on it would break the comparison.
    // Spaces inside the text count as drawn cells.
    for (int column = 0; column < 80; ++column) {
      const kx::ScreenCell cell = display.getScreenCell(column, 5);
      if (cell.drawn) row += cell.ch;
    }
    EXPECT_EQ(kx::encodeUtf8(row), c.text);
    // For text starting at column 0 this asks for column -1, which has to read as not drawn.
    EXPECT_FALSE(display.getScreenCell(c.first - 1, 5).drawn);
    EXPECT_EQ(display.getScreenCell(c.first, 5).ch, text[0]);
    EXPECT_TRUE(display.getScreenCell(last, 5).drawn);
    EXPECT_FALSE(display.getScreenCell(last + 1, 5).drawn);
    // Dashes run between the bars, from first + 1 to last - 1; without a border the same cells
    // must be empty.
    EXPECT_EQ(display.getScreenCell(c.first + 1, 4).drawn, c.border) << "dashes above";
    EXPECT_EQ(display.getScreenCell(last - 1, 4).drawn, c.border) << "dashes above";
    EXPECT_FALSE(display.getScreenCell(last + 1, 4).drawn) << "no dash past the bar";
    display.presentFrame();  // a clear screen for the next
    kx::WorldManager::getInstance().markForDelete(v);
  }
}

}  // namespace
