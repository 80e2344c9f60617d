// The input manager without a window: its key and button tables, the translation of
// window events, headless operation and its start-up order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/window/InputTranslation.h"
#include "core/Config.h"
#include "core/LogManager.h"
#include "core/Replay.h"
#include "core/utility.h"
#include "graphics/DisplayManager.h"
#include "input/InputManager.h"
#include "support/engine_fixture.h"
#include "world/Object.h"

using kxtest::countMessages;
using kxtest::EngineFixture;
namespace K = kx::Keyboard;

// Shared base for the tests that need the engine. It keeps the fixture's start, stop and message
// helpers and adds one clean-up, because tests here raise the log level.
class InputTables : public EngineFixture {
 protected:
  // The log manager is a singleton and outlives the test, so a level of 15 or 5 set in one test
  // would otherwise carry into the next. The fixture's own tear-down runs first.
  void TearDown() override {
    EngineFixture::TearDown();
    kx::LogManager::getInstance().setLogLevel(0);
  }
};

// The expected map is built from a table plus four runs of consecutive codes, then compared with
// translateKey over the full range of codes. A key missing from the map is thereby checked to be
// undefined, so adding a translation to the engine means adding it here too.
TEST_F(InputTables, EverySfmlKeyCode) {
  // SFML 2.5 key code -> engine key; every code not listed is undefined.
  std::map<int, K::Key> expected = {
      {57, K::SPACE},        {58, K::ENTER},         {36, K::ESCAPE},        {60, K::TAB},
      {71, K::LEFT_ARROW},   {72, K::RIGHT_ARROW},   {73, K::UP_ARROW},      {74, K::DOWN_ARROW},
      {100, K::PAUSE},       {68, K::MINUS},         {67, K::PLUS},          {54, K::TILDE},
      {50, K::PERIOD},       {49, K::COMMA},         {52, K::SLASH},         {55, K::EQUAL},
      {53, K::BACKSLASH},    {69, K::MULTIPLY},      {51, K::QUOTE},         {48, K::SEMICOLON},
      {37, K::LEFT_CONTROL}, {41, K::RIGHT_CONTROL}, {38, K::LEFT_SHIFT},    {42, K::RIGHT_SHIFT},
      {59, K::BACKSPACE},    {46, K::LEFT_BRACKET},  {47, K::RIGHT_BRACKET}, {26, K::NUM0},
      {61, K::PAGE_UP},      {62, K::PAGE_DOWN},     {63, K::END},           {64, K::HOME},
      {65, K::INSERT},       {66, K::DELETE},        {70, K::NUMPAD_DIVIDE},
  };
  // These runs rely on the engine's enumerators being consecutive, as SFML's are: i = 9 pairs code
  // 84 with NUMPAD0 + 9. Reordering the engine's key enum would break them.
  for (int i = 0; i < 10; i++) expected[75 + i] = static_cast<K::Key>(K::NUMPAD0 + i);
  for (int i = 0; i < 12; i++) expected[85 + i] = static_cast<K::Key>(K::F1 + i);
  for (int i = 0; i < 26; i++) expected[i] = static_cast<K::Key>(K::A + i);
  // Starts at NUM1 because the table above already holds NUM0 at 26; i = 8 gives code 35, just
  // below Escape at 36.
  for (int i = 0; i < 9; i++) expected[27 + i] = static_cast<K::Key>(K::NUM1 + i);
  // SFML's codes run from 0 to 100, so -1 (its Unknown) and 101 and 102 probe both sides of the
  // range.
  for (int code = -1; code <= 102; code++) {
    SCOPED_TRACE("SFML key " + std::to_string(code) + " " + kx::keyName(code));
    const auto found = expected.find(code);
    EXPECT_EQ(kx::translateKey(code), found == expected.end() ? K::UNDEFINED_KEY : found->second);
  }
  // The keys the engine leaves alone, by name.
  const char *untranslated[] = {"LAlt", "RAlt",   "LSystem", "RSystem",
                                "Menu", "Hyphen", "F13",     "F15"};
  for (const char *name : untranslated) {
    // Finds the code by a linear scan of the names. A name that is not found leaves code at
    // KeyCount.
    int code = 0;
    while (code < sf::Keyboard::KeyCount && std::string(kx::keyName(code)) != name) code++;
    // Stops the test on a misspelt name. Without it translateKey would be given KeyCount, which is
    // undefined as well, and the check below would pass without testing the key.
    ASSERT_LT(code, sf::Keyboard::KeyCount) << name;
    EXPECT_EQ(kx::translateKey(code), K::UNDEFINED_KEY) << name;
  }
  EXPECT_STREQ(kx::keyName(sf::Keyboard::Subtract), "Subtract");
  EXPECT_STREQ(kx::keyName(sf::Keyboard::Pause), "Pause");
  // Codes just outside either end of the name table give a fixed name instead of indexing past it.
  EXPECT_STREQ(kx::keyName(-1), "Unknown");
  EXPECT_STREQ(kx::keyName(sf::Keyboard::KeyCount), "Unknown");
}

TEST_F(InputTables, EverySfmlKeyCodeHasItsNameFromTheKeyTable) {
  // SFML 2.5's key codes by value, named after SFML's own enumerators: the names the
  // input manager's messages give the window's keys.
  const char *const names[] = {
      "A",       "B",       "C",        "D",         "E",         "F",        "G",
      "H",       "I",       "J",        "K",         "L",         "M",        "N",
      "O",       "P",       "Q",        "R",         "S",         "T",        "U",
      "V",       "W",       "X",        "Y",         "Z",         "Num0",     "Num1",
      "Num2",    "Num3",    "Num4",     "Num5",      "Num6",      "Num7",     "Num8",
      "Num9",    "Escape",  "LControl", "LShift",    "LAlt",      "LSystem",  "RControl",
      "RShift",  "RAlt",    "RSystem",  "Menu",      "LBracket",  "RBracket", "Semicolon",
      "Comma",   "Period",  "Quote",    "Slash",     "Backslash", "Tilde",    "Equal",
      "Hyphen",  "Space",   "Enter",    "Backspace", "Tab",       "PageUp",   "PageDown",
      "End",     "Home",    "Insert",   "Delete",    "Add",       "Subtract", "Multiply",
      "Divide",  "Left",    "Right",    "Up",        "Down",      "Numpad0",  "Numpad1",
      "Numpad2", "Numpad3", "Numpad4",  "Numpad5",   "Numpad6",   "Numpad7",  "Numpad8",
      "Numpad9", "F1",      "F2",       "F3",        "F4",        "F5",       "F6",
      "F7",      "F8",      "F9",       "F10",       "F11",       "F12",      "F13",
      "F14",     "F15",     "Pause",
  };
  // Must hold before the loop, which indexes names up to KeyCount - 1: an SFML with more keys
  // would otherwise read past the end of the array.
  ASSERT_EQ(sizeof(names) / sizeof(names[0]), static_cast<std::size_t>(sf::Keyboard::KeyCount));
  for (int code = 0; code < sf::Keyboard::KeyCount; code++)
    EXPECT_STREQ(kx::keyName(code), names[code]) << "SFML key " << code;
}

TEST_F(InputTables, MouseButtons) {
  EXPECT_EQ(kx::translateButton(sf::Mouse::Left), kx::Mouse::LEFT);
  EXPECT_EQ(kx::translateButton(sf::Mouse::Right), kx::Mouse::RIGHT);
  EXPECT_EQ(kx::translateButton(sf::Mouse::Middle), kx::Mouse::MIDDLE);
  // The two extra buttons have no engine counterpart and must come out as undefined, not as one of
  // the three real buttons.
  EXPECT_EQ(kx::translateButton(sf::Mouse::XButton1), kx::Mouse::UNDEFINED_MOUSE_BUTTON);
  EXPECT_EQ(kx::translateButton(sf::Mouse::XButton2), kx::Mouse::UNDEFINED_MOUSE_BUTTON);
}

TEST_F(InputTables, WindowEventsToKeyboardEvents) {
  kx::LogManager::getInstance().setLogLevel(15);
  ASSERT_EQ(startEngine(), 0);
  struct Case {
    sf::Event::EventType type;
    sf::Keyboard::Key code;
    K::Key key;
    const char *log;
  };
  // Covers the three outcomes: a translated key, a key with no translation (undefined, with a
  // warning) and an event that is not a key event (undefined, with an error). Subtract maps to
  // MINUS while Hyphen stays undefined, and Escape has no printable text, hence the empty quotes.
  const Case cases[] = {
      {sf::Event::KeyPressed, sf::Keyboard::W, K::W,
       "InputManager::toEventKeyboard(): Keyboard event 'W' (W)"},
      {sf::Event::KeyReleased, sf::Keyboard::Subtract, K::MINUS,
       "InputManager::toEventKeyboard(): Keyboard event '-' (Subtract)"},
      {sf::Event::KeyPressed, sf::Keyboard::Escape, K::ESCAPE,
       "InputManager::toEventKeyboard(): Keyboard event '' (Escape)"},
      {sf::Event::KeyPressed, sf::Keyboard::Hyphen, K::UNDEFINED_KEY,
       "InputManager::toEventKeyboard(): Warning key 'Hyphen' not handled."},
      {sf::Event::KeyReleased, sf::Keyboard::Unknown, K::UNDEFINED_KEY,
       "InputManager::toEventKeyboard(): Warning key 'Unknown' not handled."},
      {sf::Event::MouseMoved, sf::Keyboard::A, K::UNDEFINED_KEY,
       "toEventKeyboard(): Error! Called with non-keyboard event."},
      {sf::Event::Closed, sf::Keyboard::A, K::UNDEFINED_KEY,
       "toEventKeyboard(): Error! Called with non-keyboard event."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.log);
    sf::Event window_event{};
    window_event.type = c.type;
    // The event's data is a union, and key is its valid member for key events alone. For
    // MouseMoved and Closed the zeroed event is left as it is, and the A in the case is just a
    // filler.
    if (c.type == sf::Event::KeyPressed || c.type == sf::Event::KeyReleased)
      window_event.key.code = c.code;
    // Counted before and after, so the check is that this one call added exactly one such line,
    // whatever the log already held.
    const int before = countMessages(messages(), c.log);
    const kx::EventKeyboard event = kx::toEventKeyboard(window_event);
    EXPECT_EQ(event.getKey(), c.key);
    // Translation fills in the key but leaves the action undefined, for presses and releases
    // alike.
    EXPECT_EQ(event.getKeyboardAction(), kx::UNDEFINED_KEYBOARD_ACTION);
    EXPECT_EQ(event.getType(), kx::KEYBOARD_EVENT);
    EXPECT_EQ(countMessages(messages(), c.log), before + 1);
  }
  // The Hyphen case writes two lines: the warning counted in the loop and this general one, whose
  // quotes are empty because an undefined key has no text.
  EXPECT_EQ(
      countMessages(messages(), "InputManager::toEventKeyboard(): Keyboard event '' (Hyphen)"), 1)
      << "an untranslated key is still reported";
}

TEST_F(InputTables, HeadlessStartsAndDoesNothing) {
  kx::LogManager::getInstance().setLogLevel(5);
  ASSERT_EQ(startEngine(), 0);
  kx::InputManager &im = kx::InputManager::getInstance();
  EXPECT_TRUE(im.isStarted());
  EXPECT_TRUE(im.isValid(kx::KEYBOARD_EVENT));
  EXPECT_TRUE(im.isValid(kx::MOUSE_EVENT));
  // Being started headless does not widen what the manager accepts: keyboard and mouse events are
  // its own, step events and other names are refused.
  EXPECT_FALSE(im.isValid(kx::STEP_EVENT));
  EXPECT_FALSE(im.isValid("kx-collision"));
  EXPECT_EQ(countMessages(messages(), "InputManager::startUp(): no input in headless mode."), 1);
  EXPECT_EQ(countMessages(messages(), "InputManager::startUp(): successfully started."), 1);
  // Taken before getInput so that the total below also proves that polling without a window logs
  // nothing: two new lines, both from the game loop.
  const size_t before = messages().size();
  im.getInput();
  runFrames(2);
  EXPECT_EQ(messages().size(), before + 2) << "only the game loop's start and end lines";
  // A second start is refused, yet the manager stays up: the stop below still reports success
  // once.
  EXPECT_EQ(im.startUp(), -1);
  EXPECT_EQ(
      countMessages(messages(), "InputManager::startup(): Warning! InputManager already started."),
      1);
  stopEngine();
  EXPECT_EQ(countMessages(messages(), "InputManager::shutDown(): successfully stopped."), 1);
  // Without a window there is no keyboard repeat to turn back on, so this part of the shutdown
  // must leave no line.
  EXPECT_EQ(countMessages(messages(), "InputManager::shutDown(): Keyboard repeat enabled."), 0);
}

TEST_F(InputTables, NeedsTheDisplayStartedFirst) {
  // With a window wanted but no display started, the input manager refuses to start.
  ASSERT_EQ(startEngine(), 0);
  // Starting and stopping once leaves the managers down. The log is then started by hand, since
  // the refusal is read from it, and the configuration is reset so that a window is wanted.
  stopEngine();
  kx::LogManager::getInstance().startUp();
  kx::Config::getInstance().reset();
  // Both preconditions are asserted, because a headless configuration or a display still running
  // would let startUp take another path and the refusal would not be tested.
  ASSERT_FALSE(kx::Config::getInstance().getHeadless());
  ASSERT_FALSE(kx::DisplayManager::getInstance().isStarted());
  EXPECT_EQ(kx::InputManager::getInstance().startUp(), -1);
  EXPECT_FALSE(kx::InputManager::getInstance().isStarted());
  EXPECT_EQ(countMessages(messages(),
                          "InputManager::startUp(): Error! DisplayManager must be started first."),
            1);
  // Pairs with the log manager's start by hand above; stopEngine has already run.
  kx::LogManager::getInstance().shutDown();
}

// The character a window's text event gives a press: control characters and Ctrl (but
// with Alt too: AltGr) give none.
TEST(WindowText, TypedCharacterOfATextEvent) {
  // The rows cover the edges of Unicode: 0x18 is the control character of Ctrl+X, 0x7f and 0x85
  // are controls above the ASCII printables, 0xd800 is a lone surrogate and 0x110000 is one past
  // the last code point. 0x1f600 shows that characters beyond 16 bits pass whole.
  const struct {
    std::uint32_t unicode;
    bool control, alt;
    char32_t expected;
  } cases[] = {
      {U'>', false, false, U'>'},  {U'A', false, false, U'A'},       {U'x', false, true, U'x'},
      {U'x', true, false, 0},      {0x18, true, false, 0},           {U'\r', false, false, 0},
      {U'\t', false, false, 0},    {0x7f, false, false, 0},          {0x85, false, false, 0},
      {0xe9, false, false, 0xe9},  {U'@', true, true, U'@'},         {0xd800, false, false, 0},
      {0x110000, false, false, 0}, {0x1f600, false, false, 0x1f600},
  };
  // The casts to long make a failure print code points as plain numbers.
  for (const auto &c : cases)
    EXPECT_EQ(static_cast<long>(kx::typedCharacter(c.unicode, c.control, c.alt)),
              static_cast<long>(c.expected))
        << c.unicode << " ctrl " << c.control << " alt " << c.alt;
}

// Key repeat counts steps: (delay, interval, frame time, steps held) -> the steps (1 the
// first step the key is down) that bring a repeat.
TEST(KeyRepeat, StepsOfTheRepeats) {
  struct Case {
    int delay, interval, frame_time, held;
    std::vector<int> repeats;
  };
  // Step n falls (n - 1) * frame_time after the press. With 250, 100 and 33, step 9 is at 264 ms,
  // the first past 250; step 12 is at 363, past 350; step 15 is at 462, past 450. Due times count
  // from the delay, not from the step that delivered the last repeat, so lateness does not add up.
  const Case cases[] = {
      {0, 0, 33, 40, {}},                                   // off by default
      {0, 100, 33, 40, {}},                                 // no delay: off
      {250, 0, 33, 40, {}},                                 // no interval: off
      {250, 100, 0, 40, {}},                                // no frame time: off
      {250, 100, 33, 30, {9, 12, 15, 18, 21, 24, 27, 30}},  // 264 ms, then each 100 ms passed
      {100, 100, 50, 10, {3, 5, 7, 9}},                     // exactly on the step
      {66, 33, 33, 6, {3, 4, 5, 6}},                        // every step once it starts
      {100, 10, 50, 6, {3, 4, 5, 6}},                       // faster than steps: one a step
      {10, 1000, 33, 4, {2}},                               // due by the second step
      {250, 100, 33, 8, {}},                                // released too soon
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.delay) + "/" + std::to_string(c.interval) + " at " +
                 std::to_string(c.frame_time) + " ms");
    std::vector<int> got;
    // repeatStep is static and is given the step count each time, so it needs no started manager
    // and no memory of earlier repeats.
    for (int step = 1; step <= c.held; step++)
      if (kx::InputManager::repeatStep(c.delay, c.interval, c.frame_time, step))
        got.push_back(step);
    EXPECT_EQ(got, c.repeats);
  }
}

// What a replay of held keys delivers, step by step, with repeat on: in each step the
// real events, then for each held key (A before D, the key table's order) its repeat
// when due and then its KEY_HELD. A repeat carries its key's last real press's
// character and modifiers and counts for wasKeyPressed.
class KeyLog : public kx::Object {
 public:
  KeyLog() {
    setSolidness(kx::SPECTRAL);
    registerInterest(kx::KEYBOARD_EVENT);
  }
  // Turns each keyboard event into one line of text: replay step, key, then what happened, as in
  // "4 D repeat D shift". The test can then compare order and content in a single vector.
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::KEYBOARD_EVENT) return 0;
    const auto *p_key = static_cast<const kx::EventKeyboard *>(p_e);
    const kx::InputManager &input = kx::InputManager::getInstance();
    std::string line =
        std::to_string(kx::Replay::getInstance().getStep()) + " " + kx::toString(p_key->getKey());
    switch (p_key->getKeyboardAction()) {
      case kx::KEY_PRESSED:
        // A repeat arrives with the same KEY_PRESSED action as a real press; isRepeat is what
        // tells them apart.
        line += p_key->isRepeat() ? " repeat" : " press";
        // Narrowing to char is enough for the ASCII characters this replay carries.
        line += " " + std::string(1, static_cast<char>(p_key->getCharacter()));
        if (p_key->isShift()) line += " shift";
        break;
      case kx::KEY_HELD:
        // Asked while the event is being handled, so the line records whether the key counted as
        // pressed in that same step: true at steps 2 and 4, false at 3 and 5.
        line += input.wasKeyPressed(p_key->getKey()) ? " held pressed" : " held";
        break;
      default:
        line += " release";
    }
    lines.push_back(line);
    return 1;
  }
  std::vector<std::string> lines;
};

TEST_F(InputTables, RepeatsOfAReplayComeInStepOrder) {
  // Sets a 33 ms frame with a 66 ms delay and interval. A and D go down at step 2 with different
  // characters and only D with shift, so a repeat that mixed up the two keys would show.
  std::string file =
      "kestrix-replay 1\nengine 4.21\nseed 7\nconfig frame_time 33\n"
      "config window_horizontal_chars 80\nconfig window_vertical_chars 24\n"
      "config window_horizontal_pixels 1024\nconfig window_vertical_pixels 768\n"
      "config font_scale 2\nconfig grid_width 20\nconfig grid_height 8\n"
      "config networking true\nconfig key_repeat_delay 66\nconfig key_repeat_interval 66\n"
      "2 press A U+0061\n2 press D U+0044 shift\n";
  // Lists both keys as held for steps 2 to 5; the empty held line at step 6 goes with their
  // release.
  for (int step = 2; step <= 5; step++) file += std::to_string(step) + " held A D\n";
  file += "6 release A\n6 release D\n6 held\nend 8 hash 0000000000000000\n";
  kx::Replay &replay = kx::Replay::getInstance();
  // The replay is loaded before the engine starts and begun after it. The 500 ms given to
  // startEngine differs on purpose: at that delay no repeat would come before the release.
  ASSERT_EQ(replay.play(temp.write("keys.replay", file)), 0) << replay.getError();
  // The recorded repeat, not this configuration's, is the one in force.
  ASSERT_EQ(startEngine("headless:true,key_repeat_delay:500,key_repeat_interval:500,"), 0);
  ASSERT_EQ(replay.begin(), 0) << replay.getError();
  EXPECT_EQ(kx::Config::getInstance().getKeyRepeatDelay(), 66);
  auto *p_log = new KeyLog;
  runFrames(8);
  // Step 2 is the first step held, so 66 ms is reached on the third, step 4. The next repeat would
  // be due at 132 ms, which is step 6, where the keys are released, so none follows.
  const std::vector<std::string> expected = {
      "2 A press a",      "2 D press D shift", "2 A held pressed",
      "2 D held pressed", "3 A held",          "3 D held",  // held 33 ms
      "4 A repeat a",     "4 A held pressed",  "4 D repeat D shift",
      "4 D held pressed",              // 66 ms: the delay
      "5 A held",         "5 D held",  // 99 ms
      "6 A release",      "6 D release",
  };
  EXPECT_EQ(p_log->lines, expected);
  // The replay is a singleton, so it is cleared here to keep it from reaching later tests.
  replay.reset();
}
