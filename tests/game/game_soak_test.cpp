// Soak: the whole game, headless, under 100,000 steps of random keys and mouse
// events. It must not crash or leak (the sanitizer build runs it too), its object
// count must stay bounded, and the game's own counts must hold all along.

#include <random>

#include "game_fixture.h"

namespace skyraidtest {
namespace {

TEST_F(GameFixture, HundredThousandStepsOfRandomInput) {
  startGame();
  std::mt19937 random(20261215);
  const kx::Keyboard::Key keys[] = {kx::Keyboard::W,
                                    kx::Keyboard::A,
                                    kx::Keyboard::S,
                                    kx::Keyboard::D,
                                    kx::Keyboard::SPACE,
                                    kx::Keyboard::P,
                                    kx::Keyboard::TAB,
                                    kx::Keyboard::Q,
                                    kx::Keyboard::X,
                                    kx::Keyboard::ESCAPE,
                                    kx::Keyboard::UNDEFINED_KEY};
  const kx::KeyboardAction key_actions[] = {kx::KEY_PRESSED, kx::KEY_HELD, kx::KEY_RELEASED,
                                            kx::UNDEFINED_KEYBOARD_ACTION};
  const kx::MouseAction mouse_actions[] = {kx::MOUSE_CLICKED, kx::MOUSE_HELD, kx::MOUSE_MOVED,
                                           kx::UNDEFINED_MOUSE_ACTION};
  const kx::Mouse::Button buttons[] = {kx::Mouse::LEFT, kx::Mouse::RIGHT, kx::Mouse::MIDDLE,
                                       kx::Mouse::UNDEFINED_MOUSE_BUTTON};
  // Q quits from the title; keep it rare there so that games keep being played.
  std::uniform_int_distribution<int> key_pick(0, 10), action_pick(0, 3), events_pick(0, 4);
  std::uniform_real_distribution<float> x_pick(-20, 100), y_pick(-10, 34);
  int most_objects = 0, games = 0;
  bool was_playing = false;
  for (int n = 1; n <= 100000; ++n) {
    const int events = events_pick(random);
    for (int e = 0; e < events; ++e) {
      if (random() % 3 == 0) {
        // One draw per statement, so that every compiler makes the same run of a seed.
        const kx::MouseAction action = mouse_actions[action_pick(random)];
        const float x = x_pick(random);
        const float y = y_pick(random);
        mouse(action, kx::Vector(x, y), buttons[action_pick(random)]);
      } else {
        kx::Keyboard::Key k = keys[key_pick(random)];
        if (k == kx::Keyboard::Q && title()->isActive() && random() % 50 != 0) k = kx::Keyboard::P;
        key(k, key_actions[action_pick(random)]);
      }
    }
    stepNumbered(n);
    const int objects = kx::WorldManager::getInstance().getAllObjects(true).getCount();
    if (objects > most_objects) most_objects = objects;
    const bool playing = !title()->isActive();
    if (playing && !was_playing) games++;
    was_playing = playing;
    if (n % 500 == 0) {
      SCOPED_TRACE(n);
      ASSERT_LE(count("Hero"), 1);
      ASSERT_LE(count("Enemy"), 15);
      ASSERT_LE(count("Target"), 2);
      ASSERT_EQ(count("Dialogue"), count("Target"));
      ASSERT_EQ(count("background"), 6);
      ASSERT_LE(count("GameOver"), 1);
      ASSERT_LE(objects, 600);
    }
  }
  RecordProperty("most_objects", most_objects);
  RecordProperty("games", games);
  EXPECT_LE(most_objects, 600);
  EXPECT_GE(games, 10) << "the random player really played";
  stopEngine();
  EXPECT_EQ(GameOver::getLiveCount(), 0);
}

}  // namespace
}  // namespace skyraidtest
