// Glyph ink in a real window: a glyph wider than its cell keeps the ink that reaches into
// the next cell when that cell is drawn after it, a repeated frame, which is not drawn
// again, keeps showing exactly the frame drawn afresh, and frames composed into a picture
// show exactly the pixels of their characters drawn one glyph quad at a time.
//
// Contents: glyph ink beside blanks and across columns; a later character hiding the
// earlier in its cell; what the window shows (read from the X server) for repeated frames,
// after the game's own present and after an exposure, for frames put as composed pictures
// and frames drawn by the renderer; composed frames against glyph quads, switching between
// put and rendered frames, and a window resized from outside.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "backends/DisplayBackend.h"
#include "backends/window/WindowBackend.h"
#include "core/EngineRandom.h"
#include "display_window.h"
#include "world/WorldManager.h"

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

using kxtest::DisplayWindow;
using kxtest::findPixels;
using kxtest::GREY;
using kxtest::rectangleOf;
using kxtest::tinted;

namespace {

// The pixels of the cells of columns 9 to 12 and rows 4 to 6 (around the cell under
// test and the next one, with room for any glyph's overhang), as one vector.
std::vector<sf::Uint32> pixelsAround(const sf::Image &image) {
  std::vector<sf::Uint32> pixels;
  for (unsigned y = 4 * 32; y < 7 * 32; y++)
    for (unsigned x = 9 * 12; x < 13 * 13; x++) pixels.push_back(image.getPixel(x, y).toInteger());
  return pixels;
}

}  // namespace

// A frame is drawn either on a window that holds only the background colour, or after
// the window was handed out (anything may be in it, so the cells' rectangles are painted).
struct InkCase {
  const char *name;
  bool window_handed_out;
};

class GlyphInk : public DisplayWindow, public ::testing::WithParamInterface<InkCase> {
 protected:
  /// Starts a frame, draws `ch` in white at (10, 5) and, when `then_blank`, a blank in
  /// the next cell; returns what was drawn.
  sf::Image drawn(char ch, bool then_blank) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    dm.presentFrame();
    if (GetParam().window_handed_out) window();
    dm.drawCharacter(kx::Vector(10, 5), ch, kx::WHITE);
    if (then_blank) dm.drawCharacter(kx::Vector(11, 5), ' ', kx::WHITE);
    return grab();
  }
};

TEST_P(GlyphInk, BlankInTheNextCellTakesNoInk) {
  ASSERT_EQ(startWindow(), 0);
  // The glyphs of the default font at the default size reach into the next cell: the
  // test means something only while some do.
  int reaching = 0;
  const int next_cell_left = rectangleOf(11, 5).left;
  for (char ch = '!'; ch <= '~'; ch++) {
    SCOPED_TRACE(std::string("character '") + ch + "'");
    const sf::Image alone = drawn(ch, false);
    const sf::Image beside_blank = drawn(ch, true);
    ASSERT_GT(findPixels(alone, tinted(sf::Color::White)).count, 0);
    EXPECT_TRUE(pixelsAround(alone) == pixelsAround(beside_blank))
        << "the blank took some of the ink";
    if (findPixels(alone, tinted(sf::Color::White)).right >= next_cell_left) reaching++;
  }
  EXPECT_GT(reaching, 10);
}

INSTANTIATE_TEST_SUITE_P(Frames, GlyphInk,
                         ::testing::Values(InkCase{"BackgroundOnly", false},
                                           InkCase{"WindowHandedOut", true}),
                         [](const ::testing::TestParamInfo<InkCase> &frame) {
                           return std::string(frame.param.name);
                         });

// Cells start at fractional pixels (12.8 apart by default); an upright glyph is put on
// the nearest whole pixel, so a character has the same pixels in every column instead of
// five differently blurred versions.
TEST_F(DisplayWindow, UprightCharacterLooksTheSameInEveryColumn) {
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  for (const char ch : {'W', 'o', '0', '@'}) {
    SCOPED_TRACE(std::string("character '") + ch + "'");
    // The ink of `ch` drawn alone in `column` of row 5, from the glyph's own left pixel.
    auto ink = [&](int column) {
      dm.presentFrame();
      dm.drawCharacter(kx::Vector(static_cast<float>(column), 5), ch, kx::WHITE);
      const sf::Image image = grab();
      const kxtest::PixelBox box = findPixels(image, tinted(sf::Color::White));
      std::vector<sf::Uint32> pixels;
      for (int y = 5 * 32; y < 7 * 32; y++)
        for (int x = box.left; x < box.left + 20; x++)
          pixels.push_back(
              image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).toInteger());
      return pixels;
    };
    const std::vector<sf::Uint32> first = ink(10);
    for (int column = 11; column <= 15; column++)
      EXPECT_TRUE(ink(column) == first) << "column " << column;
  }
}

TEST_F(DisplayWindow, LaterCharacterNearTheCellHidesTheEarlier) {
  // Characters count for their nearest cell: one drawn a little off the cell's corner
  // still hides the cell's earlier character, and its rectangle hides nothing beside it.
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const kxtest::CellPixels cell = rectangleOf(12, 6);
  for (bool handed_out : {false, true}) {
    SCOPED_TRACE(handed_out ? "window handed out" : "background only");
    dm.presentFrame();
    if (handed_out) window();
    dm.drawCharacter(kx::Vector(12, 6), 'M', kx::RED);
    dm.drawCharacter(kx::Vector(12.3f, 6), '.', kx::GREEN);
    const sf::Image image = grab();
    EXPECT_EQ(findPixels(image, tinted(sf::Color::Red)).count, 0);
    EXPECT_GT(findPixels(image, tinted(sf::Color::Green), cell.left, cell.top, cell.right + 4,
                         cell.bottom)
                  .count,
              0);
  }
}

// What the window shows after a present, read from the X server. The window is only
// looked at, never handed out, so the display knows what it shows.
class ShownWindow : public DisplayWindow {
 protected:
  void TearDown() override {
    if (x_display) XCloseDisplay(x_display);
    DisplayWindow::TearDown();
  }
  const kx::RenderWindow &peek() {
    return *kx::peekWindowOf(kx::DisplayManager::getInstance().getBackend());
  }
  std::vector<unsigned long> shown() {
    const kx::RenderWindow &w = peek();
    // A round trip on the window's own connection puts the presented picture through.
    (void)w.getPosition();
    if (!x_display) x_display = XOpenDisplay(nullptr);
    std::vector<unsigned long> pixels;
    if (!x_display) return pixels;
    // The window's size as the server has it (it may have been resized from outside).
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x_display, static_cast<::Window>(w.getSystemHandle()), &attributes))
      return pixels;
    const sf::Vector2u size(static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height));
    XImage *image = XGetImage(x_display, static_cast<::Window>(w.getSystemHandle()), 0, 0, size.x,
                              size.y, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (unsigned y = 0; y < size.y; y++)
      for (unsigned x = 0; x < size.x; x++)
        pixels.push_back(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)));
    XDestroyImage(image);
    return pixels;
  }
  /// Draws the words on every third row in `color`, a rotated star unless `upright_only`,
  /// and presents.
  std::vector<unsigned long> frame(const std::string &words, kx::Color color) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    for (int row = 0; row < 24; row += 3)
      dm.drawText(kx::Vector(static_cast<float>(row), static_cast<float>(row)), words,
                  kx::JUSTIFY_LEFT, color);
    if (!upright_only) dm.drawCharacter(kx::Vector(40, 12), '*', kx::YELLOW, 30);
    dm.presentFrame();
    return shown();
  }
  Display *x_display = nullptr;
  bool upright_only = false;
};

// A frame of upright characters alone goes to the window as a picture composed on the
// CPU; one with a rotated character is drawn by the renderer. Both kinds are shown.
struct ShownCase {
  const char *name;
  bool upright_only;
};

class ShownFrames : public ShownWindow, public ::testing::WithParamInterface<ShownCase> {
 protected:
  void SetUp() override {
    ShownWindow::SetUp();
    upright_only = GetParam().upright_only;
  }
};

TEST_P(ShownFrames, RepeatedFrameShowsTheSamePicture) {
  ASSERT_EQ(startWindow(), 0);
  kx::DisplayManager::getInstance().presentFrame();
  const std::vector<unsigned long> first = frame("controls Points 0 W", kx::CYAN);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == frame("controls Points 0 W", kx::CYAN)) << "second showing";
  EXPECT_TRUE(first == frame("controls Points 0 W", kx::CYAN)) << "third showing";
  const std::vector<unsigned long> changed = frame("controls Points 0 W", kx::RED);
  EXPECT_FALSE(first == changed);
  EXPECT_TRUE(changed == frame("controls Points 0 W", kx::RED));
  EXPECT_TRUE(changed == frame("controls Points 0 W", kx::RED));
  // An empty frame after them clears the window, and stays cleared.
  kx::DisplayManager::getInstance().presentFrame();
  const std::vector<unsigned long> empty = shown();
  EXPECT_FALSE(empty == changed);
  kx::DisplayManager::getInstance().presentFrame();
  EXPECT_TRUE(empty == shown());
}

// A game that took the window may present pictures of its own between the display's
// frames: the display's repeated frame is then drawn again, not taken as shown.
TEST_P(ShownFrames, RepeatedFrameAfterTheGamesOwnPresentIsDrawnAgain) {
  ASSERT_EQ(startWindow(), 0);
  const std::vector<unsigned long> picture = frame("controls Points 0 W", kx::CYAN);
  kx::RenderWindow &w = window();
  // The game shows a picture of its own and leaves the window cleared, as the display does.
  auto gamesOwnPicture = [&](sf::Color color) {
    w.clear(color);
    w.display();
    w.clear(sf::Color::Black);
  };
  // Taken once, the window is watched for good: each repeat after a picture of the
  // game's own is drawn again.
  for (const sf::Color color : {sf::Color::Red, sf::Color::Blue, sf::Color::Green}) {
    gamesOwnPicture(color);
    EXPECT_FALSE(picture == shown());
    EXPECT_TRUE(picture == frame("controls Points 0 W", kx::CYAN));
    EXPECT_TRUE(picture == frame("controls Points 0 W", kx::CYAN));
  }
}

// A repeated frame is not drawn again, so a window uncovered while it shows one must
// still be painted: the display hears the exposure and draws the next frame whole.
TEST_P(ShownFrames, UncoveredWindowIsPaintedAgain) {
  ASSERT_EQ(startWindow(), 0);
  const std::vector<unsigned long> picture = frame("controls Points 0 W", kx::CYAN);
  ASSERT_FALSE(picture.empty());
  ASSERT_TRUE(picture == frame("controls Points 0 W", kx::CYAN));

  // A plain white window of another client over the whole window, then taken away.
  const kx::RenderWindow &w = peek();
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(x_display, DefaultScreen(x_display));
  const ::Window cover =
      XCreateWindow(x_display, DefaultRootWindow(x_display), w.getPosition().x, w.getPosition().y,
                    w.getSize().x, w.getSize().y, 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(x_display, cover);
  XSync(x_display, False);
  ASSERT_FALSE(picture == shown()) << "the cover did not reach the window";
  XDestroyWindow(x_display, cover);
  XSync(x_display, False);

  // The exposure reaches the display's connection within a few frames.
  bool painted = false;
  for (int i = 0; i < 50 && !painted; i++) {
    painted = frame("controls Points 0 W", kx::CYAN) == picture;
    if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(painted);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShownFrames,
                         ::testing::Values(ShownCase{"WithRotatedCharacter", false},
                                           ShownCase{"UprightOnly", true}),
                         [](const ::testing::TestParamInfo<ShownCase> &kind) {
                           return std::string(kind.param.name);
                         });

// Upright characters on a window of background only are composed into a picture of the
// window, tile by tile, and only the tiles whose characters changed are composed again.
// Each frame of a varied sequence is shown composed (the tiles drawn even where quads
// would be cheaper) and then as the reference, every glyph a quad of its own, with the
// same shake; the two must match pixel for pixel.
struct ComposedCase {
  const char *name;
  const char *config;
};

class ComposedFrames : public ShownWindow, public ::testing::WithParamInterface<ComposedCase> {
 protected:
  void TearDown() override {
    kx::composeFrames(true);
    kx::composeFramesAlways(false);
    ShownWindow::TearDown();
  }
  /// The character of a cell in frame `n`: every printable ASCII one, box drawing,
  /// blocks and shades (drawn as rectangles), letters beyond ASCII, a code point the font
  /// lacks (drawn as a box), and some blanks.
  static char32_t cellChar(int x, int y, int n) {
    static const std::u32string beyond = U"─━│┼╋╔═╗║╚╝╬╟╤┄┆╌╭╱╳╴╷█▀▄▌▐▁▇▏▉░▒▓▚▟éÅßαΩЖ☺\uE000";
    const int ascii = 95, count = ascii + static_cast<int>(beyond.size());
    const int k = (x * 7 + y * 13 + n * 5) % (count + 5);
    if (k < ascii) return static_cast<char32_t>(' ' + k);
    return k < count ? beyond[static_cast<std::size_t>(k - ascii)] : U' ';
  }
  /// Draws frame `n`: 0 and 5 fill the screen, 1 changes a few cells of 0 and leaves a
  /// block empty, 2 is 1 with a view corner between cells, 3 puts a rotated character
  /// and a figure among the others, 4 changes every cell, 6 is 3 without the rotated
  /// character and the figure, 7 is 4 with them.
  void draw(int n) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    const int columns = dm.getCharColumns(), rows = dm.getCharRows();
    const kx::Vector corner = n == 2 ? kx::Vector(0.5f, 0.25f) : kx::Vector(0, 0);
    kx::WorldManager::getInstance().setView(
        kx::Box(corner, static_cast<float>(columns), static_cast<float>(rows)));
    const int content = n == 4 || n == 7 ? 1 : 0;
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < columns; x++) {
        if ((n == 1 || n == 2) && x > 20 && x < 31 && y > 5 && y < 12) continue;
        const int shift = (n == 1 || n == 2) && (x + y) % 17 == 0 ? 3 : 0;
        const char32_t ch = cellChar(x, y, content + shift);
        const kx::Vector at(static_cast<float>(x), static_cast<float>(y));
        if ((x + 2 * y) % 5 == 0)  // custom colours, some with no pure channel
          dm.drawCharacter(at, ch, static_cast<unsigned char>(x * 3), 200,
                           static_cast<unsigned char>(255 - y * 9));
        else
          dm.drawCharacter(at, ch, static_cast<kx::Color>(1 + (x + y + content) % 7));
        if ((n == 3 || n == 7) && x == 40 && y == 12) {
          dm.drawCharacter(at, '#', kx::YELLOW, 30);
          kx::FigureDraw figure;
          figure.points = 5, figure.radius = 20, figure.x = 300, figure.y = 200;
          figure.red = 255, figure.alpha = 160;
          dm.getBackend()->drawFigure(figure);
        }
      }
    dm.drawText(kx::Vector(10, 3), "overdrawn", kx::JUSTIFY_LEFT, kx::WHITE);
  }
  /// Shows frame `n` composed or not, shaken in frames 0 and 4.
  std::vector<unsigned long> show(int n, bool composed) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    kx::composeFrames(composed);
    kx::composeFramesAlways(composed);  // the tiles are drawn wherever they can be
    kx::engineSeed(static_cast<unsigned>(n + 1));
    dm.shakeScreen(n % 4 == 0 ? 6 : 0, n % 4 == 0 ? 5 : 0, 1);
    dm.presentFrame();  // the shake of the frame to come
    draw(n);
    dm.presentFrame();
    return shown();
  }
  /// Shows frame `n` (one without a shake) composed or not, right after the frame before:
  /// the tiles its characters share with that frame's stay as they were.
  std::vector<unsigned long> showNext(int n, bool composed) {
    kx::composeFrames(composed);
    kx::composeFramesAlways(composed);
    draw(n);
    kx::DisplayManager::getInstance().presentFrame();
    return shown();
  }
};

TEST_P(ComposedFrames, ShowTheSamePixelsAsGlyphQuads) {
  ASSERT_EQ(startWindow(GetParam().config), 0);
  for (int n = 0; n <= 5; n++) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const std::vector<unsigned long> composed = show(n, true);
    const std::vector<unsigned long> reference = show(n, false);
    ASSERT_EQ(composed.size(), reference.size());
    ASSERT_FALSE(composed.empty());
    int different = 0, inked = 0;
    for (std::size_t i = 0; i < composed.size(); i++) {
      if (composed[i] != reference[i]) different++;
      if (reference[i] != reference[0]) inked++;
    }
    EXPECT_EQ(different, 0);
    EXPECT_GT(inked, static_cast<int>(composed.size() / 10)) << "too little drawn to compare";
  }
}

// Frames of upright characters alone are put into the window as composed pictures; a
// frame with a rotated character and a figure is drawn by the renderer, from the tiles of
// the same picture. Going back and forth between the two, every frame shows exactly its
// reference, including tiles composed for a put frame and drawn by the renderer later.
TEST_P(ComposedFrames, SwitchBetweenPutAndRenderedFramesExactly) {
  ASSERT_EQ(startWindow(GetParam().config), 0);
  const int order[] = {3, 6, 3, 7, 6, 3, 1, 3, 5, 7, 2, 6, 1};
  std::vector<std::vector<unsigned long>> composed;
  for (const int n : order) composed.push_back(showNext(n, true));
  for (std::size_t i = 0; i < composed.size(); i++) {
    SCOPED_TRACE("frame " + std::to_string(order[i]) + " in place " + std::to_string(i));
    ASSERT_FALSE(composed[i].empty());
    EXPECT_TRUE(composed[i] == showNext(order[i], false));
  }
}

// A window resized from outside: the composed picture no longer fits it, so its frames
// show what the renderer shows at the new size; back at its size, they are exact again.
TEST_P(ComposedFrames, ResizedWindowShowsTheReferenceFrames) {
  ASSERT_EQ(startWindow(GetParam().config), 0);
  ASSERT_FALSE(show(0, true).empty());
  const auto handle = static_cast<::Window>(peek().getSystemHandle());
  const sf::Vector2u size = peek().getSize();
  const sf::Vector2u sizes[] = {{size.x - 130, size.y - 70}, {size.x + 50, size.y + 30}, size};
  for (const sf::Vector2u &to : sizes) {
    SCOPED_TRACE(std::to_string(to.x) + " x " + std::to_string(to.y));
    XMoveResizeWindow(x_display, handle, 0, 0, to.x, to.y);  // wholly on the screen
    XSync(x_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the news reaches the display
    for (const int n : {1, 4}) {
      SCOPED_TRACE("frame " + std::to_string(n));
      const std::vector<unsigned long> composed = show(n, true);
      ASSERT_EQ(composed.size(), static_cast<std::size_t>(to.x) * to.y);
      EXPECT_TRUE(composed == show(n, false));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ComposedFrames,
    ::testing::Values(ComposedCase{"Default", ""},
                      ComposedCase{"OddSizeBlueBackground",
                                   "window_horizontal_pixels:1001,window_vertical_pixels:703,"
                                   "window_horizontal_chars:71,window_vertical_chars:23,"
                                   "window_background_color:blue,"},
                      ComposedCase{"LargeGlyphs",
                                   "window_horizontal_pixels:960,window_vertical_pixels:720,"
                                   "window_horizontal_chars:40,window_vertical_chars:16,"
                                   "font_scale:2.5,"}),
    [](const ::testing::TestParamInfo<ComposedCase> &windows) {
      return std::string(windows.param.name);
    });
