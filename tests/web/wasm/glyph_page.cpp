// A page for the browser tests of characters beyond ASCII: a board of box-drawing lines,
// a rounded box, a diagonal, blocks, shades and accented letters at known cells, drawn
// every step.
//
//   B  swaps the full block at (5, 8) for an upper half block (a repaint of one cell)
//   T  adds a turned character in the corner, which makes the page paint whole frames
//      from its glyph atlas instead of its own pixel buffer
//   Q  quits

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/GameOptions.h"
#include "graphics/DisplayManager.h"
#include "world/Object.h"

namespace {

struct Line {
  float column;
  float row;
  const char *text;
  kx::Color color;
};

// The board: (column, row) of each line's first cell.
const Line board[] = {
    {5, 2, "──────────", kx::WHITE},  // a light line across ten cells
    {5, 4, "═══", kx::YELLOW},        // a double line across three
    {20, 2, "é", kx::WHITE},
    {22, 2, "Ωß", kx::CYAN},
    {20, 4, "╔═╗", kx::GREEN},
    {20, 5, "║ ║", kx::GREEN},
    {20, 6, "╚═╝", kx::GREEN},
    {30, 4, "░▒▓", kx::WHITE},
    {30, 6, "▌▐▄", kx::RED},
    {40, 2, "╭─╮", kx::CYAN},  // a rounded box: arcs meeting straight lines
    {40, 3, "│ │", kx::CYAN},
    {40, 4, "╰─╯", kx::CYAN},
    {45, 2, "╲", kx::WHITE},  // a diagonal across three cells, corner to corner
    {46, 3, "╲", kx::WHITE},
    {47, 4, "╲", kx::WHITE},
};
const kx::Vector VERTICAL(35, 2);  // │ in three rows from here
const kx::Vector BLOCK(5, 8);      // █, or ▀ after B

class Board : public kx::Object {
 public:
  Board() {
    setType("Board");
    setSolidness(kx::SPECTRAL);
    registerInterest(kx::KEYBOARD_EVENT);
  }

  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::KEYBOARD_EVENT) return Object::eventHandler(p_e);
    const auto *p_k = static_cast<const kx::EventKeyboard *>(p_e);
    if (p_k->getKeyboardAction() != kx::KEY_PRESSED) return 0;
    if (p_k->getKey() == kx::Keyboard::B) half_block = !half_block;
    if (p_k->getKey() == kx::Keyboard::T) turned = !turned;
    if (p_k->getKey() == kx::Keyboard::Q) kx::GameManager::getInstance().setGameOver(true);
    return 1;
  }

  int draw() override {
    kx::DisplayManager &display = kx::DisplayManager::getInstance();
    for (const Line &line : board)
      display.drawText(kx::Vector(line.column, line.row), line.text, kx::JUSTIFY_LEFT, line.color);
    for (int row = 0; row < 3; row++)
      display.drawCharacter(kx::Vector(VERTICAL.getX(), VERTICAL.getY() + static_cast<float>(row)),
                            U'│', kx::WHITE);
    display.drawCharacter(BLOCK, half_block ? U'▀' : U'█', kx::MAGENTA);
    if (turned) display.drawCharacter(kx::Vector(70, 20), U'A', kx::WHITE, 30);
    return 0;
  }

 private:
  bool half_block = false;
  bool turned = false;
};

}  // namespace

int main(int argc, char **argv) {
  kx::GameOptions options("glyphs", "1.0");
  return options.main(argc, argv, [] {
    new Board;
    return 0;
  });
}
