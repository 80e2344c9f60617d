// The hero in play: how far it can fly, how often it fires and bombs, and the bomb
// that leaves it without harm.

#include <cmath>
#include <string>

#include "game_fixture.h"

namespace skyraidtest {
namespace {

using kx::Keyboard::Key;

class HeroPlay : public GameFixture {
 protected:
  void SetUp() override {
    startGame();
    tap(kx::Keyboard::P);
    ASSERT_NE(hero(), nullptr);
  }
  void hold(Key k, int frames) {
    for (int i = 0; i < frames; ++i) key(k, kx::KEY_HELD);
  }
  kx::Vector where() const { return hero()->getPosition(); }
};

struct BoundCase {
  const char *name;
  Key key;
  float x, y;  // where the hero stops, from the middle (40, 12)
};

class HeroBounds : public HeroPlay, public ::testing::WithParamInterface<BoundCase> {};

// With W = 80 and H = 24 the hero keeps to x 2..77 and y 2..21.
TEST_P(HeroBounds, StopsOneCellInsideTheEdge) {
  const BoundCase &c = GetParam();
  // Clear the way: without the ground the hero can reach the bottom row of its range.
  kx::WorldManager::getInstance().markForDelete(first<kx::Object>("Ground"));
  kx::WorldManager::getInstance().update();
  hold(c.key, 60);
  EXPECT_EQ(where(), kx::Vector(c.x, c.y));
  ASSERT_NE(hero(), nullptr);
  EXPECT_EQ(hero()->getHealth(), 5);
}

INSTANTIATE_TEST_SUITE_P(FourWays, HeroBounds,
                         ::testing::Values(BoundCase{"Up", kx::Keyboard::W, 40, 2},
                                           BoundCase{"Down", kx::Keyboard::S, 40, 21},
                                           BoundCase{"Left", kx::Keyboard::A, 2, 12},
                                           BoundCase{"Right", kx::Keyboard::D, 77, 12}),
                         [](const ::testing::TestParamInfo<BoundCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(HeroPlay, MovesOneCellPerHeldFrameAndDiagonallyWithTwoKeys) {
  // The first held event only runs the pacing countdown down.
  key(kx::Keyboard::W, kx::KEY_HELD);
  key(kx::Keyboard::D, kx::KEY_HELD);
  const kx::Vector start = where();
  for (int frame = 1; frame <= 4; ++frame) {
    key(kx::Keyboard::W, kx::KEY_HELD);
    key(kx::Keyboard::D, kx::KEY_HELD);
    step();
    EXPECT_EQ(where(), kx::Vector(start.getX() + static_cast<float>(frame),
                                  start.getY() - static_cast<float>(frame)));
  }
  // Pressing and releasing do not move it.
  key(kx::Keyboard::W, kx::KEY_PRESSED);
  key(kx::Keyboard::W, kx::KEY_RELEASED);
  EXPECT_EQ(where(), kx::Vector(start.getX() + 4, start.getY() - 4));
}

TEST_F(HeroPlay, FiresAtMostEvery15StepsAndOnlyAhead) {
  const kx::Vector ahead(70, 6);
  click(ahead);
  EXPECT_EQ(count("Bullet"), 0) << "not within 15 steps of its creation";
  step(15);
  // A click behind the ship fires nothing and leaves the countdown as it was: the
  // next click ahead fires at once.
  click(kx::Vector(where().getX() - 1, where().getY()));
  EXPECT_EQ(count("Bullet"), 0);
  click(ahead);
  ASSERT_EQ(count("Bullet"), 1);
  const kx::Object *p_bullet = first<kx::Object>("Bullet");
  EXPECT_EQ(p_bullet->getPosition(), kx::Vector(where().getX() + 3, where().getY()));
  kx::Vector aim = ahead - where();
  aim.normalize();
  EXPECT_NEAR(p_bullet->getVelocity().getX(), aim.getX(), 1e-5);
  EXPECT_NEAR(p_bullet->getVelocity().getY(), aim.getY(), 1e-5);
  EXPECT_FLOAT_EQ(p_bullet->getSpeed(), 1);
  // Two clicks less than 15 steps apart fire one bullet; the 15th step allows the next.
  step(14);
  click(ahead);
  EXPECT_EQ(count("Bullet"), 1);
  step(1);
  // A click on the ship's own column fires straight up.
  click(kx::Vector(where().getX(), 2));
  ASSERT_EQ(count("Bullet"), 2);
  const kx::ObjectList bullets = ofType("Bullet");
  const kx::Object *p_straight = bullets[1];
  EXPECT_EQ(p_straight->getVelocity(), kx::Vector(0, -1));
  // Other buttons and moves do not fire.
  step(15);
  const int before = count("Bullet");
  mouse(kx::MOUSE_CLICKED, ahead, kx::Mouse::RIGHT);
  mouse(kx::MOUSE_HELD, ahead, kx::Mouse::LEFT);
  mouse(kx::MOUSE_MOVED, ahead);
  EXPECT_EQ(count("Bullet"), before);
}

TEST_F(HeroPlay, DropsOneBombPerPressAtMostEvery25Steps) {
  tap(kx::Keyboard::SPACE);
  EXPECT_EQ(count("Bomb"), 0) << "not within 25 steps of its creation";
  step(25);
  key(kx::Keyboard::SPACE, kx::KEY_PRESSED);
  ASSERT_EQ(count("Bomb"), 1);
  EXPECT_EQ(first<kx::Object>("Bomb")->getPosition(), where());
  EXPECT_EQ(first<kx::Object>("Bomb")->getAltitude(), 4);
  for (int i = 0; i < 5; ++i) key(kx::Keyboard::SPACE, kx::KEY_HELD);
  key(kx::Keyboard::SPACE, kx::KEY_RELEASED);
  EXPECT_EQ(count("Bomb"), 1) << "holding SPACE drops one bomb";
  // The first bomb reaches the ground meanwhile: count what each press adds.
  step(24);
  int before = count("Bomb");
  tap(kx::Keyboard::SPACE);
  EXPECT_EQ(count("Bomb"), before) << "pressed again within 25 steps";
  step(1);
  before = count("Bomb");
  tap(kx::Keyboard::SPACE);
  EXPECT_EQ(count("Bomb"), before + 1);
}

TEST_F(HeroPlay, TheBombPassesTheHeroAndFallsFasterAndFaster) {
  step(25);
  const kx::Vector start = where();
  tap(kx::Keyboard::SPACE);
  kx::Object *p_bomb = first<kx::Object>("Bomb");
  ASSERT_NE(p_bomb, nullptr);
  const int points_before = points();
  // It starts on the ship, so it collides with it as it moves off: nothing happens.
  float last_dy = 0;
  for (int i = 0; i < 3; ++i) {
    const float y = p_bomb->getPosition().getY();
    step();
    ASSERT_EQ(count("Bomb"), 1);
    const float dy = p_bomb->getPosition().getY() - y;
    EXPECT_GT(dy, last_dy);
    last_dy = dy;
  }
  EXPECT_LT(p_bomb->getPosition().getX(), start.getX()) << "it drifts back";
  EXPECT_EQ(hero()->getHealth(), 5);
  EXPECT_EQ(healthShown(), 5);
  EXPECT_EQ(points(), points_before);
  EXPECT_EQ(count("(Undefined)"), 0) << "no explosion";
  EXPECT_EQ(where(), start);
}

TEST_F(HeroPlay, TheReticleFollowsTheMouse) {
  Reticle *p_reticle = first<Reticle>("Reticle");
  ASSERT_NE(p_reticle, nullptr);
  EXPECT_EQ(p_reticle->getSolidness(), kx::SPECTRAL);
  EXPECT_EQ(p_reticle->getAltitude(), 4);
  mouse(kx::MOUSE_MOVED, kx::Vector(61, 7));
  EXPECT_EQ(p_reticle->getPosition(), kx::Vector(61, 7));
  click(kx::Vector(10, 10));
  EXPECT_EQ(p_reticle->getPosition(), kx::Vector(61, 7)) << "clicks do not move it";
}

TEST_F(HeroPlay, EachHitShowsOnTheDisplayAndTheFifthEndsTheGame) {
  for (int hit = 1; hit <= 4; ++hit) {
    hero()->takeHit();
    EXPECT_EQ(hero()->getHealth(), 5 - hit);
    EXPECT_EQ(healthShown(), 5 - hit);
    hero()->takeHit();  // protected: no change
    EXPECT_EQ(hero()->getHealth(), 5 - hit);
    step(3);
  }
  hero()->takeHit();
  step();
  EXPECT_EQ(count("Hero"), 0);
  EXPECT_EQ(count("GameOver"), 1);
}

}  // namespace
}  // namespace skyraidtest
