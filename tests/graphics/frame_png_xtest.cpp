// Draws one frame with a sprite, text in the three justifications and the three shapes,
// checks where each landed and keeps the picture as build/artifacts/frame.png.
#include <filesystem>
#include <string>

#include "display_window.h"
#include "graphics/Shape.h"
#include "graphics/Sprite.h"

using kxtest::DisplayWindow;
using kxtest::findPixels;
using kxtest::PixelBox;
using kxtest::tinted;

namespace {

const float CW = 12.8f, CH = 32.0f;  // default cell size in pixels

// Pixel bounds of a run of cells, with room for glyphs that overhang their cell.
struct Area {
  int left, top, right, bottom;
};
Area cells(float first_column, float last_column, float first_row, float last_row) {
  return {static_cast<int>(first_column * CW) - 2, static_cast<int>(first_row * CH),
          static_cast<int>((last_column + 1) * CW + 4), static_cast<int>((last_row + 1) * CH + 7)};
}

void expectInside(const PixelBox &box, const Area &area, const char *what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, area.left);
  EXPECT_GE(box.top, area.top);
  EXPECT_LE(box.right, area.right);
  EXPECT_LE(box.bottom, area.bottom);
}

}  // namespace

TEST_F(DisplayWindow, FramePictureWithSpriteTextAndShapes) {
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  window().clear(sf::Color::Black);

  // A two-frame sprite, its second frame drawn centred on (12, 5), '.' transparent.
  kx::Sprite ship(2);
  ship.setWidth(9);
  ship.setHeight(3);
  ship.setColor(kx::GREEN);
  ASSERT_EQ(ship.pushFrame(kx::Frame(9, 3, "...___.....[_O_]>>(=====)--")), 0);
  ASSERT_EQ(ship.pushFrame(kx::Frame(9, 3, "...___.....[_O_]>.(=====)-.")), 0);
  ASSERT_EQ(ship.draw(1, kx::Vector(12, 5), '.'), 0);

  // Text about column 40, with guide bars in that column above and below.
  ASSERT_EQ(dm.drawCharacter(kx::Vector(40, 9), '|', kx::WHITE), 0);
  ASSERT_EQ(dm.drawText(kx::Vector(40, 10), "left from 40", kx::JUSTIFY_LEFT, kx::YELLOW), 0);
  ASSERT_EQ(dm.drawText(kx::Vector(40, 11), "centred on 40", kx::JUSTIFY_CENTER, kx::CYAN), 0);
  ASSERT_EQ(dm.drawText(kx::Vector(40, 12), "right to 40", kx::JUSTIFY_RIGHT, kx::MAGENTA), 0);
  ASSERT_EQ(dm.drawCharacter(kx::Vector(40, 13), '|', kx::WHITE), 0);

  // The three shapes on row 18.
  kx::Shape circle, square, triangle;
  circle.setColor(kx::RED);
  square.setType(kx::SQUARE);
  square.setColor(kx::BLUE);
  triangle.setType(kx::TRIANGLE);
  triangle.setRGB(200, 90, 60);
  circle.draw(kx::Vector(20, 18));
  square.draw(kx::Vector(40, 18));
  triangle.draw(kx::Vector(60, 18));

  const sf::Image image = grab();
  const std::string dir = std::string(KX_BINARY_DIR) + "/artifacts";
  std::filesystem::create_directories(dir);
  const std::string png = dir + "/frame.png";
  ASSERT_TRUE(image.saveToFile(png));

  // What was written reads back as the same picture.
  sf::Image written;
  ASSERT_TRUE(written.loadFromFile(png));
  ASSERT_EQ(written.getSize(), sf::Vector2u(1024, 768));
  int differing = 0;
  for (unsigned y = 0; y < 768; y += 3)
    for (unsigned x = 0; x < 1024; x += 3)
      differing += written.getPixel(x, y) != image.getPixel(x, y);
  EXPECT_EQ(differing, 0);

  // Each part is where it belongs: the sprite's 9 x 3 cells centred on (12, 5) are
  // columns 8 to 16, rows 4 to 6; the texts cover 40..51, 34..46 and 29..39.
  expectInside(findPixels(image, tinted(sf::Color::Green)), cells(8, 16, 4, 6), "sprite");
  expectInside(findPixels(image, tinted(sf::Color::Yellow)), cells(40, 51, 10, 10), "left");
  expectInside(findPixels(image, tinted(sf::Color::Cyan)), cells(34, 46, 11, 11), "centre");
  expectInside(findPixels(image, tinted(sf::Color::Magenta)), cells(29, 39, 12, 12), "right");
  // Shapes: a circle of radius 24 about (256, 576), a square and a triangle near
  // their points (512, 576) and (768, 576).
  const PixelBox red = findPixels(image, kxtest::exactly(sf::Color::Red));
  expectInside(red, {256 - 13, 576 - 13, 256 + 37, 576 + 37}, "circle");
  expectInside(findPixels(image, kxtest::exactly(sf::Color::Blue)),
               {512 - 20, 576 - 30, 512 + 30, 576 + 30}, "square");
  expectInside(findPixels(image, kxtest::exactly(sf::Color(200, 90, 60))),
               {768 - 13, 576 - 13, 768 + 13, 576 + 7}, "triangle");
  // The sprite's transparent cells were not painted: the top-left cell is still black.
  const PixelBox top_left =
      findPixels(image, kxtest::anythingBut(sf::Color::Black), static_cast<int>(8 * CW),
                 static_cast<int>(4 * CH + 7), static_cast<int>(9 * CW), static_cast<int>(5 * CH));
  EXPECT_TRUE(top_left.empty());
}
