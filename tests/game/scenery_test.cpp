// The world around the hero: targets and scenery wrapping round, saucers shot,
// rammed and bombed, their fire, and the explosions left behind.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common.h"
#include "core/EventOut.h"
#include "game_fixture.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"

namespace skyraidtest {
namespace {

class InPlay : public GameFixture {
 protected:
  void SetUp() override {
    startGame();
    tap(kx::Keyboard::P);
    ASSERT_NE(hero(), nullptr);
  }
  static kx::WorldManager &world() { return kx::WorldManager::getInstance(); }
  static kx::Object *at(const std::string &type, int i) { return ofType(type)[i]; }
  // Steps until the object is deleted; the steps taken, or -1 after `limit`.
  int stepsUntilGone(kx::Object *p_o, int limit) {
    for (int i = 1; i <= limit; ++i) {
      step();
      const kx::ObjectList all = world().getAllObjects(true);
      bool present = false;
      for (int k = 0; k < all.getCount(); ++k) present = present || all[k] == p_o;
      if (!present) return i;
    }
    return -1;
  }
};

TEST_F(InPlay, ATargetRollingOffTheLeftEdgeComesBack85ColumnsOn) {
  Target *p_target = static_cast<Target *>(at("Target", 0));
  p_target->setPosition(kx::Vector(-2, 21));  // 7 wide: still inside until x < -3.5
  const int steps = stepsUntilGone(p_target, 10);
  ASSERT_GT(steps, 0);
  // It left at x = -2 - 0.4 × steps, the first place where its box is wholly outside.
  const float left_at = -2 - 0.4f * static_cast<float>(steps);
  EXPECT_LT(left_at, -3.5f);
  EXPECT_EQ(count("Target"), 2);
  EXPECT_EQ(count("Dialogue"), 2);
  bool found = false;
  for (int i = 0; i < 2; ++i) {
    auto *p_new = static_cast<Target *>(at("Target", i));
    if (std::abs(p_new->getPosition().getX() - (left_at + 85)) < 1e-3) {
      found = true;
      EXPECT_EQ(p_new->getPosition().getY(), 21);
      EXPECT_EQ(p_new->getDialogue()->getPosition().getY(), 18);
      EXPECT_EQ(p_new->getVelocity(), kx::Vector(-0.4f, 0));
    }
  }
  EXPECT_TRUE(found) << "a new target at x + 85";
}

TEST_F(InPlay, ABombedTargetScoresAndIsReplacedOnceThoughTheyMeetTwice) {
  Target *p_target = static_cast<Target *>(at("Target", 0));
  p_target->setPosition(kx::Vector(30, 8));
  Bomb *p_bomb = new Bomb(kx::Vector(30, 6));
  const int before = points();
  // The bomb falls onto the target, then the target rolls into the bomb again.
  world().moveObject(p_bomb, kx::Vector(30, 8));
  world().moveObject(p_target, kx::Vector(29.6f, 8));
  EXPECT_EQ(points() - before, 50);
  EXPECT_EQ(kxtest::countMessages(messages(), "EXPLOSION"), 1);
  world().update();
  EXPECT_EQ(count("Target"), 2);
  EXPECT_EQ(count("Dialogue"), 2);
  EXPECT_EQ(count("Bomb"), 1) << "the bomb falls on";
}

TEST_F(InPlay, ShotSaucersAreReplacedBombedOnesAreNot) {
  const int before = points();
  // A bullet meets a saucer: both go, a new saucer comes, with 10 points.
  kx::Object *p_enemy = at("Enemy", 0);
  p_enemy->setPosition(kx::Vector(60, 5));
  Bullet *p_bullet = new Bullet(kx::Vector(55, 5));
  world().moveObject(p_bullet, kx::Vector(60, 5));
  world().moveObject(p_enemy, kx::Vector(59.75f, 5));  // and they meet again
  world().update();
  EXPECT_EQ(count("Enemy"), 15);
  EXPECT_EQ(count("Bullet"), 0);
  EXPECT_EQ(points() - before, 10);
  // A bomb meets a saucer: the saucer goes and is not replaced; the bomb falls on.
  kx::Object *p_other = at("Enemy", 0);
  p_other->setPosition(kx::Vector(20, 5));
  Bomb *p_bomb = new Bomb(kx::Vector(20, 3));
  world().moveObject(p_bomb, kx::Vector(20, 5));
  world().update();
  EXPECT_EQ(count("Enemy"), 14);
  EXPECT_EQ(count("Bomb"), 1);
  EXPECT_EQ(points() - before, 20);
}

TEST_F(InPlay, ASaucerFiresFirstAtIts201stStepAtAHeroAhead) {
  Enemy *p_enemy = static_cast<Enemy *>(at("Enemy", 0));
  // Keep it still, in front of the hero and clear of the others.
  p_enemy->setVelocity(kx::Vector(0, 0));
  p_enemy->setPosition(kx::Vector(70, 3));
  for (int i = 0; i < 15; ++i)
    if (at("Enemy", i) != p_enemy) world().markForDelete(at("Enemy", i));
  world().update();  // deletes the others; no step event
  int shots_at = -1;
  for (int s = 1; s <= 205 && shots_at < 0; ++s) {
    step();
    if (count("EnemyBullet") > 0) shots_at = s;
  }
  EXPECT_EQ(shots_at, 201);
  const kx::Object *p_shot = first<kx::Object>("EnemyBullet");
  ASSERT_NE(p_shot, nullptr);
  EXPECT_NEAR(p_shot->getSpeed(), 0.7, 1e-5);
  EXPECT_LT(p_shot->getVelocity().getX(), 0) << "toward the hero, to its left";
}

struct SaucerCase {
  const char *name;
  kx::Vector start;  // the hero stays at (40, 12)
  bool fires;
  float hop;  // change of y at the saucer's first hop chance: -1/+1 either way (0.5), +1, or 0
};

class SaucerAlone : public InPlay, public ::testing::WithParamInterface<SaucerCase> {};

// One still saucer, the others gone: when does it shoot and hop?
TEST_P(SaucerAlone, ShootsAndHopsOnlyAtAHeroAhead) {
  const SaucerCase &c = GetParam();
  Enemy *p_enemy = static_cast<Enemy *>(at("Enemy", 0));
  for (int i = 0; i < 15; ++i)
    if (at("Enemy", i) != p_enemy) world().markForDelete(at("Enemy", i));
  world().update();
  p_enemy->setVelocity(kx::Vector(0, 0));
  p_enemy->setPosition(c.start);
  // The first shot may come at step 201, the first hop at the jitter period + 1.
  const int hop_at = p_enemy->getJitterSlowdown() + 1;
  bool fired_at_201 = false;
  for (int n = 1; n <= hop_at; ++n) {
    if (n == hop_at) {
      EXPECT_EQ(p_enemy->getPosition().getY(), c.start.getY());
    }
    step();
    if (n == 200) {
      EXPECT_EQ(count("EnemyBullet"), 0);
    }
    if (n == 201) fired_at_201 = count("EnemyBullet") > 0;
  }
  EXPECT_EQ(fired_at_201, c.fires);
  const float dy = p_enemy->getPosition().getY() - c.start.getY();
  if (c.hop == 0.5f) {
    EXPECT_EQ(std::abs(dy), 1);
  } else {
    EXPECT_EQ(dy, c.hop);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, SaucerAlone,
    ::testing::Values(SaucerCase{"AheadOfTheHero", kx::Vector(70, 5), true, 0.5f},
                      SaucerCase{"AboveTheTop", kx::Vector(70, -1), true, 1},
                      SaucerCase{"LevelWithTheHero", kx::Vector(40.5f, 5), false, 0},
                      SaucerCase{"BehindTheHero", kx::Vector(20, 5), false, 0},
                      SaucerCase{"OffTheRightEdge", kx::Vector(81, 5), true, 0}),
    [](const ::testing::TestParamInfo<SaucerCase> &param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(InPlay, ExplosionsBurnOut) {
  Explosion *p_blast = new Explosion;
  p_blast->setPosition(kx::Vector(30, 10));
  // It lives one step per frame of its animation.
  const int frames = kx::ResourceManager::getInstance().getSprite("explosion")->getFrameCount();
  EXPECT_GE(frames, 4);
  EXPECT_EQ(stepsUntilGone(p_blast, 50), frames);
  // The debris form bursts a picture into particles and is gone in the same step.
  Explosion *p_burst = new Explosion("enemy", kx::Vector(30, 10));
  EXPECT_EQ(p_burst->getType(), "enemy - Explosion");
  world().update();
  EXPECT_GT(count("Debris"), 0);
  step(10);
  EXPECT_EQ(count("Debris"), 0) << "debris lives about 5 steps";
}

struct WrapCase {
  const char *name;
  const char *type;
  const char *sprite;
  float jump;
};

class SceneryWraps : public GameFixture, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(SceneryWraps, ComesBackFurtherRightWhenItLeaves) {
  const WrapCase &c = GetParam();
  startGame();
  tap(kx::Keyboard::P);
  kx::Object *p_layer = nullptr;
  for (int i = 0; i < count(c.type); ++i)
    if (ofType(c.type)[i]->getAnimation().getName().rfind(c.sprite, 0) == 0)
      p_layer = ofType(c.type)[i];
  ASSERT_NE(p_layer, nullptr);
  const float half = p_layer->getBox().getHorizontal() / 2;
  const float y = p_layer->getPosition().getY();
  p_layer->setPosition(kx::Vector(-half + 0.05f, y));
  const float speed = -p_layer->getVelocity().getX();
  step();
  const float x = p_layer->getPosition().getX();
  EXPECT_NEAR(x, -half + 0.05f - speed + c.jump, 1e-3);
  if (c.jump == 100) {
    EXPECT_GE(p_layer->getPosition().getY(), 4);
    EXPECT_LE(p_layer->getPosition().getY(), 8);
  } else {
    EXPECT_EQ(p_layer->getPosition().getY(), y);
  }
}

INSTANTIATE_TEST_SUITE_P(Layers, SceneryWraps,
                         ::testing::Values(WrapCase{"Cloud", "background", "cloud", 100},
                                           WrapCase{"Mountain", "background", "mountain", 160},
                                           WrapCase{"City", "BackgroundCity", "city", 160}),
                         [](const ::testing::TestParamInfo<WrapCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

// The three layer classes over the layer table: what each one is, made from a position.
struct LayerClassCase {
  const char *name;
  Background *(*make)(kx::Vector position);
  const BackgroundLayer *layer;
  const char *type;
  std::vector<std::string> pictures;
  float speed;
  int altitude;
  float wrap;
  bool new_height;
};

const LayerClassCase LAYER_CLASS_CASES[] = {
    {"BackgroundCloud",
     [](kx::Vector p) -> Background * { return new BackgroundCloud(p); },
     &CLOUDS,
     "background",
     {"cloud1", "cloud2", "cloud3"},
     0.15f,
     0,
     100,
     true},
    {"BackgroundFar",
     [](kx::Vector p) -> Background * { return new BackgroundFar(p); },
     &MOUNTAINS,
     "background",
     {"mountain"},
     0.12f,
     0,
     160,
     false},
    {"BackgroundMid",
     [](kx::Vector p) -> Background * { return new BackgroundMid(p); },
     &CITY,
     "BackgroundCity",
     {"city"},
     0.21f,
     1,
     160,
     false},
};

class LayerClass : public GameFixture, public ::testing::WithParamInterface<LayerClassCase> {};

TEST_P(LayerClass, IsItsLayerStartingAtTheGivenPosition) {
  const LayerClassCase &c = GetParam();
  startGame();
  const kx::Vector start(33.5f, 6);
  Background *p_layer = c.make(start);
  // The table row.
  ASSERT_EQ(&p_layer->getLayer(), c.layer);
  const BackgroundLayer &row = *c.layer;
  EXPECT_STREQ(row.type, c.type);
  ASSERT_EQ(row.picture_count, static_cast<int>(c.pictures.size()));
  for (int i = 0; i < row.picture_count; ++i) EXPECT_EQ(row.pictures[i], c.pictures[i]);
  EXPECT_FLOAT_EQ(row.speed, c.speed);
  EXPECT_EQ(row.altitude, c.altitude);
  EXPECT_FLOAT_EQ(row.wrap, c.wrap);
  EXPECT_EQ(row.new_height, c.new_height);
  // The object made from it.
  EXPECT_EQ(p_layer->getType(), c.type);
  EXPECT_EQ(p_layer->getPosition(), start);
  EXPECT_EQ(p_layer->getVelocity(), kx::Vector(-c.speed, 0));
  EXPECT_EQ(p_layer->getAltitude(), c.altitude);
  EXPECT_EQ(p_layer->getSolidness(), kx::SPECTRAL);
  const std::string sprite = p_layer->getAnimation().getName();
  EXPECT_NE(std::find(c.pictures.begin(), c.pictures.end(), sprite), c.pictures.end()) << sprite;
  // Leaving the world moves it on; nothing else concerns it.
  const kx::EventStep step_event(1);
  EXPECT_EQ(p_layer->eventHandler(&step_event), 0);
  EXPECT_EQ(p_layer->getPosition(), start);
  const kx::EventOut out;
  EXPECT_EQ(p_layer->eventHandler(&out), 1);
  EXPECT_FLOAT_EQ(p_layer->getPosition().getX(), start.getX() + c.wrap);
  if (c.new_height) {
    EXPECT_GE(p_layer->getPosition().getY(), 4);
    EXPECT_LE(p_layer->getPosition().getY(), 8);
  } else {
    EXPECT_EQ(p_layer->getPosition().getY(), start.getY());
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, LayerClass, ::testing::ValuesIn(LAYER_CLASS_CASES),
                         [](const ::testing::TestParamInfo<LayerClassCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

// Every background object the game makes is one of the three classes, where it belongs.
TEST_F(GameFixture, TheGameMakesItsLayersThroughTheirClasses) {
  startGame();
  const float w = worldWidth();
  const float h = worldHeight();
  auto positionsOf = [](auto *p_class_tag, const char *type) {
    std::vector<kx::Vector> found;
    const kx::ObjectList list = ofType(type, true);
    for (int i = 0; i < list.getCount(); ++i)
      if (dynamic_cast<decltype(p_class_tag)>(list[i])) found.push_back(list[i]->getPosition());
    return found;
  };
  using Places = std::vector<kx::Vector>;
  EXPECT_EQ(positionsOf(static_cast<BackgroundFar *>(nullptr), "background"),
            (Places{kx::Vector(w - 40, h - 7), kx::Vector(w + 40, h - 7)}));
  const Places clouds = positionsOf(static_cast<BackgroundCloud *>(nullptr), "background");
  ASSERT_EQ(clouds.size(), 4u);
  for (std::size_t i = 0; i < clouds.size(); ++i)
    EXPECT_EQ(clouds[i].getX(), w + 10 + 25 * static_cast<float>(i));
  EXPECT_EQ(count("background"), 6) << "no other kind of background";
  EXPECT_EQ(count("BackgroundCity"), 0);
  tap(kx::Keyboard::P);
  EXPECT_EQ(positionsOf(static_cast<BackgroundMid *>(nullptr), "BackgroundCity"),
            (Places{kx::Vector(w - 40, h - 5), kx::Vector(w + 40, h - 5)}));
  EXPECT_EQ(count("BackgroundCity"), 2);
}

}  // namespace
}  // namespace skyraidtest
