// Particles, debris and explode() in a started (headless) engine.
#include "world/Particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/EngineRandom.h"
#include "core/GameManager.h"
#include "graphics/Frame.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"
#include "world/WorldManager.h"
#include "world_helpers.h"

using kx::Vector;

namespace {

// Checks how short-lived effect objects age, leave and are spawned in bulk. Lifetimes fall with
// step events while movement and deletion belong to the world update, so a full frame sends the
// event first and updates second; tests that want movement without ageing call the update alone.
// Objects made with new, and those explode() makes, are found again through the world's type
// lists. The explosion tests rely on the engine's seeded generator: they recompute its draws or
// compare whole runs.
class ParticleTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  kx::WorldManager &world() { return kx::WorldManager::getInstance(); }
  // One frame of the game loop's work on the world: the step event, then the update.
  void step() {
    const kx::EventStep e(0);
    kx::GameManager::getInstance().onEvent(&e);
    world().update();
  }
  int count(const std::string &type) { return world().objectsOfType(type).getCount(); }
};

TEST_F(ParticleTest, ParticleIsASpectralTopLayerCircleWithIdZero) {
  // The arguments are size, lifetime, opacity and colour, as the getters below confirm.
  kx::Particle *p = new kx::Particle(3.5f, 10, 128, kx::RED);
  EXPECT_EQ(p->getId(), 0);
  EXPECT_EQ(p->getType(), "Particle");
  EXPECT_EQ(p->getSolidness(), kx::SPECTRAL);
  EXPECT_EQ(p->getAltitude(), 4);
  EXPECT_EQ(p->getLifetime(), 10);
  const kx::Shape shape = p->getShape();
  EXPECT_EQ(shape.getType(), kx::CIRCLE);
  EXPECT_FLOAT_EQ(shape.getSize(), 3.5f);
  EXPECT_EQ(shape.getOpacity(), 128);
  unsigned char r, g, b;
  shape.getRGB(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  // The step event is the only interest, and it is what ages the particle.
  EXPECT_EQ(p->getEventNames(), std::vector<std::string>{kx::STEP_EVENT});
}

TEST_F(ParticleTest, ParticlesDoNotUseUpIds) {
  kx::Object *before = new kx::Object;
  for (int i = 0; i < 5; i++) new kx::Particle(1, 3, 255, kx::WHITE);
  new kx::Debris(3, 255, kx::BLUE, Vector(1, 0), '*', 5);
  kx::Object *after = new kx::Object;
  // Six effect objects came in between, yet the ids stay adjacent, so bursts of particles do not
  // drive up the id counter.
  EXPECT_EQ(after->getId(), before->getId() + 1);
}

// The step that uses up the lifetime also removes the particle, so a lifetime of n survives n - 1
// steps: with 3 it is still there after two steps and gone after the third.
TEST_F(ParticleTest, LifetimeCountsStepEvents) {
  struct Case {
    int lifetime;
    int steps_alive;  // steps after which it is still there
  } const cases[] = {{1, 0}, {3, 2}, {5, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lifetime);
    new kx::Particle(1, c.lifetime, 255, kx::WHITE);
    for (int s = 0; s < c.steps_alive; s++) {
      step();
      EXPECT_EQ(count("Particle"), 1);
    }
    // The last step must empty the list, or the next case would count two particles instead of
    // one.
    step();
    EXPECT_EQ(count("Particle"), 0);
  }
}

TEST_F(ParticleTest, LeavingTheWorldDeletesAtTheEndOfThatStep) {
  // With a lifetime of 100, and no step events sent here, only leaving the world can remove it.
  // The velocity (-1, 0) moves it one unit left per update.
  kx::Debris *d = new kx::Debris(100, 255, kx::GREEN, Vector(-1, 0), '#', 0);
  d->setPosition(Vector(1, 5));
  world().update();  // x 0: still touching
  EXPECT_EQ(count("Debris"), 1);
  world().update();  // x -1: gone
  EXPECT_EQ(count("Debris"), 0);
}

TEST_F(ParticleTest, DebrisTurnsOnEveryDrawAndKeepsWithinAFullTurn) {
  kx::Debris *d = new kx::Debris(10, 255, kx::YELLOW, Vector(0.5f, 0), 'x', 10);
  EXPECT_EQ(d->getType(), "Debris");
  EXPECT_EQ(d->getShape().getType(), kx::UNDEFINED_SHAPE);
  EXPECT_FLOAT_EQ(d->getSpeed(), 0.5f);
  // The angle advances by the rotation on each draw even though drawing fails in a headless
  // engine. 36 draws of 10 add up to 360, and only the next one, at 370, wraps to 10.
  for (int i = 0; i < 36; i++) d->draw();
  EXPECT_FLOAT_EQ(d->getAngle(), 360);  // exactly 360 stays
  d->draw();
  EXPECT_FLOAT_EQ(d->getAngle(), 10);
  kx::Debris *back = new kx::Debris(10, 255, kx::YELLOW, Vector(0, 0), 'x', -10);
  back->draw();
  // Turning backwards from 0 gives -10, which wraps to 350.
  EXPECT_FLOAT_EQ(back->getAngle(), 350);
  // Headless, the character cannot be drawn.
  EXPECT_EQ(back->draw(), -1);
}

// A sprite of one frame, owned by the test.
struct TestSprite {
  kx::Sprite sprite{1};
  // The characters are given row by row, so chars needs w * h of them. One equal to the
  // transparency stands for an empty cell.
  TestSprite(int w, int h, const std::string &chars, char transparency,
             kx::Color color = kx::MAGENTA) {
    sprite.setWidth(w);
    sprite.setHeight(h);
    sprite.setTransparency(transparency);
    sprite.setColor(color);
    sprite.pushFrame(kx::Frame(w, h, chars));
  }
};

// Copies the values out of a debris object, so they can still be compared after the object has
// been deleted.
struct DebrisState {
  Vector position, velocity;
  int lifetime;
  float rotation;
  char32_t character;
  // The comparison is exact, floats included: the same draws put through the same arithmetic must
  // give identical values.
  bool operator==(const DebrisState &o) const {
    return position == o.position && velocity == o.velocity && lifetime == o.lifetime &&
           rotation == o.rotation && character == o.character;
  }
};

std::vector<DebrisState> debrisNow() {
  std::vector<DebrisState> result;
  // The list keeps the order of creation, which for an explosion runs through the sprite's
  // characters row by row.
  const kx::ObjectList list = kx::WorldManager::getInstance().objectsOfType("Debris");
  for (int i = 0; i < list.getCount(); i++) {
    // The cast relies on the type name: it holds only as long as nothing but kx::Debris objects
    // carry the type "Debris".
    auto *d = static_cast<kx::Debris *>(list[i]);
    result.push_back({d->getPosition(), d->getVelocity(), d->getLifetime(), d->getRotation(),
                      d->getCharacter()});
  }
  return result;
}

TEST_F(ParticleTest, ExplodeMakesOneDebrisPerVisibleCharacter) {
  TestSprite s(3, 1, "a b", ' ');
  ASSERT_EQ(kx::explode(&s.sprite, 0, Vector(40, 10), 5, 1.0f, 20.0f), 0);
  const std::vector<DebrisState> made = debrisNow();
  // An ASSERT, because the lines below index both elements.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].character, U'a');
  // The sprite is centred on (40, 10), so its three columns lie at x 39, 40 and 41; the space in
  // the middle makes nothing.
  EXPECT_EQ(made[0].position, Vector(39, 10));
  EXPECT_EQ(made[1].character, U'b');
  EXPECT_EQ(made[1].position, Vector(41, 10));
  for (const DebrisState &d : made) {
    EXPECT_EQ(d.lifetime, 5);  // 5 - 0 + rand() % 1
    const float speed =
        std::sqrt(d.velocity.getX() * d.velocity.getX() + d.velocity.getY() * d.velocity.getY());
    // The speed is drawn from the upper half of the range, 0.5 up to but not including 1.0. The
    // small tolerance covers rounding, as the length is recomputed from the components.
    EXPECT_GE(speed, 0.5f - 1e-5f);
    EXPECT_LT(speed, 1.0f);
    EXPECT_GE(std::fabs(d.rotation), 10.0f);
    EXPECT_LT(std::fabs(d.rotation), 20.0f);
  }
  // Flying away from the centre: left one leftwards, right one rightwards.
  EXPECT_LT(made[0].velocity.getX(), 0);
  // The jitter is at most 0.75 either way and the characters start 1 unit from the centre, so it
  // cannot flip the side they fly to.
  EXPECT_GT(made[1].velocity.getX(), 0);
  const kx::ObjectList list = world().objectsOfType("Debris");
  EXPECT_EQ(static_cast<kx::Debris *>(list[0])->getColor(), kx::MAGENTA);
}

// Pins down the number and order of random draws. An extra draw or a swapped pair in explode()
// would shift the values that follow and fail here.
TEST_F(ParticleTest, ExplodeDrawsSixValuesPerCharacterInOrder) {
  TestSprite s(2, 2, "ab#c", '#');
  const Vector at(20, 12);
  const int lifetime = 12;
  const float speed = 2, rotation = 30;
  kx::engineSeed(1234);
  ASSERT_EQ(kx::explode(&s.sprite, 0, at, lifetime, speed, rotation), 0);
  const std::vector<DebrisState> made = debrisNow();
  ASSERT_EQ(made.size(), 3u);
  // The C library's generator gives the same values: x jitter, y jitter, life, speed, spin size,
  // spin sign.
  std::srand(1234);
  // Column and row of the visible cells. The '#' at column 0, row 1 is skipped and must use up no
  // draws.
  const struct { int c, r; } cells[] = {{0, 0}, {1, 0}, {1, 1}};
  for (std::size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    // Declarators are initialised from left to right, so the six calls happen in this order. The
    // mask keeps 15 bits, 0 to 32767, to match the divisor below on platforms where rand() returns
    // more.
    const int jx = std::rand() & 0x7FFF, jy = std::rand() & 0x7FFF, jl = std::rand() & 0x7FFF,
              js = std::rand() & 0x7FFF, jr = std::rand() & 0x7FFF, jsign = std::rand() & 0x7FFF;
    const Vector p(at.getX() + static_cast<float>(cells[i].c) - 0.5f,
                   at.getY() + static_cast<float>(cells[i].r) - 0.5f);
    // The draw maps to a jitter from -0.75 (0) to 0.75 (32767), added to the offset from the
    // centre before normalising, so it changes the direction but not the speed.
    Vector d(p.getX() - at.getX() + static_cast<float>(jx) / 32767.0f * 1.5f - 0.75f,
             p.getY() - at.getY() + static_cast<float>(jy) / 32767.0f * 1.5f - 0.75f);
    d.normalize();
    // With speed 2 this gives 1 to 1.999: half the speed is fixed and the other half comes in
    // thousandths.
    d.scale(static_cast<float>(js % 1000) * (speed / 2) / 1000 + speed / 2);
    float spin = static_cast<float>(jr % 1000) * (rotation / 2) / 1000 + rotation / 2;
    if (jsign % 2 == 0) spin = -spin;
    EXPECT_EQ(made[i].position, p);
    // For lifetime 12 the integer divisions give 12 - 1 + jl % 3, so 11, 12 or 13.
    EXPECT_EQ(made[i].lifetime, lifetime - lifetime / 8 + jl % (lifetime / 4));
    EXPECT_FLOAT_EQ(made[i].velocity.getX(), d.getX());
    EXPECT_FLOAT_EQ(made[i].velocity.getY(), d.getY());
    EXPECT_FLOAT_EQ(made[i].rotation, spin);
  }
}

TEST_F(ParticleTest, SameSeedGivesTheSameDebrisTwice) {
  TestSprite s(5, 3, "\\ | /-( )-/ | \\", ' ');
  std::vector<std::vector<DebrisState>> runs;
  for (unsigned int seed : {77u, 77u, 78u}) {
    kx::engineSeed(seed);
    ASSERT_EQ(kx::explode(&s.sprite, 0, Vector(30, 8), 5, 1.5f, 15.0f), 0);
    runs.push_back(debrisNow());
    const kx::ObjectList list = world().objectsOfType("Debris");
    // The debris must be gone before the next run, or debrisNow() would return both runs together.
    for (int i = 0; i < list.getCount(); i++) world().markForDelete(list[i]);
    world().update();
  }
  // Of the 15 cells, 3 + 4 + 3 are not spaces.
  EXPECT_EQ(runs[0].size(), 10u);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_FALSE(runs[0] == runs[2]);
}

TEST_F(ParticleTest, ShortLifetimesHaveNoSpread) {
  // A quarter of a lifetime below 4 is 0: no remainder is taken, the spread is 0.
  TestSprite s(1, 1, "*", ' ');
  for (int lifetime : {3, 2, 1, 0}) {
    SCOPED_TRACE(lifetime);
    ASSERT_EQ(kx::explode(&s.sprite, 0, Vector(10, 10), lifetime, 1, 1), 0);
    const std::vector<DebrisState> made = debrisNow();
    ASSERT_EQ(made.size(), 1u);
    // An eighth of these lifetimes is 0 as well, so nothing is taken off and the value passes
    // through unchanged.
    EXPECT_EQ(made[0].lifetime, lifetime);
    world().markForDelete(world().objectsOfType("Debris")[0]);
    world().update();
  }
}

TEST_F(ParticleTest, ExplodeWithoutSpriteOrFrame) {
  EXPECT_EQ(kx::explode(nullptr, 0, Vector(1, 1), 5, 1, 1), -1);
  EXPECT_EQ(kxtest::countMessages(messages(), "explode(): Warning! sprite is NULL."), 1);
  TestSprite s(3, 1, "abc", ' ');
  // Only a missing sprite is an error. A frame index out of range, on either side, succeeds and
  // makes nothing, as does a frame of transparent characters.
  EXPECT_EQ(kx::explode(&s.sprite, 1, Vector(1, 1), 5, 1, 1), 0);  // no such frame
  EXPECT_EQ(kx::explode(&s.sprite, -1, Vector(1, 1), 5, 1, 1), 0);
  TestSprite blank(3, 1, "   ", ' ');
  EXPECT_EQ(kx::explode(&blank.sprite, 0, Vector(1, 1), 5, 1, 1), 0);
  EXPECT_EQ(count("Debris"), 0);
}

}  // namespace
