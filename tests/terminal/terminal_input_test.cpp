// The terminal's bytes to keys and mouse reports, and key bytes to presses, holds and
// releases; and the ANSI text the screen of cells becomes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "backends/terminal/AnsiScreen.h"
#include "backends/terminal/TerminalInput.h"
#include "core/Screen.h"
#include "core/internal/KeyTable.h"
#include "core/internal/ReplayFile.h"
#include "core/utility.h"
#include "support/ansi_grid.h"

namespace {

using kx::Keyboard::Key;
using Kind = kx::TerminalToken::Kind;

struct Expected {
  Kind kind;
  Key key;
};

// Runs one parser over the bytes and returns its tokens in order. With one_by_one each byte
// arrives in its own feed call, as a slow terminal may deliver them, so the parser must carry a
// half-read sequence from one call to the next.
std::vector<kx::TerminalToken> parse(const std::string &bytes, bool one_by_one = false) {
  kx::TerminalInputParser parser;
  std::vector<kx::TerminalToken> tokens;
  if (one_by_one) {
    for (char c : bytes) parser.feed(&c, 1, tokens);
  } else {
    parser.feed(bytes.data(), bytes.size(), tokens);
  }
  // An ESC at the end of the input could still open a sequence. The flush says that no more bytes
  // follow, so what is pending must be settled; the lone escape case needs its ESCAPE key by this
  // point.
  parser.flush(tokens);
  return tokens;
}

TEST(TerminalInput, BytesAndSequencesBecomeKeysWholeOrByteByByte) {
  const struct {
    const char *name;
    std::string bytes;
    std::vector<Expected> expected;
  } cases[] = {
      {"letters either case", "aZ", {{Kind::KEY, kx::Keyboard::A}, {Kind::KEY, kx::Keyboard::Z}}},
      {"digits", "09", {{Kind::KEY, kx::Keyboard::NUM0}, {Kind::KEY, kx::Keyboard::NUM9}}},
      {"space tab enter backspace",
       " \t\r\x7f",
       {{Kind::KEY, kx::Keyboard::SPACE},
        {Kind::KEY, kx::Keyboard::TAB},
        {Kind::KEY, kx::Keyboard::ENTER},
        {Kind::KEY, kx::Keyboard::BACKSPACE}}},
      {"lone escape", "\x1b", {{Kind::KEY, kx::Keyboard::ESCAPE}}},
      {"arrows CSI and SS3",
       "\x1b[A\x1b[B\x1bOC\x1bOD",
       {{Kind::KEY, kx::Keyboard::UP_ARROW},
        {Kind::KEY, kx::Keyboard::DOWN_ARROW},
        {Kind::KEY, kx::Keyboard::RIGHT_ARROW},
        {Kind::KEY, kx::Keyboard::LEFT_ARROW}}},
      {"function keys",
       "\x1bOP\x1b[15~\x1b[21~\x1b[24~",
       {{Kind::KEY, kx::Keyboard::F1},
        {Kind::KEY, kx::Keyboard::F5},
        {Kind::KEY, kx::Keyboard::F10},
        {Kind::KEY, kx::Keyboard::F12}}},
      {"punctuation",
       "-+.,/=;[]`",
       {{Kind::KEY, kx::Keyboard::MINUS},
        {Kind::KEY, kx::Keyboard::PLUS},
        {Kind::KEY, kx::Keyboard::PERIOD},
        {Kind::KEY, kx::Keyboard::COMMA},
        {Kind::KEY, kx::Keyboard::SLASH},
        {Kind::KEY, kx::Keyboard::EQUAL},
        {Kind::KEY, kx::Keyboard::SEMICOLON},
        {Kind::KEY, kx::Keyboard::LEFT_BRACKET},
        {Kind::KEY, kx::Keyboard::RIGHT_BRACKET},
        {Kind::KEY, kx::Keyboard::BACKTICK}}},
      {"alt with a key is the key", "\x1bw", {{Kind::KEY, kx::Keyboard::W}}},
      {"unknown sequences are skipped",
       "\x1b[16~\x1b[99Xq\x1b[?62;1c",
       {{Kind::KEY, kx::Keyboard::Q}}},
      {"keyboard protocol press repeat release",
       "\x1b[100u\x1b[100;1:2u\x1b[100;1:3u\x1b[1;1:3A",
       {{Kind::KEY_PRESS, kx::Keyboard::D},
        {Kind::KEY_REPEAT, kx::Keyboard::D},
        {Kind::KEY_RELEASE, kx::Keyboard::D},
        {Kind::KEY_RELEASE, kx::Keyboard::UP_ARROW}}},
      {"keyboard protocol answer and Ctrl+C",
       "\x1b[?0u\x1b[99;5u",
       {{Kind::PROTOCOL, kx::Keyboard::UNDEFINED_KEY},
        {Kind::INTERRUPT, kx::Keyboard::UNDEFINED_KEY}}},
      {"UTF-8 is a character without a key, stray bytes are dropped",
       "\xc3\xa9\x80\xff\x01",
       {{Kind::KEY, kx::Keyboard::UNDEFINED_KEY}, {Kind::KEY, kx::Keyboard::A}}},
  };
  for (const auto &c : cases) {
    for (bool one_by_one : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (one_by_one ? ", byte by byte" : ", whole"));
      const std::vector<kx::TerminalToken> tokens = parse(c.bytes, one_by_one);
      ASSERT_EQ(tokens.size(), c.expected.size());
      for (size_t i = 0; i < tokens.size(); i++) {
        EXPECT_EQ(tokens[i].kind, c.expected[i].kind) << i;
        EXPECT_EQ(tokens[i].key, c.expected[i].key) << i;
      }
    }
  }
}

// The key table that every front end and the replay files read, walked whole: each engine
// key's replay name and browser codes lead back to it, and what a terminal sends for it
// decodes to it, with its name, through the terminal's own decoder.
TEST(KeyTable, EveryKeyRoundTripsThroughItsNamesCodesAndSequences) {
  const kx::KeyInfo *table = kx::keyTable();
  int engine_keys = 0;
  for (int i = 0; i < kx::KEY_TABLE_SIZE; i++) {
    const kx::KeyInfo &info = table[i];
    SCOPED_TRACE("entry " + std::to_string(i) + " " + (info.name ? info.name : "(no name)"));
    if (info.key == kx::Keyboard::UNDEFINED_KEY) {
      // A key the front ends only name: no engine names, no terminal, never polled.
      EXPECT_EQ(info.replay_name, nullptr);
      EXPECT_NE(info.name, nullptr);
      EXPECT_EQ(info.terminal_name, nullptr);
      EXPECT_EQ(info.terminal[0], nullptr);
      EXPECT_FALSE(info.polled);
      EXPECT_STREQ(info.text, "");
    } else {
      engine_keys++;
      EXPECT_EQ(kx::keyInfo(info.key), &info);
      ASSERT_NE(info.replay_name, nullptr);
      EXPECT_STREQ(kx::replayKeyName(info.key), info.replay_name);
      EXPECT_EQ(kx::keyOfReplayName(info.replay_name), &info);
      EXPECT_EQ(kx::isPolledKey(info.key), info.polled);
      EXPECT_EQ(kx::toString(info.key), info.text);
    }
    for (const char *code : info.browser) {
      if (code) {
        EXPECT_EQ(kx::keyOfBrowserCode(code), &info) << code;
      }
    }
    for (const char *sequence : info.terminal) {
      if (!sequence) continue;
      ASSERT_NE(info.terminal_name, nullptr);
      EXPECT_EQ(kx::keyOfTerminalSequence(sequence), &info);
      for (bool one_by_one : {false, true}) {
        const std::vector<kx::TerminalToken> tokens = parse(sequence, one_by_one);
        ASSERT_EQ(tokens.size(), 1u) << sequence;
        EXPECT_EQ(tokens[0].kind, Kind::KEY);
        EXPECT_EQ(tokens[0].key, info.key);
        EXPECT_STREQ(tokens[0].name, info.terminal_name);
      }
    }
    if (info.protocol_code != 0) {
      ASSERT_NE(info.terminal_name, nullptr);
      EXPECT_EQ(kx::keyOfProtocolCode(info.protocol_code), &info);
      const std::vector<kx::TerminalToken> tokens =
          parse("\x1b[" + std::to_string(info.protocol_code) + "u");
      ASSERT_EQ(tokens.size(), 1u);
      EXPECT_EQ(tokens[0].kind, Kind::KEY_PRESS);
      EXPECT_EQ(tokens[0].key, info.key);
      EXPECT_STREQ(tokens[0].name, info.terminal_name);
    }
  }
  // Every engine key has its entry (73 is no key's value).
  EXPECT_EQ(engine_keys, kx::Keyboard::KEY_VALUES - 1);
  EXPECT_EQ(kx::keyInfo(static_cast<Key>(73)), nullptr);
  EXPECT_STREQ(kx::replayKeyName(static_cast<Key>(73)), "UNDEFINED_KEY");
  EXPECT_STREQ(kx::replayKeyName(kx::Keyboard::UNDEFINED_KEY), "UNDEFINED_KEY");
  EXPECT_EQ(kx::keyOfReplayName("Up"), nullptr);
  EXPECT_EQ(kx::keyOfBrowserCode("F13"), nullptr);
  EXPECT_EQ(kx::keyOfBrowserCode(""), nullptr);
  EXPECT_EQ(kx::keyOfTerminalSequence("\x1b[16~"), nullptr);
  EXPECT_EQ(kx::keyOfProtocolCode(0), nullptr);
}

TEST(KeyTable, NamesAndCodesAsTheFrontEndsAndReplayFilesGiveThem) {
  const struct {
    Key key;
    const char *replay_name;
    const char *name;
    const char *browser;
    const char *terminal_name;
    const char *text;
  } cases[] = {
      {kx::Keyboard::UP_ARROW, "UP_ARROW", "Up", "ArrowUp", "Up", ""},
      {kx::Keyboard::SPACE, "SPACE", "Space", "Space", "Space", " "},
      {kx::Keyboard::MINUS, "MINUS", "Subtract", "NumpadSubtract", "-", "-"},
      {kx::Keyboard::TILDE, "TILDE", "Tilde", "Backquote", "~", "~"},
      {kx::Keyboard::ENTER, "ENTER", "Enter", "NumpadEnter", "Enter", ""},
      {kx::Keyboard::A, "A", "A", "KeyA", "a", "A"},
      {kx::Keyboard::NUM0, "NUM0", "Num0", "Digit0", "0", "0"},
      {kx::Keyboard::LEFT_BRACKET, "LEFT_BRACKET", "LBracket", "BracketLeft", "[", "["},
      {kx::Keyboard::F12, "F12", "F12", "F12", "F12", ""},
      {kx::Keyboard::BACKTICK, "BACKTICK", nullptr, nullptr, "`", "`"},
      {kx::Keyboard::UNDEFINED_KEY, nullptr, "Hyphen", "Minus", nullptr, ""},
      {kx::Keyboard::NUMPAD5, "NUMPAD5", "Numpad5", "Numpad5", "KP5", "5"},
      {kx::Keyboard::NUMPAD_DECIMAL, "NUMPAD_DECIMAL", "Decimal", "NumpadDecimal", "KP.", "."},
      {kx::Keyboard::PAGE_DOWN, "PAGE_DOWN", "PageDown", "PageDown", "PageDown", ""},
      {kx::Keyboard::UNDEFINED_KEY, nullptr, "Menu", "ContextMenu", nullptr, ""},
  };
  for (const auto &c : cases) {
    const kx::KeyInfo *p_info = c.browser ? kx::keyOfBrowserCode(c.browser) : kx::keyInfo(c.key);
    ASSERT_NE(p_info, nullptr) << c.replay_name;
    EXPECT_EQ(p_info->key, c.key);
    EXPECT_STREQ(p_info->replay_name, c.replay_name);
    EXPECT_STREQ(p_info->name, c.name);
    EXPECT_STREQ(p_info->terminal_name, c.terminal_name);
    EXPECT_STREQ(p_info->text, c.text);
  }
  EXPECT_EQ(kx::toString(kx::Keyboard::UNDEFINED_KEY), "");
  // Ctrl with a letter is the letter; a keypad digit of the keyboard protocol is the
  // keypad's digit.
  const std::vector<kx::TerminalToken> tokens = parse("\x03\x1b[57404u");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].key, kx::Keyboard::C);
  EXPECT_STREQ(tokens[0].name, "c");
  EXPECT_EQ(tokens[1].key, kx::Keyboard::NUMPAD5);
  EXPECT_STREQ(tokens[1].name, "KP5");
}

// The keys KEY_HELD events cover, in the order they go out: all but F11, F12 and BACKTICK.
TEST(KeyTable, PolledKeysInTheirOrder) {
  std::vector<Key> expected = {
      kx::Keyboard::UP_ARROW,    kx::Keyboard::DOWN_ARROW,   kx::Keyboard::LEFT_ARROW,
      kx::Keyboard::RIGHT_ARROW, kx::Keyboard::SPACE,        kx::Keyboard::ENTER,
      kx::Keyboard::TAB,         kx::Keyboard::ESCAPE,       kx::Keyboard::PAUSE,
      kx::Keyboard::MINUS,       kx::Keyboard::PLUS,         kx::Keyboard::TILDE,
      kx::Keyboard::PERIOD,      kx::Keyboard::COMMA,        kx::Keyboard::SLASH,
      kx::Keyboard::EQUAL,       kx::Keyboard::BACKSLASH,    kx::Keyboard::MULTIPLY,
      kx::Keyboard::QUOTE,       kx::Keyboard::LEFT_BRACKET, kx::Keyboard::RIGHT_BRACKET,
      kx::Keyboard::SEMICOLON,   kx::Keyboard::LEFT_CONTROL, kx::Keyboard::RIGHT_CONTROL,
      kx::Keyboard::LEFT_SHIFT,  kx::Keyboard::RIGHT_SHIFT,
  };
  for (int k = kx::Keyboard::F1; k <= kx::Keyboard::F10; k++)
    expected.push_back(static_cast<Key>(k));
  for (int k = kx::Keyboard::A; k <= kx::Keyboard::BACKSPACE; k++)
    expected.push_back(static_cast<Key>(k));
  std::vector<Key> polled;
  for (int i = 0; i < kx::KEY_TABLE_SIZE; i++)
    if (kx::keyTable()[i].polled) polled.push_back(kx::keyTable()[i].key);
  EXPECT_EQ(polled, expected);
  for (Key key :
       {kx::Keyboard::F11, kx::Keyboard::F12, kx::Keyboard::BACKTICK, kx::Keyboard::UNDEFINED_KEY})
    EXPECT_FALSE(kx::isPolledKey(key)) << key;
}

// Six reports go in and four tokens come out. A final M is a press or a move and a final m a
// release, and the 1-based cells of the report become 0-based: 12;7 is column 11, row 6, and
// column 80 is 79.
TEST(TerminalInput, SgrMouseReportsGiveCellsButtonsAndReleases) {
  const std::vector<kx::TerminalToken> tokens =
      parse("\x1b[<35;12;7M\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<2;80;24M\x1b[<0;0;5M\x1b[<0;3M");
  ASSERT_EQ(tokens.size(), 4u);  // a cell 0 and a report without a row are malformed
  EXPECT_EQ(tokens[0].mouse_code, 35);
  EXPECT_EQ(tokens[0].column, 11);
  EXPECT_EQ(tokens[0].row, 6);
  EXPECT_FALSE(tokens[1].mouse_release);
  EXPECT_TRUE(tokens[2].mouse_release);
  EXPECT_EQ(tokens[3].mouse_code, 2);
  EXPECT_EQ(tokens[3].column, 79);
}

TEST(TerminalInput, OverlongSequenceIsDroppedAndPendingStaysBounded) {
  kx::TerminalInputParser parser;
  std::vector<kx::TerminalToken> tokens;
  // A sequence that is opened but not ended: 10002 bytes of which none is a final byte. The parser
  // may not store them all while it waits for the end.
  const std::string flood = "\x1b[" + std::string(10000, '1');
  parser.feed(flood.data(), flood.size(), tokens);
  EXPECT_LE(parser.pending(), 64u);
  // The m is the final byte that ends the overlong sequence, and x is ordinary input after it.
  // Only the last token is checked: X shows that the parser has found its way back to plain keys.
  parser.feed("mx", 2, tokens);
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.back().key, kx::Keyboard::X);
}

TEST(TerminalInput, KeyBytesGivePressThenHoldThenReleaseAfterTheyStop) {
  kx::KeyTracker tracker(500, 100);
  std::vector<kx::KeyTracker::Change> changes;
  kx::TerminalToken d;
  d.key = kx::Keyboard::D;
  d.name = "d";
  tracker.token(d, 0, changes);  // first byte: pressed and held
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].pressed);
  EXPECT_TRUE(tracker.isHeld(kx::Keyboard::D));
  // The terminal's delay before repeating: still held at 450 ms without a byte.
  tracker.expire(450, changes);
  EXPECT_EQ(changes.size(), 1u);
  // The first repeat, after the terminal's delay, looks like a second tap: a release and
  // a press at once, the key still held. The repeats after it keep it held, no presses.
  for (long long t = 480; t <= 1000; t += 33) tracker.token(d, t, changes);
  tracker.expire(1050, changes);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_FALSE(changes[1].pressed);
  EXPECT_TRUE(changes[2].pressed);
  EXPECT_TRUE(tracker.isHeld(kx::Keyboard::D));
  // Once repeats stop, released after the repeat timeout.
  tracker.expire(1070, changes);
  EXPECT_EQ(changes.size(), 3u);
  tracker.expire(1200, changes);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_FALSE(changes[3].pressed);
  EXPECT_FALSE(tracker.isHeld(kx::Keyboard::D));
  // A tap without repeats is released after the first delay.
  tracker.token(d, 2000, changes);
  tracker.expire(2400, changes);
  EXPECT_EQ(changes.size(), 5u);
  tracker.expire(2501, changes);
  EXPECT_EQ(changes.size(), 6u);
}

// A script of key bytes: `count` bytes of `key`, the first at `from` ms, the second
// `first_gap` ms later and the rest `gap` ms apart.
struct Bytes {
  kx::Keyboard::Key key;
  long long from;
  int count;
  int first_gap;
  int gap;
};

// What a key did over a script, read every millisecond as a front end would.
struct KeyRun {
  int presses = 0;
  int releases = 0;
  long long first_up = -1;  // the first millisecond, after its first byte, it was up
  bool release_before_each_later_press = true;
};

std::vector<KeyRun> runScript(const std::vector<Bytes> &script, long long until) {
  kx::KeyTracker tracker(500, 100);
  std::vector<std::pair<long long, kx::Keyboard::Key>> bytes;
  for (const Bytes &b : script) {
    long long t = b.from;
    for (int i = 0; i < b.count; i++) {
      bytes.emplace_back(t, b.key);
      t += i == 0 ? b.first_gap : b.gap;
    }
  }
  std::vector<KeyRun> runs(script.size());
  std::vector<long long> started(script.size(), -1);
  std::vector<kx::KeyTracker::Change> changes;
  for (long long now = 0; now <= until; now++) {
    changes.clear();
    for (const auto &byte : bytes) {
      if (byte.first != now) continue;
      kx::TerminalToken token;
      token.key = byte.second;
      token.name = "k";
      tracker.token(token, now, changes);
    }
    tracker.expire(now, changes);
    for (std::size_t i = 0; i < script.size(); i++) {
      KeyRun &run = runs[i];
      for (const auto &change : changes) {
        if (change.key != script[i].key) continue;
        if (change.pressed && run.presses > run.releases)
          run.release_before_each_later_press = false;
        (change.pressed ? run.presses : run.releases)++;
      }
      if (script[i].from == now) started[i] = now;
      if (started[i] >= 0 && run.first_up < 0 && !tracker.isHeld(script[i].key)) run.first_up = now;
    }
  }
  return runs;
}

TEST(KeyTracker, TapsArePressesEachAndAHoldStaysDown) {
  namespace K = kx::Keyboard;
  const struct {
    const char *what;
    std::vector<Bytes> script;
    std::vector<int> presses;   // for each line of the script
    std::vector<long long> up;  // the first millisecond each key is up
  } cases[] = {
      {"one tap", {{K::L, 0, 1, 0, 0}}, {1}, {501}},
      {"taps 100 ms apart", {{K::L, 0, 5, 100, 100}}, {5}, {901}},
      {"taps 150 ms apart", {{K::L, 0, 5, 150, 150}}, {5}, {1101}},
      {"taps 200 ms apart", {{K::L, 0, 5, 200, 200}}, {5}, {1301}},
      {"taps 300 ms apart", {{K::L, 0, 5, 300, 300}}, {5}, {1701}},
      {"two taps 70 ms apart", {{K::L, 0, 2, 70, 70}}, {2}, {571}},
      {"taps further apart than the delay", {{K::L, 0, 3, 700, 700}}, {3}, {501}},
      // The terminal's auto-repeat: its delay, then 30 bytes a second for 1.5 s. The byte
      // after the delay is a second press; the key stays down until 100 ms after the last.
      {"held 1.5 s", {{K::D, 0, 47, 400, 33}}, {2}, {400 + 45 * 33 + 101}},
      {"held, 25 bytes a second", {{K::D, 0, 38, 300, 40}}, {2}, {300 + 36 * 40 + 101}},
      {"held, a short delay", {{K::D, 0, 30, 250, 33}}, {2}, {250 + 28 * 33 + 101}},
      {"held, repeating at once", {{K::D, 0, 30, 33, 33}}, {1}, {29 * 33 + 101}},
      // A delay longer than terminal_key_delay: released, then pressed again.
      {"held, a delay past the key delay", {{K::D, 0, 20, 600, 33}}, {2}, {501}},
      {"two keys tapped in turn",
       {{K::A, 0, 4, 200, 200}, {K::D, 100, 4, 200, 200}},
       {4, 4},
       {1101, 1201}},
      {"a key held while another is tapped",
       {{K::D, 0, 47, 400, 33}, {K::A, 450, 5, 150, 150}},
       {2, 5},
       {400 + 45 * 33 + 101, 450 + 600 + 501}},
      {"a tap after a hold",
       {{K::D, 0, 20, 400, 33}, {K::D, 1200, 1, 0, 0}},
       {2, 1},
       {400 + 18 * 33 + 101, 1701}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<KeyRun> runs = runScript(c.script, 4000);
    for (std::size_t i = 0; i < c.script.size(); i++) {
      // Two lines of the same key share its presses: count them on the first.
      bool shared = false;
      for (std::size_t j = 0; j < i; j++) shared = shared || c.script[j].key == c.script[i].key;
      if (shared) continue;
      int expected = 0;
      for (std::size_t j = i; j < c.script.size(); j++)
        if (c.script[j].key == c.script[i].key) expected += c.presses[j];
      EXPECT_EQ(runs[i].presses, expected) << "line " << i;
      EXPECT_EQ(runs[i].releases, runs[i].presses) << "line " << i;
      EXPECT_EQ(runs[i].first_up, c.up[i]) << "line " << i;
      EXPECT_TRUE(runs[i].release_before_each_later_press) << "line " << i;
    }
  }
}

TEST(KeyTracker, TheStreamGapDecidesBetweenARepeatAndATap) {
  kx::TerminalToken l;
  l.key = kx::Keyboard::L;
  l.name = "l";
  const struct {
    long long second;  // the second byte's time, the first at 0
    std::size_t changes;
  } cases[] = {
      {0, 1},                              // two bytes in one read: one press
      {kx::KeyTracker::STREAM_MS - 1, 1},  // auto-repeat
      {kx::KeyTracker::STREAM_MS, 3},      // a new tap: release, press
      {500, 3},                            // the last moment of the tap's hold
      {501, 3},                            // past it, before any expiry: release, press
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.second);
    kx::KeyTracker tracker(500, 100);
    std::vector<kx::KeyTracker::Change> changes;
    tracker.token(l, 0, changes);
    tracker.token(l, c.second, changes);
    ASSERT_EQ(changes.size(), c.changes);
    EXPECT_TRUE(changes.back().pressed);
    EXPECT_TRUE(tracker.isHeld(kx::Keyboard::L));
  }
  // Once the key repeats, the stream's jitter up to the repeat timeout keeps it held, and
  // a byte after the timeout is a new press even before any expiry ran.
  kx::KeyTracker tracker(500, 100);
  std::vector<kx::KeyTracker::Change> changes;
  for (long long t : {0, 20, 40, 140, 160}) tracker.token(l, t, changes);
  EXPECT_EQ(changes.size(), 1u);
  tracker.token(l, 261, changes);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_FALSE(changes[1].pressed);
  EXPECT_TRUE(changes[2].pressed);
}

TEST(TerminalInput, KeyboardProtocolReleasesAreExact) {
  kx::KeyTracker tracker(500, 100);
  std::vector<kx::KeyTracker::Change> changes;
  const std::vector<kx::TerminalToken> tokens = parse("\x1b[97u\x1b[97;1:2u");
  // The press and the repeat of 'a' (code 97) add up to one change, since a repeat of a held key
  // is not a new press.
  for (const auto &t : tokens) tracker.token(t, 0, changes);
  tracker.expire(5000, changes);  // no timeout: held until the release comes
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(tracker.isHeld(kx::Keyboard::A));
  for (const auto &t : parse("\x1b[97;1:3u")) tracker.token(t, 5001, changes);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FALSE(changes[1].pressed);
}

// Builds a fresh 80x24 screen with the text on one row, one character per cell. Nothing carries
// over from an earlier screen, so cells outside the text are blank, which the painter test relies
// on to see old text erased.
kx::Screen screenWith(const char *text, int column, int row, unsigned char r, unsigned char g,
                      unsigned char b) {
  kx::Screen screen;
  screen.resize(80, 24);
  for (int i = 0; text[i]; i++)
    screen.put(static_cast<float>(column + i), static_cast<float>(row), text[i], r, g, b);
  return screen;
}

TEST(AnsiScreen, OnlyChangedCellsAreWrittenAndTheResultMatchesTheScreen) {
  // The painter compares each screen with the one it was last given, and the grid plays the
  // terminal by applying the bytes to what it already shows. Every non-empty output must therefore
  // reach the grid in order, or the later comparisons fail.
  kx::AnsiPainter painter;
  kxtest::AnsiGrid grid(80, 24);
  std::string out;
  const kx::Screen first = screenWith("Points: 10", 60, 1, 255, 255, 255);
  painter.update(first, out);
  grid.feed(out);
  EXPECT_EQ(grid.toText(), first.toText());
  // Unchanged: nothing at all.
  out.clear();
  painter.update(first, out);
  EXPECT_EQ(out, "");
  // One digit changes: one move, one colour, one character.
  const kx::Screen second = screenWith("Points: 20", 60, 1, 255, 255, 255);
  out.clear();
  painter.update(second, out);
  // The text starts at column 60 and the changed digit is its ninth character, so it is at column
  // 68, row 1; the escape sequence counts from 1, giving row 2, column 69.
  EXPECT_EQ(out, "\x1b[2;69H\x1b[37m2");
  grid.feed(out);
  EXPECT_EQ(grid.toText(), second.toText());
  // Other colours are 24-bit; a cell no longer drawn goes back to a blank.
  const kx::Screen third = screenWith("ok", 0, 0, 10, 20, 30);
  out.clear();
  painter.update(third, out);
  EXPECT_NE(out.find("\x1b[38;2;10;20;30m"), std::string::npos);
  grid.feed(out);
  EXPECT_EQ(grid.toText(), third.toText());
  // A viewer joining now gets the whole frame.
  std::string all;
  // No screen is passed: the painter repeats the frame it remembers from the last update. The new
  // grid has seen none of the earlier output, so it matches only if this frame is complete by
  // itself.
  painter.paintAll(all);
  kxtest::AnsiGrid late(80, 24);
  late.feed(all);
  EXPECT_EQ(late.toText(), third.toText());
}

// Characters beyond ASCII reach a UTF-8 terminal as themselves and any other terminal as
// their ASCII stand-ins; both pictures stay one character per cell.
struct WideCellCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char *name;
  char32_t ch;
  // Not always ch itself: the ideograph would take two columns and is shown as U+FFFD, and the
  // control character as '?', so that the columns after them stay in place.
  const char *utf8;   // what a UTF-8 terminal shows
  const char *ascii;  // what any other terminal shows
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// WideCellCase.
void PrintTo(const WideCellCase &c, std::ostream *os) {
  *os << c.name;
}

class AnsiCells : public ::testing::TestWithParam<WideCellCase> {};

TEST_P(AnsiCells, AreUtf8OrTheirAsciiStandIns) {
  const WideCellCase &c = GetParam();
  kx::Screen screen;
  screen.resize(80, 24);
  // The character between two letters, so a misplaced column shows.
  screen.put(10, 2, U'a', 255, 255, 255);
  screen.put(11, 2, c.ch, 255, 255, 255);
  screen.put(12, 2, U'b', 255, 255, 255);
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    kx::AnsiPainter painter;
    painter.setUtf8(utf8);
    std::string out;
    painter.update(screen, out);
    kxtest::AnsiGrid grid(80, 24);
    grid.feed(out);
    EXPECT_EQ(grid.row(2).substr(10, 2 + std::string(utf8 ? c.utf8 : c.ascii).size()),
              std::string("a") + (utf8 ? c.utf8 : c.ascii) + "b");
    // Only the UTF-8 picture can equal the screen's own text; the other holds '-' where the screen
    // has U+2500.
    if (utf8) {
      EXPECT_EQ(grid.toText(), screen.toText());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, AnsiCells,
    ::testing::Values(WideCellCase{"light_horizontal", U'\u2500', "\u2500", "-"},
                      WideCellCase{"double_corner", U'\u2554', "\u2554", "+"},
                      WideCellCase{"full_block", U'\u2588', "\u2588", "#"},
                      WideCellCase{"medium_shade", U'\u2592', "\u2592", "%"},
                      WideCellCase{"accented_letter", U'\u00E9', "\u00E9", "?"},
                      WideCellCase{"four_byte_symbol", U'\U0001D11E', "\U0001D11E", "?"},
                      WideCellCase{"wide_ideograph", U'\u5B57', "\uFFFD", "?"},
                      WideCellCase{"control", U'\u0085', "?", "?"}),
    [](const ::testing::TestParamInfo<WideCellCase> &param) { return param.param.name; });

TEST(AnsiScreen, SwitchingToUtf8RepaintsTheWholeFrame) {
  kx::AnsiPainter painter;
  painter.setUtf8(false);
  kx::Screen screen;
  screen.resize(80, 24);
  screen.put(0, 0, U'\u2500', 255, 255, 255);
  std::string out;
  painter.update(screen, out);
  out.clear();
  painter.update(screen, out);
  EXPECT_EQ(out, "");
  // The screen stays the same, so a comparison of cells alone would write nothing and leave the
  // '-' on the terminal. Changing the character set has to discard what the painter believes is
  // shown.
  painter.setUtf8(true);
  painter.update(screen, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\u2500"), std::string::npos);
}

// The locale's character set: the first of LC_ALL, LC_CTYPE and LANG that is set and
// not empty decides.
struct LocaleCase {
  // A nullptr means the variable is unset and "" that it is set but empty; both pass the decision
  // to the next one.
  const char *lc_all, *lc_ctype, *lang;
  bool utf8;
};

// The spelling of the character set may vary in case and hyphen. With LC_ALL empty,
// LC_CTYPE=C.UTF-8 wins over LANG=C, while LC_CTYPE=POSIX gives false even though LANG names
// UTF-8.
TEST(AnsiScreen, TheLocaleDecidesUtf8) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "de_DE.utf-8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},
      {"", "C.UTF-8", "C", true},
      {nullptr, "POSIX", "en_US.UTF-8", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
  };
  for (const LocaleCase &c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") +
                 " " + (c.lang ? c.lang : "-"));
    const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    const char *values[] = {c.lc_all, c.lc_ctype, c.lang};
    // The environment belongs to the whole process and keeps the values of the previous case, so a
    // variable this case leaves out must be removed, not just skipped.
    for (int i = 0; i < 3; i++) {
      if (values[i])
        setenv(names[i], values[i], 1);
      else
        unsetenv(names[i]);
    }
    // The answer has to follow the environment at each call; one remembered from the first case
    // would fail the later ones.
    EXPECT_EQ(kx::localeWantsUtf8(), c.utf8);
  }
}

}  // namespace

// What the common terminals send for a key with its modifiers, through the real parser:
// the key, the character typed and Shift, Ctrl and Alt, whole and byte by byte.
TEST(TerminalInput, EachTerminalFamilysKeysGiveTheKeyTheCharacterAndTheModifiers) {
  const Key NONE = kx::Keyboard::UNDEFINED_KEY;
  const struct {
    const char *family;
    std::string bytes;
    Key key;
    char32_t character;
    bool shift, control, alt;
  } cases[] = {
      // Bytes: printable ones are themselves, control bytes Ctrl with a letter.
      {"byte", "a", kx::Keyboard::A, U'a', false, false, false},
      {"byte", "A", kx::Keyboard::A, U'A', true, false, false},
      {"byte", ">", NONE, U'>', false, false, false},
      {"byte", "?", NONE, U'?', false, false, false},
      {"byte", "!", NONE, U'!', false, false, false},
      {"byte", "~", kx::Keyboard::TILDE, U'~', false, false, false},
      {"byte", " ", kx::Keyboard::SPACE, U' ', false, false, false},
      {"byte", "\x18", kx::Keyboard::X, 0, false, true, false},
      {"byte", "\x01", kx::Keyboard::A, 0, false, true, false},
      {"byte", "\x1a", kx::Keyboard::Z, 0, false, true, false},
      {"byte", "\t", kx::Keyboard::TAB, 0, false, false, false},
      {"byte", "\r", kx::Keyboard::ENTER, 0, false, false, false},
      {"byte", "\x08", kx::Keyboard::BACKSPACE, 0, false, false, false},
      // ESC before a byte: Alt.
      {"meta", "\x1bx", kx::Keyboard::X, U'x', false, false, true},
      {"meta", "\x1bX", kx::Keyboard::X, U'X', true, false, true},
      {"meta", "\x1b>", NONE, U'>', false, false, true},
      {"meta", "\x1b\x18", kx::Keyboard::X, 0, false, true, true},
      {"meta", "\x1b\xc3\xa9", NONE, U'\u00e9', false, false, true},
      // UTF-8: characters.
      {"utf-8", "\xc3\xa9", NONE, U'\u00e9', false, false, false},
      {"utf-8", "\xe2\x82\xac", NONE, U'\u20ac', false, false, false},
      {"utf-8", "\xf0\x9f\x98\x80", NONE, U'\U0001f600', false, false, false},
      // xterm: ESC [ letter and ESC O letter, ESC [ 1 ; m letter with modifiers.
      {"xterm", "\x1b[H", kx::Keyboard::HOME, 0, false, false, false},
      {"xterm", "\x1b[F", kx::Keyboard::END, 0, false, false, false},
      {"xterm", "\x1bOH", kx::Keyboard::HOME, 0, false, false, false},
      {"xterm", "\x1b[1;5H", kx::Keyboard::HOME, 0, false, true, false},
      {"xterm", "\x1b[1;2F", kx::Keyboard::END, 0, true, false, false},
      {"xterm", "\x1b[1;3A", kx::Keyboard::UP_ARROW, 0, false, false, true},
      {"xterm", "\x1b[1;8D", kx::Keyboard::LEFT_ARROW, 0, true, true, true},
      {"xterm", "\x1b[1;5P", kx::Keyboard::F1, 0, false, true, false},
      {"xterm", "\x1b[15;2~", kx::Keyboard::F5, 0, true, false, false},
      {"xterm", "\x1b[6;5~", kx::Keyboard::PAGE_DOWN, 0, false, true, false},
      {"xterm", "\x1b[Z", kx::Keyboard::TAB, 0, true, false, false},
      {"xterm keypad", "\x1bOw", kx::Keyboard::NUMPAD7, 0, false, false, false},
      {"xterm keypad", "\x1bOp", kx::Keyboard::NUMPAD0, 0, false, false, false},
      {"xterm keypad", "\x1bOo", kx::Keyboard::NUMPAD_DIVIDE, 0, false, false, false},
      {"xterm keypad", "\x1bOn", kx::Keyboard::NUMPAD_DECIMAL, 0, false, false, false},
      {"xterm keypad", "\x1bOM", kx::Keyboard::ENTER, 0, false, false, false},
      {"xterm keypad", "\x1bOk", kx::Keyboard::PLUS, 0, false, false, false},
      // VT220: ESC [ n ~.
      {"vt220", "\x1b[1~", kx::Keyboard::HOME, 0, false, false, false},
      {"vt220", "\x1b[2~", kx::Keyboard::INSERT, 0, false, false, false},
      {"vt220", "\x1b[3~", kx::Keyboard::DELETE, 0, false, false, false},
      {"vt220", "\x1b[4~", kx::Keyboard::END, 0, false, false, false},
      {"vt220", "\x1b[5~", kx::Keyboard::PAGE_UP, 0, false, false, false},
      {"vt220", "\x1b[6~", kx::Keyboard::PAGE_DOWN, 0, false, false, false},
      {"vt220", "\x1b[11~", kx::Keyboard::F1, 0, false, false, false},
      {"vt220", "\x1b[15~", kx::Keyboard::F5, 0, false, false, false},
      {"vt220", "\x1b[24~", kx::Keyboard::F12, 0, false, false, false},
      // rxvt: Home and End as 7 and 8, ^ for Ctrl, $ for Shift, @ for both.
      {"rxvt", "\x1b[7~", kx::Keyboard::HOME, 0, false, false, false},
      {"rxvt", "\x1b[8~", kx::Keyboard::END, 0, false, false, false},
      {"rxvt", "\x1b[5^", kx::Keyboard::PAGE_UP, 0, false, true, false},
      {"rxvt", "\x1b[6$", kx::Keyboard::PAGE_DOWN, 0, true, false, false},
      {"rxvt", "\x1b[3@", kx::Keyboard::DELETE, 0, true, true, false},
      {"rxvt", "\x1b[15^", kx::Keyboard::F5, 0, false, true, false},
      {"rxvt", "\x1b[a", kx::Keyboard::UP_ARROW, 0, true, false, false},
      {"rxvt", "\x1bOd", kx::Keyboard::LEFT_ARROW, 0, false, true, false},
      // The Linux console: F1 to F5 as ESC [ [ A to E.
      {"linux", "\x1b[[A", kx::Keyboard::F1, 0, false, false, false},
      {"linux", "\x1b[[D", kx::Keyboard::F4, 0, false, false, false},
      {"linux", "\x1b[[E", kx::Keyboard::F5, 0, false, false, false},
      // The keyboard protocol: codes with a modifier field.
      {"kitty", "\x1b[97;2u", kx::Keyboard::A, U'A', true, false, false},
      {"kitty", "\x1b[120;5u", kx::Keyboard::X, 0, false, true, false},
      {"kitty", "\x1b[120;3u", kx::Keyboard::X, U'x', false, false, true},
      {"kitty", "\x1b[62u", NONE, U'>', false, false, false},
      {"kitty", "\x1b[233u", NONE, U'\u00e9', false, false, false},
      {"kitty", "\x1b[57406u", kx::Keyboard::NUMPAD7, 0, false, false, false},
      {"kitty", "\x1b[57409u", kx::Keyboard::NUMPAD_DECIMAL, 0, false, false, false},
  };
  for (const auto &c : cases) {
    for (bool one_by_one : {false, true}) {
      SCOPED_TRACE(std::string(c.family) + " bytes " + ::testing::PrintToString(c.bytes) +
                   (one_by_one ? ", byte by byte" : ", whole"));
      const std::vector<kx::TerminalToken> tokens = parse(c.bytes, one_by_one);
      ASSERT_EQ(tokens.size(), 1u);
      const kx::TerminalToken &t = tokens[0];
      EXPECT_TRUE(t.kind == Kind::KEY || t.kind == Kind::KEY_PRESS) << t.kind;
      EXPECT_EQ(t.key, c.key);
      EXPECT_EQ(static_cast<long>(t.character), static_cast<long>(c.character));
      EXPECT_EQ(t.shift, c.shift);
      EXPECT_EQ(t.control, c.control);
      EXPECT_EQ(t.alt, c.alt);
    }
  }
}

// A character without a key is a press every time it comes, never held or released; a
// key's press carries the character and modifiers of the token that pressed it.
TEST(KeyTracker, CharactersWithoutKeysArePressesOnly) {
  kx::KeyTracker tracker(50, 10);
  std::vector<kx::KeyTracker::Change> changes;
  for (const kx::TerminalToken &t : parse(">>\x1bX")) tracker.token(t, 0, changes);
  tracker.expire(1000, changes);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].key, kx::Keyboard::UNDEFINED_KEY);
  EXPECT_TRUE(changes[0].pressed);
  EXPECT_EQ(static_cast<long>(changes[0].character), static_cast<long>(U'>'));
  EXPECT_EQ(changes[1].key, kx::Keyboard::UNDEFINED_KEY);
  EXPECT_TRUE(changes[1].pressed);
  EXPECT_EQ(changes[2].key, kx::Keyboard::X);
  EXPECT_TRUE(changes[2].pressed);
  EXPECT_EQ(static_cast<long>(changes[2].character), static_cast<long>(U'X'));
  EXPECT_TRUE(changes[2].shift);
  EXPECT_TRUE(changes[2].alt);
  EXPECT_FALSE(changes[2].control);
  EXPECT_EQ(changes[3].key, kx::Keyboard::X);
  EXPECT_FALSE(changes[3].pressed);
  EXPECT_FALSE(tracker.isHeld(kx::Keyboard::UNDEFINED_KEY));
}
