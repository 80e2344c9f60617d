// Frame, Sprite and Animation as values: frame storage, lookups, stepping, slowdown,
// freezing, bounding boxes and text forms. Drawing runs in a started headless engine,
// where every character fails to draw, so the animation must still advance.

#include "graphics/Animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/Frame.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"

namespace {

// A sprite of `frames` frames, each one row of `width` copies of the digit of its number.
std::unique_ptr<kx::Sprite> makeSprite(int frames, int slowdown, int width = 3, int height = 1) {
  // The capacity equals the number of frames pushed below, so each push must return 0; with
  // `frames` 0 the loop is skipped and the sprite stays empty.
  auto sprite = std::make_unique<kx::Sprite>(frames);
  sprite->setWidth(width);
  sprite->setHeight(height);
  sprite->setSlowdown(slowdown);
  sprite->setLabel("digits");
  for (int i = 0; i < frames; i++) {
    // Frame 2 of a 3 x 1 sprite is "222". The text must hold width * height characters, and the
    // digits run out after ten frames.
    const std::string text(static_cast<std::size_t>(width * height), static_cast<char>('0' + i));
    EXPECT_EQ(sprite->pushFrame(kx::Frame(width, height, text)), 0);
  }
  return sprite;
}

// Draws `draws` times and returns the frame index shown by each draw.
std::vector<int> shownFrames(kx::Animation &animation, int draws) {
  std::vector<int> shown;
  for (int i = 0; i < draws; i++) {
    // The index is read before the draw because the draw itself may advance it; read afterwards,
    // every expected list would be shifted by one.
    shown.push_back(animation.getIndex());
    animation.draw(kx::Vector(10, 10));
  }
  return shown;
}

class AnimationTest : public kxtest::EngineFixture {
 protected:
  // A failed start is fatal here, so the test body does not run without an engine.
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

// One sprite set-up and the frame index expected at each draw; `shown` needs exactly `draws`
// entries, since the whole lists are compared.
struct SteppingCase {
  const char *name;
  int frames;
  int slowdown;
  int draws;
  std::vector<int> shown;
};

TEST_F(AnimationTest, StepsThroughFramesAtTheSpritesSlowdown) {
  // With 3 frames at slowdown 2, draws 1 and 2 show frame 0, draws 3 and 4 frame 1, draws 5 and 6
  // frame 2, and draw 7 is back at 0. Slowdowns of 0 and below must act like 1.
  const SteppingCase cases[] = {
      {"slowdown 2 shows each frame twice", 3, 2, 7, {0, 0, 1, 1, 2, 2, 0}},
      {"slowdown 1 changes every draw", 3, 1, 5, {0, 1, 2, 0, 1}},
      {"slowdown 0 changes every draw", 3, 0, 5, {0, 1, 2, 0, 1}},
      {"negative slowdown changes every draw", 2, -3, 4, {0, 1, 0, 1}},
      {"slowdown 3", 2, 3, 8, {0, 0, 0, 1, 1, 1, 0, 0}},
      {"one frame stays on frame 0", 1, 1, 4, {0, 0, 0, 0}},
      {"empty sprite stays on frame 0", 0, 1, 3, {0, 0, 0}},
  };
  for (const SteppingCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The animation is given a bare pointer while the sprite stays owned here. Declared first, the
    // sprite is destroyed after the animation that uses it.
    auto sprite = makeSprite(c.frames, c.slowdown);
    kx::Animation animation;
    animation.setSprite(sprite.get());
    EXPECT_EQ(shownFrames(animation, c.draws), c.shown);
  }
}

TEST_F(AnimationTest, AdvancesEvenWhenDrawingFails) {
  // Headless: the display draws nothing and the sprite's draw reports -1.
  auto sprite = makeSprite(2, 1);
  kx::Animation animation;
  animation.setSprite(sprite.get());
  EXPECT_EQ(animation.draw(kx::Vector(5, 5)), -1);
  EXPECT_EQ(animation.getIndex(), 1);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
}

TEST_F(AnimationTest, FrozenAnimationKeepsItsFrameUntilResumed) {
  auto sprite = makeSprite(3, 1);
  kx::Animation animation;
  animation.setSprite(sprite.get());
  animation.setIndex(2);
  // A slowdown count of -1 is the frozen state: draws leave both it and the index alone, although
  // slowdown 1 would otherwise change the frame each time.
  animation.setSlowdownCount(-1);
  for (int i = 0; i < 5; i++) {
    animation.draw(kx::Vector(3, 3));
    EXPECT_EQ(animation.getIndex(), 2);
    EXPECT_EQ(animation.getSlowdownCount(), -1);
  }
  // Setting the count back to 0 resumes the stepping, and the next draw goes from frame 2, the
  // last of three, round to 0.
  animation.setSlowdownCount(0);
  animation.draw(kx::Vector(3, 3));
  EXPECT_EQ(animation.getIndex(), 0);
}

TEST_F(AnimationTest, NoSpriteDrawsNothingAndNeverAdvances) {
  kx::Animation animation;
  // Having no sprite counts as success, 0, unlike the -1 of a sprite whose characters fail to
  // draw.
  EXPECT_EQ(animation.draw(kx::Vector(1, 1)), 0);
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
}

TEST_F(AnimationTest, OutOfRangeIndexWrapsAfterOneDraw) {
  auto sprite = makeSprite(2, 1);
  kx::Animation animation;
  animation.setSprite(sprite.get());
  // The index has to be set after the sprite, because setSprite puts it back to 0.
  animation.setIndex(7);
  // Frame 7 does not exist: nothing is drawn, 0 is returned, and the index wraps.
  EXPECT_EQ(animation.draw(kx::Vector(1, 1)), 0);
  EXPECT_EQ(animation.getIndex(), 0);
}

TEST(AnimationValue, SetSpriteNamesResetsIndexAndKeepsSlowdownCount) {
  auto ship = makeSprite(3, 4, 5, 2);
  ship->setLabel("ship");
  kx::Animation animation;
  // Without a sprite the name is empty, which leaves the space before the comma.
  EXPECT_EQ(animation.toString(), "sprite , frame_idx 0");
  // Set before the sprite is attached, so that the 2 still found at the end shows that neither
  // setSprite call touches the count.
  animation.setSlowdownCount(2);
  animation.setSprite(ship.get());
  EXPECT_EQ(animation.getSprite(), ship.get());
  EXPECT_EQ(animation.getName(), "ship");
  animation.setIndex(2);
  EXPECT_EQ(animation.toString(), "sprite ship, frame_idx 2");
  // The box is centred on the origin: a 5 x 2 sprite has its corner at -5/2 = -2.5 and -2/2 = -1.
  EXPECT_EQ(animation.getBox(), kx::Box(kx::Vector(-2.5f, -1.0f), 5, 2));

  // Detaching resets the index from 2 to 0 but keeps the last name, and the box falls back to one
  // just under a cell wide and high.
  animation.setSprite(nullptr);
  EXPECT_EQ(animation.getSprite(), nullptr);
  EXPECT_EQ(animation.getName(), "ship");
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 2);
  EXPECT_EQ(animation.getBox(), kx::Box(kx::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
}

TEST(AnimationValue, BoxMatchesTheSpritesSize) {
  // The 0 x 0 sprite gives an empty box at the origin, not the 0.99 box of an animation without a
  // sprite.
  const struct {
    int width, height;
    float corner_x, corner_y;
  } cases[] = {{1, 1, -0.5f, -0.5f}, {3, 2, -1.5f, -1.0f}, {4, 5, -2.0f, -2.5f}, {0, 0, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    kx::Sprite sprite(1);
    sprite.setWidth(c.width);
    sprite.setHeight(c.height);
    kx::Animation animation;
    animation.setSprite(&sprite);
    EXPECT_EQ(animation.getBox(),
              kx::Box(kx::Vector(c.corner_x, c.corner_y), static_cast<float>(c.width),
                      static_cast<float>(c.height)));
  }
}

TEST(SpriteValue, DefaultsAndCapacity) {
  kx::Sprite sprite(2);
  EXPECT_EQ(sprite.getWidth(), 0);
  EXPECT_EQ(sprite.getHeight(), 0);
  EXPECT_EQ(sprite.getFrameCount(), 0);
  EXPECT_EQ(sprite.getColor(), kx::WHITE);
  EXPECT_EQ(sprite.getSlowdown(), 1);
  EXPECT_EQ(sprite.getTransparency(), 0);
  EXPECT_EQ(sprite.getLabel(), "[Undefined]");

  EXPECT_EQ(sprite.pushFrame(kx::Frame(1, 1, "a")), 0);
  EXPECT_EQ(sprite.pushFrame(kx::Frame(1, 1, "b")), 0);
  // A push beyond the capacity is refused and must leave the two stored frames as they were.
  EXPECT_EQ(sprite.pushFrame(kx::Frame(1, 1, "c")), -1);
  EXPECT_EQ(sprite.getFrameCount(), 2);
  EXPECT_EQ(sprite.getFrame(0).getString(), "a");
  EXPECT_EQ(sprite.getFrame(1).getString(), "b");

  kx::Sprite empty(0);
  EXPECT_EQ(empty.pushFrame(kx::Frame(1, 1, "a")), -1);
  EXPECT_EQ(empty.getFrameCount(), 0);
}

TEST(SpriteValue, OutOfRangeFramesAreEmptyAndDrawNothing) {
  kx::Sprite sprite(3);
  ASSERT_EQ(sprite.pushFrame(kx::Frame(2, 1, "xy")), 0);
  // One frame is stored in a capacity of 3, so 1 and 2 are within the capacity but unfilled, 3 is
  // just past it, and -1 lies below the range.
  for (int index : {-1, 1, 2, 3, 1000000}) {
    SCOPED_TRACE(index);
    const kx::Frame frame = sprite.getFrame(index);
    EXPECT_EQ(frame.getWidth(), 0);
    EXPECT_EQ(frame.getHeight(), 0);
    EXPECT_EQ(frame.getString(), "");
    EXPECT_EQ(sprite.draw(index, kx::Vector(1, 1)), 0);
  }
}

TEST(SpriteValue, HugeCapacityTakesStorageOnlyForPushedFrames) {
  // A capacity of two billion frames must not reserve them.
  kx::Sprite sprite(2000000000);
  EXPECT_EQ(sprite.getMaxFrameCount(), 2000000000);
  for (int i = 0; i < 100; i++) ASSERT_EQ(sprite.pushFrame(kx::Frame(1, 1, "z")), 0);
  EXPECT_EQ(sprite.getFrameCount(), 100);
}

class SpriteLogTest : public kxtest::EngineFixture {};

TEST_F(SpriteLogTest, NegativeCapacityIsReportedAndAcceptsNoFrames) {
  // The engine must run before the sprites are built, since the constructor reports the error and
  // the test reads it back from the log.
  ASSERT_EQ(startEngine(), 0);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
  // list needs elements of one type.
  for (int count : {-1, -2147483647 - 1}) {
    kx::Sprite sprite(count);
    EXPECT_EQ(sprite.getMaxFrameCount(), 0);
    EXPECT_EQ(sprite.pushFrame(kx::Frame(1, 1, "a")), -1);
    EXPECT_EQ(sprite.getFrameCount(), 0);
  }
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "Sprite::Sprite(): Error! Unable to allocate -1 frames."),
            1);
  EXPECT_EQ(kxtest::countMessages(
                lines, "Sprite::Sprite(): Error! Unable to allocate -2147483648 frames."),
            1);
}

TEST(FrameValue, ConstructorsAndAccessors) {
  const kx::Frame empty;
  EXPECT_EQ(empty.getWidth(), 0);
  EXPECT_EQ(empty.getHeight(), 0);
  EXPECT_EQ(empty.getString(), "");
  // The text is one string of width * height characters without row breaks: "ab#" is the first row
  // and "xy#" the second.
  const kx::Frame frame(3, 2, "ab#xy#");
  EXPECT_EQ(frame.getWidth(), 3);
  EXPECT_EQ(frame.getHeight(), 2);
  EXPECT_EQ(frame.getString(), "ab#xy#");
  // The empty frame draws nothing and succeeds, even with the display not started.
  EXPECT_EQ(empty.draw(kx::Vector(5, 5), kx::RED, '#'), 0);
}

// A frame keeps UTF-8 text and gives it as code points, one per cell; broken bytes are
// stored as the U+FFFD they read as, so both forms always agree.
TEST(FrameText, Utf8TextAndCodePointsAgree) {
  // The cut sequence's two bytes begin a valid character and become one U+FFFD, whereas each byte
  // of the overlong and surrogate forms is replaced separately, giving two and three.
  const struct {
    const char *name;
    std::string given;
    std::string kept;
    std::u32string cells;
  } cases[] = {
      {"ascii", "ab#", "ab#", U"ab#"},
      {"box_drawing", "\u2554\u2550\u2557", "\u2554\u2550\u2557", U"\u2554\u2550\u2557"},
      {"four_bytes", "a\U0001D11E", "a\U0001D11E", U"a\U0001D11E"},
      {"cut_sequence", "a\xE2\x94", "a\uFFFD", U"a\uFFFD"},
      {"overlong_slash", "\xC0\xAFz", "\uFFFD\uFFFDz", U"\uFFFD\uFFFDz"},
      {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The width counts cells, not bytes: the box drawing case has 9 bytes but 3 cells.
    kx::Frame frame(static_cast<int>(c.cells.size()), 1, c.given);
    EXPECT_EQ(frame.getString(), c.kept);
    EXPECT_EQ(frame.getCells(), c.cells);
    // Building from code points must give the same stored text as building from the bytes.
    kx::Frame by_cells(static_cast<int>(c.cells.size()), 1, c.cells);
    EXPECT_EQ(by_cells.getString(), c.kept);
    // Replacing the text must replace the code points too, so no old cells may remain.
    frame.setString("");
    EXPECT_TRUE(frame.getCells().empty());
  }
}

}  // namespace
