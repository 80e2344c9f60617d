// Shapes drawn in a real window: where each figure lands, its colour and opacity.
#include <string>

#include "core/LogManager.h"
#include "display_window.h"
#include "graphics/Shape.h"

using kxtest::DisplayWindow;
using kxtest::exactly;
using kxtest::findPixels;
using kxtest::GREY;
using kxtest::PixelBox;

// At cell (10, 10) the shape's point is pixel (128, 320). Expected extents of each figure
// with the default size 24 and font scale 2, worked out from its points:
//  circle: 10 points, radius 24, top-left (116, 308): x 117.2..162.8, y 308..356
//  square: 4 points, radius 12, turned 45 degrees about its top-left corner (140, 306.29):
//          x 131.5..148.5, y 314.8..331.7
//  triangle: 3 points, radius 12, top-left (116, 308): x 117.6..138.4, y 308..326
struct ShapeCase {
  const char *name;
  kx::ShapeType type;
  float size;
  float left, right, top, bottom;
};

class ShapeDrawing : public DisplayWindow, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeDrawing, FigureLandsWhereItsPointsSay) {
  const ShapeCase &c = GetParam();
  ASSERT_EQ(startWindow(), 0);
  kx::Shape shape;
  shape.setType(c.type);
  shape.setSize(c.size);
  shape.setColor(kx::GREEN);
  window().clear(GREY);
  shape.draw(kx::Vector(10, 10));
  const PixelBox box = findPixels(grab(), exactly(sf::Color::Green));
  ASSERT_FALSE(box.empty());
  EXPECT_NEAR(box.left, c.left, 1.0);
  EXPECT_NEAR(box.right + 1, c.right, 1.0);
  EXPECT_NEAR(box.top, c.top, 1.0);
  EXPECT_NEAR(box.bottom + 1, c.bottom, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, ShapeDrawing,
    ::testing::Values(ShapeCase{"Circle", kx::CIRCLE, 24, 117.2f, 162.8f, 308, 356},
                      ShapeCase{"Square", kx::SQUARE, 24, 131.5f, 148.5f, 314.8f, 331.7f},
                      ShapeCase{"Triangle", kx::TRIANGLE, 24, 117.6f, 138.4f, 308, 326},
                      // 5 points: a pentagon of radius 5 about top-left (125.5, 317.5).
                      ShapeCase{"SmallCircle", kx::CIRCLE, 5, 125.7f, 135.3f, 317.5f, 327.5f}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST_F(DisplayWindow, ShapeColoursOpacityAndState) {
  kx::LogManager::getInstance().setLogLevel(25);
  ASSERT_EQ(startWindow(), 0);
  kx::Shape shape;
  window().clear(sf::Color::Black);

  // A named colour fills the shape's own components at its first draw.
  shape.setColor(kx::RED);
  shape.draw(kx::Vector(5, 5));
  unsigned char r = 0, g = 0, b = 0;
  shape.getRGB(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  EXPECT_GT(findPixels(grab(), exactly(sf::Color::Red)).count, 100);

  // Custom components stay as given; opacity blends over the black window.
  shape.setRGB(10, 200, 30);
  shape.setOpacity(128);
  shape.draw(kx::Vector(20, 5));
  shape.getRGB(r, g, b);
  EXPECT_EQ(g, 200);
  const sf::Image image = grab();
  const sf::Color middle = image.getPixel(static_cast<unsigned>(20 * 12.8f + 12), 5 * 32 + 12);
  EXPECT_NEAR(middle.g, 100, 3);
  EXPECT_NEAR(middle.r, 5, 3);

  // A circle drawn after a square is not turned: its box is the circle's.
  window().clear(GREY);
  kx::Shape square;
  square.setType(kx::SQUARE);
  square.draw(kx::Vector(40, 10));
  kx::Shape circle;
  circle.setColor(kx::GREEN);
  circle.draw(kx::Vector(10, 10));
  const PixelBox box = findPixels(grab(), exactly(sf::Color::Green));
  EXPECT_NEAR(box.left, 117.2, 1.0);
  EXPECT_NEAR(box.top, 308, 1.0);

  EXPECT_EQ(kxtest::countMessages(messages(), "Shape::draw(): Drawing at (128.00, 320.00)"), 1);
  kx::LogManager::getInstance().setLogLevel(0);
}

TEST_F(DisplayWindow, ShakeDoesNotMoveShapes) {
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  dm.shakeScreen(20, 20, 5);
  ASSERT_EQ(dm.presentFrame(), 0);
  window().clear(GREY);
  kx::Shape shape;
  shape.setColor(kx::GREEN);
  shape.draw(kx::Vector(10, 10));
  const PixelBox box = findPixels(grab(), exactly(sf::Color::Green));
  EXPECT_NEAR(box.left, 117.2, 1.0);
  EXPECT_NEAR(box.top, 308, 1.0);
}

TEST_F(DisplayWindow, UndefinedShapeDrawsNothing) {
  ASSERT_EQ(startWindow(), 0);
  kx::Shape shape;
  shape.setType(kx::UNDEFINED_SHAPE);
  window().clear(GREY);
  shape.draw(kx::Vector(10, 10));
  EXPECT_TRUE(findPixels(grab(), kxtest::anythingBut(GREY)).empty());
}
