// Every cause of a change in points or health, with what each display shows and
// what happens to the hero's own count. Each case starts a fresh game (P on the
// title) and measures the change its cause makes.

#include <functional>
#include <string>

#include "game_fixture.h"

namespace skyraidtest {
namespace {

constexpr int DESTROYED = -100;  // the hero is gone after the cause

struct ScoreCase {
  const char *name;
  std::function<void(GameFixture &)> prepare;  // before the counts are taken
  std::function<void(GameFixture &)> cause;
  int points;
  int health_shown;
  int hero_health;  // change of the hero's own health, or DESTROYED
};

class ScoreHealth : public GameFixture, public ::testing::WithParamInterface<ScoreCase> {
 public:
  // Hooks for the cases, which only see the fixture's public face.
  void doStep(int steps) { step(steps); }
  void doStepNumbered(int number) { stepNumbered(number); }
  void doKey(kx::Keyboard::Key k, kx::KeyboardAction a) { key(k, a); }
};

kx::WorldManager &world() {
  return kx::WorldManager::getInstance();
}
Hero *theHero() {
  return dynamic_cast<Hero *>(world().objectsOfType("Hero")[0]);
}
kx::Vector beside(float dx) {
  return kx::Vector(theHero()->getPosition().getX() + dx, theHero()->getPosition().getY());
}
Target *aTarget() {
  return dynamic_cast<Target *>(world().objectsOfType("Target")[0]);
}
Enemy *anEnemy() {
  return dynamic_cast<Enemy *>(world().objectsOfType("Enemy")[0]);
}
void protectHero() {
  theHero()->takeHit();
}  // a hit just taken: 3 steps of protection

// The hero flies into an object put 8 columns ahead of it.
void crashInto(kx::Object *p_other) {
  p_other->setPosition(beside(8));
  world().moveObject(theHero(), p_other->getPosition());
}

const ScoreCase CASES[] = {
    {"StepMultipleOf30", nullptr,
     [](GameFixture &f) { static_cast<ScoreHealth &>(f).doStepNumbered(60); }, 1, 0, 0},
    {"OtherStep", nullptr, [](GameFixture &f) { static_cast<ScoreHealth &>(f).doStepNumbered(61); },
     0, 0, 0},
    {"EnemyDestroyed", nullptr,
     [](GameFixture &) {
       world().markForDelete(anEnemy());
       world().update();
     },
     10, 0, 0},
    {"TargetBombed", nullptr,
     [](GameFixture &) {
       Target *p_target = aTarget();
       p_target->setPosition(kx::Vector(20, 8));  // in the open sky, away from the ground
       Bomb *p_bomb = new Bomb(kx::Vector(20, 6));
       world().moveObject(p_bomb, p_target->getPosition());
     },
     50, 0, 0},
    {"HeroCrashesIntoTarget", nullptr, [](GameFixture &) { crashInto(aTarget()); }, 50, -2, -1},
    {"HeroCrashesIntoTargetProtected", [](GameFixture &) { protectHero(); },
     [](GameFixture &) { crashInto(aTarget()); }, 50, -1, 0},
    {"HeroRamsEnemy", nullptr,
     [](GameFixture &) {
       crashInto(anEnemy());
       world().update();  // the saucer's points come with its deletion
     },
     10, -1, -1},
    {"HeroRamsEnemyProtected", [](GameFixture &) { protectHero(); },
     [](GameFixture &) {
       crashInto(anEnemy());
       world().update();
     },
     10, 0, 0},
    {"EnemyBulletHitsHero", nullptr,
     [](GameFixture &) {
       EnemyBullet *p_shot = new EnemyBullet(beside(8));
       world().moveObject(p_shot, theHero()->getPosition());
     },
     -20, 0, 0},
    {"HeroTouchesGround", nullptr,
     [](GameFixture &f) {
       // Dive with S, a frame at a time, until the ship meets the ground.
       for (int i = 0; i < 30 && !world().objectsOfType("Hero").isEmpty(); ++i) {
         static_cast<ScoreHealth &>(f).doKey(kx::Keyboard::S, kx::KEY_HELD);
         static_cast<ScoreHealth &>(f).doStep(1);
       }
     },
     0, -5, DESTROYED},
    {"PlayerPressesQ", nullptr,
     [](GameFixture &f) {
       static_cast<ScoreHealth &>(f).doKey(kx::Keyboard::Q, kx::KEY_PRESSED);
       world().update();
     },
     0, -1, DESTROYED},
    {"PlayerPressesQWhileProtected", [](GameFixture &) { protectHero(); },
     [](GameFixture &f) {
       // The hit of Q lands at the step where the protection runs out.
       static_cast<ScoreHealth &>(f).doKey(kx::Keyboard::Q, kx::KEY_PRESSED);
       EXPECT_EQ(theHero()->getHealth(), 0);
       EXPECT_EQ(world().objectsOfType("Hero").getCount(), 1);
       static_cast<ScoreHealth &>(f).doStep(3);
     },
     0, -1, DESTROYED},
};

TEST_P(ScoreHealth, ChangesPointsAndHealthAsTheTableSays) {
  const ScoreCase &c = GetParam();
  startGame();
  tap(kx::Keyboard::P);
  ASSERT_NE(hero(), nullptr);
  step(2);
  if (c.prepare) c.prepare(*this);
  const int points_before = points();
  const int shown_before = healthShown();
  const int hero_before = hero()->getHealth();

  c.cause(*this);

  EXPECT_EQ(points() - points_before, c.points);
  EXPECT_EQ(healthShown() - shown_before, c.health_shown);
  if (c.hero_health == DESTROYED) {
    world().update();  // a hero marked this step is deleted at its end
    EXPECT_EQ(count("Hero"), 0);
    EXPECT_EQ(count("GameOver"), 1) << "the game-over screen follows the hero";
  } else {
    ASSERT_NE(hero(), nullptr);
    EXPECT_EQ(hero()->getHealth() - hero_before, c.hero_health);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCause, ScoreHealth, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ScoreCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

// Neither display has bounds.
TEST_F(GameFixture, PointsGoBelowZeroAndHealthShowsZeroAndLess) {
  startGame();
  tap(kx::Keyboard::P);
  ASSERT_EQ(points(), 0);
  EnemyBullet *p_shot =
      new EnemyBullet(kx::Vector(hero()->getPosition().getX() + 8, hero()->getPosition().getY()));
  kx::WorldManager::getInstance().moveObject(p_shot, hero()->getPosition());
  EXPECT_EQ(points(), -20);
  for (int i = 0; i < 5; ++i) {  // five hits, three protected steps apart
    hero()->takeHit();
    step(3);
  }
  EXPECT_EQ(count("Hero"), 0);
  EXPECT_EQ(healthShown(), 0);
}

}  // namespace
}  // namespace skyraidtest
