// A view object whose text is far wider than the view draws only the columns that can
// show, and the window shows exactly what drawing every character would show.

#include <gtest/gtest.h>

#include <string>

#include "core/utility.h"
#include "display_window.h"
#include "graphics/ViewObject.h"
#include "world/WorldManager.h"

using kxtest::DisplayWindow;

namespace {

// One text and where it is centred. The lengths all exceed the view's 80 columns, so at least one
// end is cut off in every case.
struct ClipCase {
  const char *name;
  std::size_t length;
  float x;  // view column of the object
  bool border;
};

// What the view object's drawing did before it cut long texts: every character.
void drawEveryCharacter(const kx::ViewObject &vo, const std::string &s) {
  const kx::DisplayManager &display = kx::DisplayManager::getInstance();
  const kx::Vector p = kx::viewToWorld(vo.getPosition());
  display.drawText(p, s, kx::JUSTIFY_CENTER, vo.getColor());
  if (!vo.getBorder()) return;
  const float n = static_cast<float>(s.size());
  // Whole-number half, to agree with centred text: 333 characters give 166, so the text runs from
  // x - 166 to x + 166 and the bars stand just outside it, at x - 167 and x + 167.
  const float h = static_cast<float>(s.size() / 2);
  const std::string dashes(s.size(), '-');
  display.drawText(kx::Vector(p.getX(), p.getY() - 1), dashes, kx::JUSTIFY_CENTER, vo.getColor());
  display.drawText(kx::Vector(p.getX(), p.getY() + 1), dashes, kx::JUSTIFY_CENTER, vo.getColor());
  display.drawCharacter(kx::Vector(p.getX() - h - 1, p.getY()), '|', vo.getColor(), 0);
  display.drawCharacter(kx::Vector(p.getX() - h - 1 + n + 1, p.getY()), '|', vo.getColor(), 0);
}

TEST_F(DisplayWindow, LongViewTextsShowExactlyTheirVisibleColumns) {
  ASSERT_EQ(startWindow(), 0);
  const ClipCase cases[] = {
      {"wide, centred", 5000, 40, true},         {"wide, near the left", 5000, 3, true},
      {"wide, near the right", 5001, 77, false}, {"just wider than the view", 95, 40, true},
      {"odd and off centre", 333, 61.5f, true},
  };
  for (const ClipCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string label(c.length, ' ');
    // Runs through the characters 'A' to 'z' in steps of 7. As 7 and 58 share no factor, the
    // pattern repeats only after 58 characters, so a text cut at the wrong column shows different
    // glyphs. There are no blanks in it.
    for (std::size_t i = 0; i < c.length; i++) label[i] = static_cast<char>('A' + (i * 7) % 58);
    kx::ViewObject *p_vo = new kx::ViewObject;
    p_vo->setBorder(c.border);
    p_vo->setViewString(label);
    p_vo->setPosition(kx::Vector(c.x, 10));
    p_vo->setColor(kx::YELLOW);
    // Presenting clears the window, so each grab holds one drawing only; the same is done before
    // the reference drawing and after it.
    kx::DisplayManager::getInstance().presentFrame();
    p_vo->draw();
    const sf::Image cut = grab();
    kx::DisplayManager::getInstance().presentFrame();
    // Uses the string the object itself displays, not the label, so both drawings start from the
    // same text.
    drawEveryCharacter(*p_vo, p_vo->displayString());
    const sf::Image every = grab();
    kx::DisplayManager::getInstance().presentFrame();
    // Must stop the test on a mismatch, since the loop reads both images with the first one's
    // bounds.
    ASSERT_EQ(cut.getSize(), every.getSize());
    int differ = 0;
    for (unsigned y = 0; y < cut.getSize().y; y++)
      for (unsigned x = 0; x < cut.getSize().x; x++)
        differ += cut.getPixel(x, y) != every.getPixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels differ from drawing every character";
    // Two blank images would also be equal, so some yellow has to be there.
    const kxtest::PixelBox text = kxtest::findPixels(cut, kxtest::tinted(sf::Color::Yellow));
    EXPECT_FALSE(text.empty()) << "nothing of the text shows";
    // Removed before the next case; update() follows because marking alone only requests the
    // deletion.
    kx::WorldManager::getInstance().markForDelete(p_vo);
    kx::WorldManager::getInstance().update();
  }
}

}  // namespace
