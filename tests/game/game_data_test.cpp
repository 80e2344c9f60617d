// The game's data loads through the engine's resource manager: every sprite with the
// size, colour and pacing the game relies on, both sprite file formats in the set,
// and every sound and the title music.

#include <gtest/gtest.h>

#include <string>

#include "core/Color.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"

namespace {

struct SpriteCase {
  const char *file;
  const char *label;
  int min_frames;
  int width;
  int height;
  kx::Color color;
};

// Sizes matter to the game: the ground spans the 80 columns, the full screens fit an
// 80 × 24 window when centred at (40, 12), the ship is 5 wide so that bullets start
// just ahead of it, and objects have odd heights so that they sit on whole rows.
const SpriteCase SPRITES[] = {
    {"ship-spr.txt", "ship", 2, 5, 3, kx::WHITE},
    {"bullet-spr.txt", "bullet", 1, 1, 1, kx::YELLOW},
    {"saucer-spr.txt", "enemy", 2, 5, 3, kx::MAGENTA},
    {"explosion-spr.txt", "explosion", 4, 7, 3, kx::YELLOW},
    {"ground-spr.txt", "ground", 1, 80, 3, kx::GREEN},
    {"target1-spr.txt", "target1", 1, 7, 3, kx::RED},
    {"target2-spr.txt", "target2", 1, 7, 3, kx::MAGENTA},
    {"target3-spr.txt", "target3", 1, 7, 3, kx::WHITE},
    {"bomb-spr.txt", "bomb", 1, 1, 1, kx::RED},
    {"background-mountain-spr.txt", "mountain", 1, 80, 7, kx::BLUE},
    {"background-cityskyline-spr.txt", "city", 1, 80, 5, kx::YELLOW},
    {"background-cloud1-spr.txt", "cloud1", 1, 13, 3, kx::WHITE},
    {"background-cloud2-spr.txt", "cloud2", 1, 9, 3, kx::WHITE},
    {"background-cloud3-spr.txt", "cloud3", 1, 17, 3, kx::WHITE},
    {"gamestart-spr.txt", "gamestart", 1, 77, 21, kx::YELLOW},
    {"gameover-spr.txt", "gameover", 2, 55, 9, kx::RED},
    {"gamecontrols-spr.txt", "gamecontrols", 1, 71, 19, kx::CYAN},
};

std::string gameFile(const std::string &relative) {
  return std::string(KX_GAME_DIR) + "/" + relative;
}

class GameData : public kxtest::EngineFixture {};

TEST_F(GameData, EverySpriteLoadsWithItsSizeAndColour) {
  ASSERT_EQ(startEngine(), 0);
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  int robust = 0, simple = 0;
  for (const auto &c : SPRITES) {
    SCOPED_TRACE(c.file);
    const std::string path = gameFile(std::string("sprites/") + c.file);
    ASSERT_EQ(resources.loadSprite(path, c.label), 0);
    const kx::Sprite *p_sprite = resources.getSprite(c.label);
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_GE(p_sprite->getFrameCount(), c.min_frames);
    EXPECT_EQ(p_sprite->getWidth(), c.width);
    EXPECT_EQ(p_sprite->getHeight(), c.height);
    EXPECT_EQ(p_sprite->getColor(), c.color);
    EXPECT_LE(p_sprite->getWidth(), 80);
    EXPECT_LE(p_sprite->getHeight(), 24);
    (kxtest::readFile(path).rfind("<HEADER>\n", 0) == 0 ? robust : simple)++;
  }
  EXPECT_EQ(resources.getSpriteCount(), 17);
  EXPECT_GE(robust, 3) << "robust files in the set";
  EXPECT_GE(simple, 3) << "simple files in the set";
  EXPECT_EQ(kxtest::countContaining(messages(), "NOT loaded"), 0);
}

TEST_F(GameData, AnimationPacingFitsTheGame) {
  ASSERT_EQ(startEngine(), 0);
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  for (const char *label : {"explosion", "gameover", "ship", "enemy"})
    for (const auto &c : SPRITES)
      if (std::string(c.label) == label)
        resources.loadSprite(gameFile(std::string("sprites/") + c.file), label);
  // An animated explosion lives one step per frame: it must change frame every draw.
  const kx::Sprite *p_explosion = resources.getSprite("explosion");
  ASSERT_NE(p_explosion, nullptr);
  EXPECT_LE(p_explosion->getSlowdown(), 1);
  // The game-over screen stays one run of its animation: long enough to read, short
  // enough not to keep the player waiting (between 1.5 s and 6 s at 33 ms a step).
  const kx::Sprite *p_over = resources.getSprite("gameover");
  ASSERT_NE(p_over, nullptr);
  const int steps = p_over->getSlowdown() * p_over->getFrameCount();
  EXPECT_GE(steps, 45);
  EXPECT_LE(steps, 180);
  // Ship and saucer are drawn over the scenery: transparency around their shapes.
  EXPECT_NE(resources.getSprite("ship")->getTransparency(), 0);
  EXPECT_NE(resources.getSprite("enemy")->getTransparency(), 0);
}

TEST_F(GameData, EverySoundAndTheTitleMusicLoad) {
  ASSERT_EQ(startEngine(), 0);
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  const char *const sounds[][2] = {{"sounds/fire.wav", "fire"},
                                   {"sounds/explode2.wav", "explode"},
                                   {"sounds/game-over.wav", "game-over"},
                                   {"sounds/tm_wetTissue.wav", "wetTissue"},
                                   {"sounds/hit.wav", "hitping"}};
  for (const auto &s : sounds) {
    SCOPED_TRACE(s[0]);
    EXPECT_EQ(resources.loadSound(gameFile(s[0]), s[1]), 0);
    EXPECT_NE(resources.getSound(s[1]), nullptr);
  }
  EXPECT_EQ(resources.loadMusic(gameFile("sounds/Tamsol_PA3_var.wav"), "startMusic"), 0);
  EXPECT_NE(resources.getMusic("startMusic"), nullptr);
  EXPECT_EQ(kxtest::countContaining(messages(), "Error"), 0);
}

}  // namespace
