// Shapes without a window: their values, text form, type checks and the headless draw.
#include "graphics/Shape.h"

#include <gtest/gtest.h>

#include "core/LogManager.h"
#include "support/engine_fixture.h"

using kxtest::countMessages;

// Checks a shape's values and log lines in a headless engine. Each test starts the engine itself
// before it builds a shape, because the default size comes from the running display, and reads the
// results back through getters, toString() or the captured messages.
class ShapeValues : public kxtest::EngineFixture {
 protected:
  void TearDown() override {
    // The log level belongs to the singleton and outlives a test, so it goes back to 0 here, even
    // when a failed ASSERT has left the test early.
    EngineFixture::TearDown();
    kx::LogManager::getInstance().setLogLevel(0);
  }
};

TEST_F(ShapeValues, DefaultsFollowTheDisplayGeometry) {
  struct Case {
    const char *config;
    float size;
  };
  // font_scale times the smaller cell side cut to whole pixels.
  const Case cases[] = {
      {"", 24.0f},                                                      // 2 x 12 (of 12.8)
      {"font_scale:1.5,", 18.0f},                                       // 1.5 x 12
      {"window_horizontal_chars:40,window_vertical_chars:48,", 32.0f},  // 2 x 16 (of 25.6 x 16)
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.config);
    // A shape built before this start would miss the case's geometry; the stop at the end of the
    // pass lets the next configuration take effect.
    ASSERT_EQ(startEngine(std::string("headless:true,") + c.config), 0);
    const kx::Shape shape;
    EXPECT_EQ(shape.getType(), kx::CIRCLE);
    EXPECT_EQ(shape.getColor(), kx::WHITE);
    EXPECT_EQ(shape.getOpacity(), 255);
    EXPECT_FLOAT_EQ(shape.getSize(), c.size);
    stopEngine();
  }
}

TEST_F(ShapeValues, SetTypeAcceptsOnlyKnownTypes) {
  ASSERT_EQ(startEngine(), 0);
  struct Case {
    int type;
    kx::ShapeType after;
    bool warns;
  };
  // One shape runs through all the rows, so a refused value must leave the previous row's type: 3
  // after SQUARE stays SQUARE. -1 is accepted without a warning, and 1000 then leaves the shape
  // undefined.
  const Case cases[] = {{kx::SQUARE, kx::SQUARE, false},     {3, kx::SQUARE, true},
                        {kx::TRIANGLE, kx::TRIANGLE, false}, {-2, kx::TRIANGLE, true},
                        {-1, kx::UNDEFINED_SHAPE, false},    {1000, kx::UNDEFINED_SHAPE, true},
                        {kx::CIRCLE, kx::CIRCLE, false}};
  kx::Shape shape;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    // Messages pile up over the rows, so the test compares the count before and after the call.
    const int before = countMessages(messages(), "Shape::setType(): Unknown shape type " +
                                                     std::to_string(c.type) + ". Ignoring.");
    shape.setType(c.type);
    EXPECT_EQ(shape.getType(), c.after);
    EXPECT_EQ(countMessages(messages(), "Shape::setType(): Unknown shape type " +
                                            std::to_string(c.type) + ". Ignoring."),
              before + (c.warns ? 1 : 0));
  }
}

TEST_F(ShapeValues, TextForm) {
  ASSERT_EQ(startEngine(), 0);
  kx::Shape shape;
  EXPECT_EQ(shape.toString(), "circle, size 24.000000, White, 255");
  shape.setType(kx::TRIANGLE);
  shape.setSize(7.5f);
  shape.setOpacity(128);
  shape.setRGB(10, 20, 30);
  // setRGB() replaces the named colour with CUSTOM, which the text form shows as "Unknown color".
  EXPECT_EQ(shape.getColor(), kx::CUSTOM);
  EXPECT_EQ(shape.toString(), "triangle, size 7.500000, Unknown color, 128");
  shape.setType(kx::SQUARE);
  shape.setColor(kx::RED);
  EXPECT_EQ(shape.toString(), "square, size 7.500000, Red, 128");
  shape.setType(kx::UNDEFINED_SHAPE);
  EXPECT_EQ(shape.toString(), "undefined, size 7.500000, Red, 128");
}

TEST_F(ShapeValues, HeadlessDrawOnlyLogs) {
  // At this level a real draw would log "Drawing at", so finding none below means something.
  kx::LogManager::getInstance().setLogLevel(25);
  ASSERT_EQ(startEngine(), 0);
  kx::Shape shape;
  shape.setColor(kx::RED);
  for (int type = kx::CIRCLE; type <= kx::TRIANGLE; type++) {
    shape.setType(type);
    shape.draw(kx::Vector(3, 3));
  }
  EXPECT_EQ(countMessages(messages(), "Shape::draw(): DisplayManager window not defined."), 3);
  EXPECT_EQ(kxtest::countContaining(messages(), "Shape::draw(): Drawing at"), 0);
  // Nothing was drawn, so the named colour's components were never filled in.
  unsigned char r = 1, g = 1, b = 1;
  // Starting from 1 shows that getRGB() wrote the 0; a red shape drawn in a window gives 255.
  shape.getRGB(r, g, b);
  EXPECT_EQ(r, 0);
}
