// Box drawing and block art on the screen of cells: a sprite file of both formats drawn
// by an object in a headless engine, and the same file shown by a small game whose
// --snapshot writes the screen's text. The characters come out as themselves, in UTF-8,
// in their cells, with their colour letters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "support/engine_fixture.h"
#include "support/shell.h"
#include "world/Object.h"

namespace {

const std::string DATA = std::string(KX_TEST_DATA_DIR) + "/sprites/";
const std::vector<std::string> BOX_ROWS = {"╔══╗", "║▒░║", "║▓█║", "╚══╝", "─│┼─"};

// The text form of an 80 x 24 screen: the rows given (row number, column, characters,
// colour letter) on blank rows.
struct Stretch {
  int row, column;
  std::string text;  // UTF-8
  std::size_t cells;
  char letter;
};

std::string screenText(const std::vector<Stretch> &stretches) {
  std::vector<std::string> letters(24, std::string(80, ' '));
  // Each cell holds its character's bytes.
  std::vector<std::vector<std::string>> cells(24, std::vector<std::string>(80, " "));
  for (const Stretch &r : stretches) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < r.cells; i++) {
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(r.text[at]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      cells[static_cast<std::size_t>(r.row)][static_cast<std::size_t>(r.column) + i] =
          r.text.substr(at, length);
      letters[static_cast<std::size_t>(r.row)][static_cast<std::size_t>(r.column) + i] = r.letter;
      at += length;
    }
  }
  std::string text;
  for (const auto &row : cells) {
    for (const std::string &cell : row) text += cell;
    text += '\n';
  }
  text += '\n';
  for (const std::string &row : letters) text += row + '\n';
  return text;
}

// The box art centred on (40, 12): a 4 x 5 picture covers columns 39 to 42, rows 10 to 14.
std::vector<Stretch> boxAt4012() {
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < BOX_ROWS.size(); i++)
    stretches.push_back({10 + static_cast<int>(i), 39, BOX_ROWS[i], 4, 'c'});
  return stretches;
}

class Picture : public kx::Object {
 public:
  Picture() {
    setSprite("box");
    setSolidness(kx::SPECTRAL);
    setPosition(kx::Vector(40, 12));
  }
};

class BoxArt : public kxtest::EngineFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(BoxArt, ObjectDrawsItInItsCells) {
  ASSERT_EQ(startEngine(), 0);
  ASSERT_EQ(kx::ResourceManager::getInstance().loadSprite(DATA + GetParam(), "box"), 0);
  new Picture;
  runFrames(2);
  const kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  EXPECT_EQ(dm.getScreenText(), screenText(boxAt4012()));
  EXPECT_EQ(dm.getScreenCell(39, 10).ch, U'╔');
  EXPECT_EQ(dm.getScreenCell(41, 12).ch, U'█');
  EXPECT_EQ(dm.getScreenCell(40, 14).ch, U'│');
}

INSTANTIATE_TEST_SUITE_P(Formats, BoxArt,
                         ::testing::Values("box-art-simple.txt", "box-art-robust.txt"));

// The real --snapshot of a game: the box and a line of text beyond ASCII under it (eleven
// characters centred on column 40 start at column 35), in UTF-8.
TEST(BoxArtSnapshot, GameWritesItInItsTextSnapshot) {
  kxtest::TempDirectory temp;
  temp.write("kx-config.txt", "headless:true,\n");
  const std::string text = "├─ é ░▒▓ ─┤";
  int status = -1;
  const std::string out = kxtest::run(
      "env ALSOFT_DRIVERS=null KESTRIX_LOG=" + temp.path() + "/game.log " + KX_SHOW_SPRITE +
          " --headless --fast --steps 6 --snapshot 3:" + temp.path() + "/shot.txt --sprite " +
          kxtest::quote(DATA + "box-art-robust.txt") + " --text " + kxtest::quote(text) + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<Stretch> stretches = boxAt4012();
  stretches.push_back({20, 35, text, 11, 'y'});
  EXPECT_EQ(kxtest::readFile(temp.path() + "/shot.txt"), screenText(stretches));
}

}  // namespace
