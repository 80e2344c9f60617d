// The real `kx-sprite png`: frames side by side at the engine's cell size, drawn with the
// engine's font in the sprite's colour, without a word on the terminal; a sprite that
// does not load writes no picture.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <cstdio>
#include <string>

namespace {

const std::string TOOL = std::string(KX_BINARY_DIR) + "/kit/kx-sprite";
const std::string SPRITES = std::string(KX_SOURCE_DIR) + "/game/sprites/";

// Runs the tool from the game's directory (where kx-font.ttf is); returns its status.
int runTool(const std::string &arguments) {
  const std::string command =
      "cd '" + std::string(KX_GAME_DIR) + "' && '" + TOOL + "' " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PngCase {
  const char *file;
  int frames, width, height;
  sf::Color ink;
};

// Pixels of about the ink's colour (glyph edges blend into the black background).
int inkIn(const sf::Image &image, sf::Color ink, unsigned x0, unsigned x1) {
  int count = 0;
  for (unsigned y = 0; y < image.getSize().y; y++)
    for (unsigned x = x0; x < x1 && x < image.getSize().x; x++) {
      const sf::Color c = image.getPixel(x, y);
      if (c.r == ink.r && c.g == ink.g && c.b == ink.b) count++;
    }
  return count;
}

TEST(KxSpritePng, DrawsEachFrameSideBySideInTheSpritesColour) {
  const PngCase cases[] = {
      {"saucer-spr.txt", 3, 5, 3, sf::Color::Magenta},
      {"bullet-spr.txt", 1, 1, 1, sf::Color::Yellow},
      {"explosion-spr.txt", 0, 0, 0, sf::Color::Yellow},  // size read from the picture
  };
  char dir[] = "/tmp/kx-sprite-png-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const PngCase &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = std::string(dir) + "/" + c.file + ".png";
    ASSERT_EQ(runTool("png '" + SPRITES + c.file + "' '" + out + "'"), 0);
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(out));
    // The blank column after the first frame (or the first cell's corner) is opaque black.
    const sf::Color corner = image.getPixel(0, 0);
    EXPECT_EQ(corner, sf::Color::Black) << "drawn on black, not on a transparent picture";
    if (c.frames == 0) {
      EXPECT_GT(image.getSize().x, 0u);
      continue;
    }
    // A blank column between frames; cells of 1024 / 80 by 768 / 24 pixels.
    const int columns = c.frames * (c.width + 1) - 1;
    EXPECT_EQ(image.getSize().x, static_cast<unsigned>(columns * 1024.0 / 80.0 + 0.5));
    EXPECT_EQ(image.getSize().y, static_cast<unsigned>(c.height * 32));
    const double cell = 1024.0 / 80.0;
    for (int f = 0; f < c.frames; f++) {
      SCOPED_TRACE(f);
      const unsigned x0 = static_cast<unsigned>(f * (c.width + 1) * cell);
      const unsigned x1 = static_cast<unsigned>((f * (c.width + 1) + c.width) * cell);
      EXPECT_GT(inkIn(image, c.ink, x0, x1), 0) << "every frame is drawn in its colour";
    }
    std::remove(out.c_str());
  }
  rmdir(dir);
}

// A good sprite's picture is made in silence: what the window system's library has to
// say (no vertical sync under Xvfb, say) goes to the tool's log, not to the terminal.
TEST(KxSpritePng, SaysNothingOnTheTerminal) {
  char dir[] = "/tmp/kx-sprite-png-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out = std::string(dir) + "/saucer.png";
  const std::string said = std::string(dir) + "/said.txt";
  const std::string command = "cd '" + std::string(KX_GAME_DIR) + "' && '" + TOOL + "' png '" +
                              SPRITES + "saucer-spr.txt' '" + out + "' >'" + said + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string text;
  if (std::FILE *f = std::fopen(said.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  EXPECT_EQ(text, "") << "nothing on standard output or standard error";
  std::remove(out.c_str());
  std::remove(said.c_str());
  rmdir(dir);
}

TEST(KxSpritePng, RefusesWhatItCannotDraw) {
  const std::string out = "/tmp/kx-sprite-png-never.png";
  std::remove(out.c_str());
  EXPECT_EQ(
      runTool("png '" + std::string(KX_TEST_DATA_DIR) + "/sprites/not-a-sprite.txt' '" + out + "'"),
      1);
  EXPECT_EQ(access(out.c_str(), F_OK), -1) << "no picture of a sprite that does not load";
  EXPECT_EQ(runTool("png '" + SPRITES + "saucer-spr.txt'"), 2) << "the picture's name is missing";
  EXPECT_EQ(runTool("png '" + SPRITES + "saucer-spr.txt' /nonexistent/dir/out.png"), 1);
}

}  // namespace
