// The resource manager's life cycle and sprite bookkeeping in a started headless engine:
// lookups by label, duplicate labels, the sprite limit, not-started and already-started
// calls, and shut-down releasing what was loaded.

#include <gtest/gtest.h>

#include <string>

#include "core/LogManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"

namespace {

// Sprite files are loaded under chosen labels, then return codes, the sprite count, lookups and
// log lines show what the manager kept. SetUp() starts the engine for each test, and the tests
// share one manager instance, so sprites from one test must be gone before the next. Some tests
// stop and restart the manager alone while the rest of the engine stays up. Log lines are part of
// the checked behaviour: changing a message's wording breaks these tests.
const std::string SPRITES = std::string(KX_TEST_DATA_DIR) + "/sprites/";

class ResourceManagerTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  // A failed ASSERT leaves a test at once, possibly before it lowers the log level again;
  // resetting it here keeps level 5 from leaking into later tests.
  void TearDown() override {
    kx::LogManager::getInstance().setLogLevel(0);
    EngineFixture::TearDown();
  }
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
};

TEST_F(ResourceManagerTest, FindsSpritesByExactLabel) {
  ASSERT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "ship"), 0);
  ASSERT_EQ(rm.loadSprite(SPRITES + "simple-words.txt", "words"), 0);
  // Level 5 covers just the two successful lookups, so their "Looking for" lines are logged once
  // each, while the misses below leave only warnings.
  kx::LogManager::getInstance().setLogLevel(5);
  kx::Sprite *p_ship = rm.getSprite("ship");
  kx::Sprite *p_words = rm.getSprite("words");
  kx::LogManager::getInstance().setLogLevel(0);
  ASSERT_NE(p_ship, nullptr);
  ASSERT_NE(p_words, nullptr);
  EXPECT_EQ(p_ship->getLabel(), "ship");
  EXPECT_EQ(p_ship->getTransparency(), '#');
  EXPECT_EQ(p_words->getColor(), kx::MAGENTA);

  // Near misses: other letter case, a trailing space, an empty label and "word", a mere prefix of
  // the loaded "words".
  const struct { const char *label; } missing[] = {{"Ship"}, {"SHIP"}, {"ship "}, {""}, {"word"}};
  for (const auto &m : missing) {
    SCOPED_TRACE(m.label);
    EXPECT_EQ(rm.getSprite(m.label), nullptr);
  }
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getSprite(): Looking for sprite 'ship'."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getSprite(): Looking for sprite 'words'."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getSprite(): Warning! Sprite 'Ship' not found."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getSprite(): Warning! Sprite '' not found."), 1);
  // Levelled lines stay out of the log at the default level.
  EXPECT_EQ(kxtest::countContaining(lines, "Looking for sprite 'Ship'"), 0);
}

TEST_F(ResourceManagerTest, DuplicateLabelsLoadButOnlyTheFirstIsFound) {
  ASSERT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "ship"), 0);
  kx::Sprite *p_first = rm.getSprite("ship");
  // The second load succeeds and raises the count to 2, yet lookup by label still returns the
  // first pointer.
  ASSERT_EQ(rm.loadSprite(SPRITES + "simple-ship.txt", "ship"), 0);
  EXPECT_EQ(rm.getSpriteCount(), 2);
  EXPECT_EQ(rm.getSprite("ship"), p_first);
  EXPECT_EQ(rm.getSprite("ship")->getTransparency(), '#');
}

TEST_F(ResourceManagerTest, FailedLoadsRegisterNothingAndKeepEarlierSprites) {
  ASSERT_EQ(rm.loadSprite(SPRITES + "simple-ship.txt", "ship"), 0);
  kx::Sprite *p_ship = rm.getSprite("ship");
  for (const char *bad : {"empty.txt", "robust-missing-end.txt", "simple-no-final-lf.txt",
                          "robust-huge-claims.txt", "no-such-file.txt"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(rm.loadSprite(SPRITES + bad, bad), -1);
    EXPECT_EQ(rm.getSpriteCount(), 1);
  }
  // A directory opens but cannot be read.
  EXPECT_EQ(rm.loadSprite(SPRITES, "dir"), -1);
  EXPECT_EQ(rm.getSpriteCount(), 1);
  EXPECT_EQ(rm.getSprite("ship"), p_ship);
  // The same pointer alone would not show that the sprite's contents survived the failed loads, so
  // a frame is compared too.
  EXPECT_EQ(p_ship->getFrame(1).getString(), "O-O#v#");
}

TEST_F(ResourceManagerTest, TheThousandAndFirstSpriteIsRefused) {
  // Labels run from s0 to s999, which fills the manager exactly when MAX_SPRITES is 1000; the
  // literal counts below must change with it.
  for (int i = 0; i < kx::MAX_SPRITES; i++)
    ASSERT_EQ(rm.loadSprite(SPRITES + "simple-words.txt", "s" + std::to_string(i)), 0) << i;
  EXPECT_EQ(rm.getSpriteCount(), 1000);
  // Other tests load this same file successfully, so the refusal comes from the limit and not from
  // the file.
  EXPECT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "last"), -1);
  EXPECT_EQ(rm.getSpriteCount(), 1000);
  EXPECT_EQ(rm.getSprite("last"), nullptr);
  ASSERT_NE(rm.getSprite("s999"), nullptr);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(
                lines, "RM::loadRobustSprite(): Error! Cannot add more Sprites (max is 1000)."),
            1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::loadRobustSprite(): Sprite 'last' not loaded."), 1);
}

TEST_F(ResourceManagerTest, CallsWhileStoppedAreRefused) {
  rm.shutDown();
  ASSERT_FALSE(rm.isStarted());
  EXPECT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "ship"), -1);
  EXPECT_EQ(rm.loadSound("nothing.wav", "s"), -1);
  EXPECT_EQ(rm.loadMusic("nothing.wav", "m"), -1);
  EXPECT_EQ(rm.getSpriteCount(), 0);
  // One message for each of the three refused loads; getSpriteCount() adds none.
  EXPECT_EQ(kxtest::countMessages(messages(), "ResourceManager not started!"), 3);
  ASSERT_EQ(rm.startUp(), 0);
  EXPECT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "ship"), 0);
}

TEST_F(ResourceManagerTest, StartingTwiceWarnsAndKeepsTheSprites) {
  ASSERT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "ship"), 0);
  // A refused second start must not reset the list: the sprite loaded before it is still counted
  // and found.
  EXPECT_EQ(rm.startUp(), -1);
  EXPECT_EQ(
      kxtest::countMessages(
          messages(), "ResourceManager::startup(): Warning! ResourceManager already started."),
      1);
  EXPECT_EQ(rm.getSpriteCount(), 1);
  EXPECT_NE(rm.getSprite("ship"), nullptr);
}

TEST_F(ResourceManagerTest, ShutDownReleasesSpritesAndRestartBeginsEmpty) {
  ASSERT_EQ(rm.loadSprite(SPRITES + "robust-ship.txt", "ship"), 0);
  ASSERT_EQ(rm.loadSprite(SPRITES + "simple-ship.txt", "simple"), 0);
  // The level stays raised across both the stop and the start, since the success line of each is
  // counted below.
  kx::LogManager::getInstance().setLogLevel(5);
  rm.shutDown();
  EXPECT_EQ(rm.getSpriteCount(), 0);
  ASSERT_EQ(rm.startUp(), 0);
  kx::LogManager::getInstance().setLogLevel(0);
  EXPECT_EQ(rm.getSprite("ship"), nullptr);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "RM::shutDown(): successfully stopped."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::startUp(): successfully started."), 1);
  // The slots are reused from the start.
  ASSERT_EQ(rm.loadSprite(SPRITES + "simple-words.txt", "ship"), 0);
  EXPECT_EQ(rm.getSpriteCount(), 1);
  // "ship" named the robust-ship sprite before the shut-down; magenta, the colour of simple-words,
  // shows that the label now leads to the new sprite.
  EXPECT_EQ(rm.getSprite("ship")->getColor(), kx::MAGENTA);
}

}  // namespace
