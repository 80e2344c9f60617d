// The flow of a run: the title screen and its keys, starting a game, the game-over
// teardown, a second game, and shutting down in the middle of one.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace skyraidtest {
namespace {

using kx::Keyboard::P;
using kx::Keyboard::Q;
using kx::Keyboard::TAB;

class GameFlow : public GameFixture {
 protected:
  static std::vector<kx::Object *> objects(const std::string &type, bool inactive = false) {
    const kx::ObjectList list = ofType(type, inactive);
    std::vector<kx::Object *> out;
    for (int i = 0; i < list.getCount(); ++i) out.push_back(list[i]);
    return out;
  }
  static bool controlsShown() {
    const auto controls = objects("GameControls", true);
    return controls.size() == 1 && controls[0]->isActive();
  }
  // Every type that must be gone after a game-over teardown.
  static constexpr const char *GAME_TYPES[] = {"ViewObject", "Enemy",          "Ground", "Target",
                                               "Reticle",    "BackgroundCity", "Bomb"};
  void expectCompleteGame() {
    EXPECT_EQ(count("Enemy"), 15);
    EXPECT_EQ(count("Hero"), 1);
    EXPECT_EQ(count("Reticle"), 1);
    EXPECT_EQ(count("Ground"), 1);
    EXPECT_EQ(count("Target"), 2);
    EXPECT_EQ(count("Dialogue"), 2);
    EXPECT_EQ(count("BackgroundCity"), 2);
    EXPECT_EQ(count("ViewObject"), 2);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(healthShown(), 5);
    EXPECT_EQ(count("background"), 6);
    ASSERT_NE(title(), nullptr);
    EXPECT_FALSE(title()->isActive());
  }
};

TEST_F(GameFlow, TheTitleWorld) {
  startGame();
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(title()->isActive());
  EXPECT_EQ(title()->getAltitude(), 3);
  EXPECT_EQ(count("GameControls", true), 1);
  EXPECT_FALSE(controlsShown());
  const auto backgrounds = objects("background");
  ASSERT_EQ(backgrounds.size(), 6u);
  // Two mountains 80 columns apart on row 17, four clouds 25 apart on rows 4 to 8.
  std::vector<float> mountain_x, cloud_x;
  for (kx::Object *p_o : backgrounds) {
    if (p_o->getAnimation().getName() == "mountain") {
      mountain_x.push_back(p_o->getPosition().getX());
      EXPECT_EQ(p_o->getPosition().getY(), 17);
    } else {
      cloud_x.push_back(p_o->getPosition().getX());
      EXPECT_GE(p_o->getPosition().getY(), 4);
      EXPECT_LE(p_o->getPosition().getY(), 8);
    }
    EXPECT_EQ(p_o->getSolidness(), kx::SPECTRAL);
    EXPECT_EQ(p_o->getAltitude(), 0);
  }
  EXPECT_EQ(mountain_x, (std::vector<float>{40, 120}));
  EXPECT_EQ(cloud_x, (std::vector<float>{90, 115, 140, 165}));
  EXPECT_EQ(count("Hero"), 0);
}

TEST_F(GameFlow, TabShowsTheControlsOnlyWhileHeld) {
  startGame();
  key(TAB, kx::KEY_RELEASED);  // released without a press: stays hidden
  EXPECT_FALSE(controlsShown());
  for (int round = 0; round < 3; ++round) {
    key(TAB, kx::KEY_PRESSED);
    EXPECT_TRUE(controlsShown());
    key(TAB, kx::KEY_HELD);
    step();
    EXPECT_TRUE(controlsShown());
    key(TAB, kx::KEY_RELEASED);
    EXPECT_FALSE(controlsShown());
  }
}

TEST_F(GameFlow, QQuitsFromTheTitleEvenOverTheControls) {
  startGame();
  key(TAB, kx::KEY_PRESSED);
  ASSERT_TRUE(controlsShown());
  EXPECT_FALSE(kx::GameManager::getInstance().getGameOver());
  key(Q, kx::KEY_PRESSED);
  EXPECT_TRUE(kx::GameManager::getInstance().getGameOver());
}

TEST_F(GameFlow, PStartsExactlyOneGame) {
  startGame();
  key(P, kx::KEY_PRESSED);
  key(P, kx::KEY_HELD);
  step();
  key(P, kx::KEY_HELD);
  key(P, kx::KEY_RELEASED);
  expectCompleteGame();
  // During play P does nothing, and Q reaches only the hero.
  key(P, kx::KEY_PRESSED);
  EXPECT_EQ(count("Hero"), 1);
  EXPECT_EQ(count("Enemy"), 15);
  key(Q, kx::KEY_PRESSED);
  EXPECT_FALSE(kx::GameManager::getInstance().getGameOver());
}

TEST_F(GameFlow, ANewGameIsLaidOutAsDescribed) {
  startGame();
  tap(P);
  // Targets start off the right edge, 40 columns apart, bubbles three rows above.
  const auto targets = objects("Target");
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0]->getPosition(), kx::Vector(85, 21));
  EXPECT_EQ(targets[1]->getPosition(), kx::Vector(125, 21));
  for (kx::Object *p_o : targets) {
    Dialogue *p_bubble = static_cast<Target *>(p_o)->getDialogue();
    ASSERT_NE(p_bubble, nullptr);
    EXPECT_EQ(p_bubble->getPosition().getX(), p_o->getPosition().getX());
    EXPECT_EQ(p_bubble->getPosition().getY(), 18);
    EXPECT_EQ(p_bubble->getVelocity(), p_o->getVelocity());
  }
  EXPECT_EQ(hero()->getPosition(), kx::Vector(40, 12));
  EXPECT_EQ(objects("Ground")[0]->getPosition(), kx::Vector(40, 22));
  // Saucers wait off the right edge in the upper sky.
  for (kx::Object *p_o : objects("Enemy")) {
    EXPECT_GE(p_o->getPosition().getX(), 83);
    EXPECT_GE(p_o->getPosition().getY(), 1);
    EXPECT_LE(p_o->getPosition().getY(), 14);
  }
  const auto cities = objects("BackgroundCity");
  ASSERT_EQ(cities.size(), 2u);
  EXPECT_EQ(cities[0]->getPosition(), kx::Vector(40, 19));
  EXPECT_EQ(cities[1]->getPosition(), kx::Vector(120, 19));
}

TEST_F(GameFlow, GameOverTeardownLeavesExactlyThePermanentWorld) {
  startGame();
  const auto backgrounds_before = objects("background");
  tap(P);
  step(30);
  // Something in flight at the end: a bomb that fell out of the world and a bullet.
  tap(kx::Keyboard::SPACE);
  Bomb *p_stray_bomb = new Bomb(kx::Vector(-30, 40));
  (void)p_stray_bomb;
  click(kx::Vector(79, 3));
  ASSERT_EQ(count("Bullet"), 1);
  key(Q, kx::KEY_PRESSED);
  step();
  ASSERT_EQ(count("Hero"), 0);
  ASSERT_EQ(count("GameOver"), 1);
  // While the screen shows, the world goes on and the title stays away.
  EXPECT_FALSE(title()->isActive());
  EXPECT_EQ(count("Enemy"), 15);

  ASSERT_TRUE(runUntilTitle());
  for (const char *type : GAME_TYPES) EXPECT_EQ(count(type, true), 0) << type;
  EXPECT_EQ(count("Dialogue", true), 0) << "each bubble goes with its target";
  EXPECT_EQ(count("GameOver", true), 0);
  EXPECT_EQ(objects("background"), backgrounds_before);
  EXPECT_TRUE(title()->isActive());
  EXPECT_EQ(count("GameControls", true), 1);
  EXPECT_FALSE(controlsShown());
  // Whatever else is left is only what flies or burns out on its own.
  const std::set<std::string> allowed = {"GameStart", "GameControls", "background",
                                         "Bullet",    "EnemyBullet",  "Particle",
                                         "Debris",    "(Undefined)",  "enemy - Explosion"};
  const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); ++i)
    EXPECT_TRUE(allowed.count(all[i]->getType())) << all[i]->getType();
}

TEST_F(GameFlow, ASecondGameIsCompleteAndBackgroundsAreNotDuplicated) {
  startGame();
  const auto backgrounds_before = objects("background");
  tap(P);
  kx::Object *p_first_points = display("Points:");
  step(40);
  key(Q, kx::KEY_PRESSED);
  ASSERT_TRUE(runUntilTitle());
  tap(P);
  expectCompleteGame();
  EXPECT_NE(display("Points:"), p_first_points) << "fresh displays";
  EXPECT_EQ(objects("background"), backgrounds_before);
  // And it plays: the new hero takes the keys.
  const float y = hero()->getPosition().getY();
  key(kx::Keyboard::W, kx::KEY_HELD);
  key(kx::Keyboard::W, kx::KEY_HELD);
  EXPECT_EQ(hero()->getPosition().getY(), y - 1);
}

// A target's bubble is an object of its own, deleted with its target: in the same
// deletion pass in a running world, and by the world itself at shut-down.
TEST_F(GameFlow, ABubbleGoesWithItsTarget) {
  startGame();
  tap(P);
  Target *p_target = static_cast<Target *>(objects("Target")[0]);
  Dialogue *p_bubble = p_target->getDialogue();
  kx::WorldManager::getInstance().markForDelete(p_target);
  kx::WorldManager::getInstance().update();
  const auto bubbles = objects("Dialogue");
  EXPECT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(std::count(bubbles.begin(), bubbles.end(), p_bubble), 0);
}

// Shutting down in the middle of a game deletes every object once, the bubbles
// included, and builds no game-over screen that the stopped world would refuse.
TEST_F(GameFlow, ShuttingDownMidGameLeavesNothingBehind) {
  startGame();
  tap(P);
  step(10);
  tap(kx::Keyboard::SPACE);
  ASSERT_EQ(count("Dialogue"), 2);
  stopEngine();
  EXPECT_EQ(GameOver::getLiveCount(), 0);
  EXPECT_EQ(kxtest::countContaining(messages(), "Error"), 0);
}

}  // namespace
}  // namespace skyraidtest
