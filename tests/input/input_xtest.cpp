// Real X input into the engine's window: key presses, held keys, releases, untranslated
// keys, mouse moves and buttons, and the window's close request.
#include <map>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "input_window.h"

using kxtest::countMessages;
using kxtest::InputWindow;
using kxtest::Received;

namespace {

std::vector<Received> keyEvents(const std::vector<Received> &all, int key) {
  std::vector<Received> out;
  for (const Received &r : all)
    if (r.keyboard && r.key_or_button == key) out.push_back(r);
  return out;
}

int countAt(const std::vector<Received> &events, int step, int action) {
  int n = 0;
  for (const Received &r : events) n += r.step == step && r.action == action;
  return n;
}

}  // namespace

// A key goes down at step 2 and up some frames later: one press, KEY_HELD in every frame
// from the press frame (after the press) to the frame before the release, one release.
struct KeyCase {
  const char *name;
  const char *xkey;  // xdotool's name of the key
  kx::Keyboard::Key key;
  bool held;                 // polled for KEY_HELD
  const char *untranslated;  // the key's name in the "not handled" warning, or nullptr
  int hold_frames;
};

class KeyInput : public InputWindow, public ::testing::WithParamInterface<KeyCase> {
 protected:
  void SetUp() override {
    kx::LogManager::getInstance().setLogLevel(1);
    InputWindow::SetUp();
  }
  void TearDown() override {
    InputWindow::TearDown();
    kx::LogManager::getInstance().setLogLevel(0);
  }
};

TEST_P(KeyInput, PressHeldRelease) {
  const KeyCase &c = GetParam();
  const int down = 2, up = 2 + c.hold_frames;
  play({{down, {xdotool(std::string("keydown ") + c.xkey)}},
        {up, {xdotool(std::string("keyup ") + c.xkey)}}},
       up + 3);
  const std::vector<Received> events = keyEvents(received, c.key);

  // Exactly one press and one release, in that order, and nothing for other keys.
  int press_step = -1, release_step = -1, presses = 0, releases = 0;
  for (const Received &r : events) {
    if (r.action == kx::KEY_PRESSED) presses++, press_step = r.step;
    if (r.action == kx::KEY_RELEASED) releases++, release_step = r.step;
  }
  ASSERT_EQ(presses, 1);
  ASSERT_EQ(releases, 1);
  ASSERT_LT(press_step, release_step);
  for (const Received &r : received)
    if (r.keyboard) {
      EXPECT_EQ(r.key_or_button, c.key) << "an event for another key";
    }
  // The events arrive in the frames the input was sent in.
  EXPECT_EQ(press_step, down);
  EXPECT_EQ(release_step, up);

  for (int step = 0; step <= up + 3; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    const bool held_now = c.held && step >= press_step && step < release_step;
    EXPECT_EQ(countAt(events, step, kx::KEY_HELD), held_now ? 1 : 0);
  }
  // In the press frame the press comes before the held event.
  if (c.held) {
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].action, kx::KEY_PRESSED);
    EXPECT_EQ(events[1].action, kx::KEY_HELD);
    EXPECT_EQ(events[1].step, press_step);
  }

  const std::vector<std::string> m = messages();
  if (c.untranslated)
    EXPECT_EQ(countMessages(m, std::string("InputManager::toEventKeyboard(): Warning key '") +
                                   c.untranslated + "' not handled."),
              2);
  else
    EXPECT_EQ(kxtest::countContaining(m, "not handled"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyInput,
    ::testing::Values(
        KeyCase{"A", "a", kx::Keyboard::A, true, nullptr, 4},
        // Held past the X server's auto-repeat delay: still one press.
        KeyCase{"ALongHold", "a", kx::Keyboard::A, true, nullptr, 35},
        KeyCase{"UpArrow", "Up", kx::Keyboard::UP_ARROW, true, nullptr, 3},
        KeyCase{"Space", "space", kx::Keyboard::SPACE, true, nullptr, 3},
        KeyCase{"LeftShift", "Shift_L", kx::Keyboard::LEFT_SHIFT, true, nullptr, 3},
        KeyCase{"Backspace", "BackSpace", kx::Keyboard::BACKSPACE, true, nullptr, 3},
        KeyCase{"LeftBracket", "bracketleft", kx::Keyboard::LEFT_BRACKET, true, nullptr, 3},
        KeyCase{"Grave", "grave", kx::Keyboard::TILDE, true, nullptr, 3},
        KeyCase{"KeypadMinus", "KP_Subtract", kx::Keyboard::MINUS, true, nullptr, 3},
        KeyCase{"F11NeverHeld", "F11", kx::Keyboard::F11, false, nullptr, 4},
        KeyCase{"F12NeverHeld", "F12", kx::Keyboard::F12, false, nullptr, 4},
        KeyCase{"HyphenUndefined", "minus", kx::Keyboard::UNDEFINED_KEY, false, "Hyphen", 3}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// What a press typed: one KEY_PRESSED per press, with the character the window's text
// event brought for it and the modifiers; a character without a key of the engine's as
// UNDEFINED_KEY.
TEST_F(InputWindow, EachPressSaysOnceWhatItTypedAndWithWhichModifiers) {
  const struct {
    const char *keys;  // xdotool's key chord
    kx::Keyboard::Key key;
    char32_t character;
    bool shift, control, alt;
  } cases[] = {
      {"shift+period", kx::Keyboard::PERIOD, U'>', true, false, false},
      {"shift+a", kx::Keyboard::A, U'A', true, false, false},
      {"a", kx::Keyboard::A, U'a', false, false, false},
      {"ctrl+x", kx::Keyboard::X, 0, false, true, false},
      {"alt+x", kx::Keyboard::X, U'x', false, false, true},
      {"Home", kx::Keyboard::HOME, 0, false, false, false},
      {"Next", kx::Keyboard::PAGE_DOWN, 0, false, false, false},
      {"KP_7", kx::Keyboard::NUMPAD7, U'7', false, false, false},
      {"F5", kx::Keyboard::F5, 0, false, false, false},
      // Keys the engine has no value for (the window library none for the keypad's '.').
      {"minus", kx::Keyboard::UNDEFINED_KEY, U'-', false, false, false},
      {"KP_Decimal", kx::Keyboard::UNDEFINED_KEY, U'.', false, false, false},
      {"shift+minus", kx::Keyboard::UNDEFINED_KEY, U'_', true, false, false},
  };
  std::map<int, std::vector<std::string>> script;
  // Num Lock on for the keypad's digits; each chord two frames apart.
  script[1] = {xdotool("key Num_Lock")};
  int step = 2;
  for (const auto &c : cases) {
    script[step] = {xdotool(std::string("key ") + c.keys)};
    step += 2;
  }
  play(script, step + 1);
  std::system("xdotool key Num_Lock");
  step = 2;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<Received> presses;
    for (const Received &r : received)
      if (r.keyboard && r.action == kx::KEY_PRESSED && r.step == step) presses.push_back(r);
    step += 2;
    // The modifiers' own presses (Shift, Ctrl, Alt, a level key xdotool needs) come before
    // and say nothing typed; those the engine has no value for are UNDEFINED_KEY.
    std::vector<Received> own;
    for (const Received &r : presses) {
      const bool modifier = r.key_or_button == kx::Keyboard::UNDEFINED_KEY && r.character == 0;
      if (r.key_or_button == c.key && !(modifier && c.key == kx::Keyboard::UNDEFINED_KEY))
        own.push_back(r);
      else
        EXPECT_EQ(static_cast<long>(r.character), 0L) << "key " << r.key_or_button;
    }
    ASSERT_EQ(own.size(), 1u);
    const Received &r = own[0];
    EXPECT_EQ(static_cast<long>(r.character), static_cast<long>(c.character));
    EXPECT_EQ(r.shift, c.shift);
    EXPECT_EQ(r.control, c.control);
    EXPECT_EQ(r.alt, c.alt);
  }
}

TEST_F(InputWindow, PressAndReleaseInOneFrameGiveNoHeld) {
  play({{2, {xdotool("keydown a keyup a")}}}, 4);
  const std::vector<Received> events = keyEvents(received, kx::Keyboard::A);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].action, kx::KEY_PRESSED);
  EXPECT_EQ(events[1].action, kx::KEY_RELEASED);
  EXPECT_EQ(events[0].step, events[1].step);
}

TEST_F(InputWindow, TwoHeldKeysComeInPollingOrder) {
  // UP_ARROW is polled before A, whatever order they went down in.
  play({{2, {xdotool("keydown a")}},
        {3, {xdotool("keydown Up")}},
        {6, {xdotool("keyup a keyup Up")}}},
       7);
  std::vector<int> held_at_5;
  for (const Received &r : received)
    if (r.step == 5 && r.action == kx::KEY_HELD) held_at_5.push_back(r.key_or_button);
  EXPECT_EQ(held_at_5, (std::vector<int>{kx::Keyboard::UP_ARROW, kx::Keyboard::A}));
}

// Mouse: moves and clicks in cells, MOUSE_HELD once per held button and frame in the
// order LEFT, RIGHT, MIDDLE, at the pointer's position; releases and the wheel give nothing.
struct MouseCase {
  const char *name;
  const char *buttons;  // xdotool button numbers, space separated
  std::vector<int> held_order;
};

class MouseInput : public InputWindow, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseInput, ClicksAndHeldButtons) {
  const MouseCase &c = GetParam();
  std::string downs, ups;
  for (const char *p = c.buttons; *p; p++)
    if (*p != ' ') {
      downs += std::string(" mousedown ") + *p;
      ups += std::string(" mouseup ") + *p;
    }
  // (320, 160) pixels is cell (25, 5); (64, 96) is (5, 3).
  play({{2, {xdotool("mousemove --sync --window " + id + " 320 160")}},
        {3, {xdotool(downs)}},
        {4, {xdotool("mousemove --sync --window " + id + " 64 96")}},
        {6, {xdotool(ups)}},
        {7, {xdotool("click 4 click 5")}}},
       9);

  std::vector<int> clicks;
  for (const Received &r : received) {
    ASSERT_FALSE(r.keyboard);
    if (r.action == kx::MOUSE_MOVED) {
      EXPECT_EQ(r.key_or_button, kx::Mouse::UNDEFINED_MOUSE_BUTTON);
    } else if (r.action == kx::MOUSE_CLICKED) {
      EXPECT_EQ(r.step, 3);
      EXPECT_FLOAT_EQ(r.position.getX(), 25.0f);
      EXPECT_FLOAT_EQ(r.position.getY(), 5.0f);
      clicks.push_back(r.key_or_button);
    } else {
      ASSERT_EQ(r.action, kx::MOUSE_HELD);
    }
  }
  std::vector<int> sorted_clicks = clicks;
  std::vector<int> sorted_held = c.held_order;
  std::sort(sorted_clicks.begin(), sorted_clicks.end());
  std::sort(sorted_held.begin(), sorted_held.end());
  EXPECT_EQ(sorted_clicks, sorted_held) << "one click per button pressed";

  // The first move arrives at step 2 at cell (25, 5).
  bool moved = false;
  for (const Received &r : received)
    if (r.action == kx::MOUSE_MOVED && r.step == 2) {
      moved = true;
      EXPECT_FLOAT_EQ(r.position.getX(), 25.0f);
      EXPECT_FLOAT_EQ(r.position.getY(), 5.0f);
    }
  EXPECT_TRUE(moved);

  for (int step = 0; step <= 9; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<int> held;
    for (const Received &r : received)
      if (r.step == step && r.action == kx::MOUSE_HELD) {
        held.push_back(r.key_or_button);
        const float x = step < 4 ? 25.0f : 5.0f, y = step < 4 ? 5.0f : 3.0f;
        EXPECT_FLOAT_EQ(r.position.getX(), x);
        EXPECT_FLOAT_EQ(r.position.getY(), y);
      }
    EXPECT_EQ(held, step >= 3 && step < 6 ? c.held_order : std::vector<int>());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MouseInput,
    ::testing::Values(
        MouseCase{"Left", "1", {kx::Mouse::LEFT}},
        MouseCase{"RightThenLeft", "3 1", {kx::Mouse::LEFT, kx::Mouse::RIGHT}},
        MouseCase{"AllThree", "2 3 1", {kx::Mouse::LEFT, kx::Mouse::RIGHT, kx::Mouse::MIDDLE}}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// A button held while the pointer leaves the window stays held, at the pointer's place
// outside (the window keeps receiving the pointer while a button is down), and ends with
// the release out there.
TEST_F(InputWindow, ButtonHeldOutsideTheWindowEndsWithItsRelease) {
  // (320, 160) pixels is cell (25, 5); (1100, 400) is right of the 1024-pixel-wide
  // window, at cell (85.9375, 12.5).
  play({{2, {xdotool("mousemove --sync --window " + id + " 320 160")}},
        {3, {xdotool("mousedown 1")}},
        {4, {xdotool("mousemove --sync --window " + id + " 1100 400")}},
        {6, {xdotool("mouseup 1")}}},
       8);
  for (int step = 0; step <= 8; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    int held = 0;
    for (const Received &r : received)
      if (r.step == step && r.action == kx::MOUSE_HELD) {
        held++;
        EXPECT_EQ(r.key_or_button, kx::Mouse::LEFT);
        if (step >= 4) {
          EXPECT_FLOAT_EQ(r.position.getX(), 85.9375f);
          EXPECT_FLOAT_EQ(r.position.getY(), 12.5f);
        }
      }
    EXPECT_EQ(held, step >= 3 && step < 6 ? 1 : 0);
  }
}

TEST_F(InputWindow, CloseRequestEndsTheLoopAndDropsTheRestOfTheFrame) {
  kx::LogManager::getInstance().setLogLevel(1);
  // A is held from step 1; at step 4 the close request comes first, then B goes down
  // and up: neither B's events nor the held poll of that frame are delivered.
  play({{1, {xdotool("keydown a")}},
        {4, {std::string(KX_CLOSE_WINDOW) + " " + id, xdotool("keydown b keyup b")}}},
       100);
  kx::LogManager::getInstance().setLogLevel(0);
  EXPECT_EQ(kx::GameManager::getInstance().getStepCount(), 5)
      << "the loop ends after the close frame";
  int last_step = -1;
  for (const Received &r : received) {
    EXPECT_NE(r.key_or_button, kx::Keyboard::B);
    last_step = r.step;
  }
  EXPECT_EQ(last_step, 3);
  EXPECT_EQ(countAt(keyEvents(received, kx::Keyboard::A), 3, kx::KEY_HELD), 1);
  EXPECT_EQ(
      countMessages(messages(), "InputManager::getInput(): Window closed. Setting game over."), 1);
}

TEST_F(InputWindow, KeyRepeatIsOffWhileStarted) {
  stopEngine();
  kx::LogManager::getInstance().setLogLevel(2);  // a shut-down returns the level to 0
  ASSERT_EQ(startWindow(), 0);
  stopEngine();
  kx::LogManager::getInstance().setLogLevel(0);
  const std::vector<std::string> m = messages();
  EXPECT_EQ(countMessages(m, "InputManager::startUp(): Keyboard repeated disabled."), 1);
  EXPECT_EQ(countMessages(m, "InputManager::shutDown(): Keyboard repeat enabled."), 1);
}
