// The delve example, headless and fast, played by replay files written here: a script of
// key presses plays its turns, and replays of it end on the same step with the same world
// hash every time; different scripts end elsewhere; bad options are refused.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err, log;
};

Outcome delve(const std::string &args, const std::string &dir) {
  const std::string command =
      "cd '" + dir + "' && KESTRIX_LOG=delve.log '" KX_DELVE "' " + args + " >out.txt 2>err.txt";
  Outcome run;
  const int rc = std::system(command.c_str());
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  run.out = kxtest::readFile(dir + "/out.txt");
  run.err = kxtest::readFile(dir + "/err.txt");
  run.log = kxtest::readFile(dir + "/delve.log");
  return run;
}

// A replay file of the default configuration whose steps press and release the keys of
// `keys` (one letter each: W A S D, or ' ' for SPACE), three steps apart, ending with
// `end_hash`.
std::string script(const std::string &keys, const std::string &end_hash, int &end_step) {
  std::string text =
      "kestrix-replay 1\nengine 4.21\nseed 12345\nconfig frame_time 33\n"
      "config window_horizontal_chars 80\nconfig window_vertical_chars 24\n"
      "config window_horizontal_pixels 1024\nconfig window_vertical_pixels 768\n"
      "config font_scale 2\nconfig grid_width 20\nconfig grid_height 8\nconfig networking true\n";
  int step = 5;
  for (char k : keys) {
    const std::string key = k == ' ' ? "SPACE" : std::string(1, k);
    text += std::to_string(step) + " press " + key + "\n";
    text += std::to_string(step + 1) + " release " + key + "\n";
    step += 3;
  }
  end_step = step + 5;
  return text + "end " + std::to_string(end_step) + " hash " + end_hash + "\n";
}

// The turn of the log's "Delve: the end at depth D, turn T" line; -1 without one.
int turns(const std::string &log) {
  const std::size_t at = log.find("Delve: the end at depth ");
  if (at == std::string::npos) return -1;
  const std::size_t turn = log.find(", turn ", at);
  if (turn == std::string::npos) return -1;
  return std::atoi(log.c_str() + turn + 7);
}

// The step count and hash of a "steps N hash H" line that is the whole output.
bool parseSummary(const std::string &out, int &steps, std::string &hash) {
  char hex[17] = {};
  int used = 0;
  if (std::sscanf(out.c_str(), "steps %d hash %16[0-9a-f]%n", &steps, hex, &used) != 2)
    return false;
  hash = hex;
  return hash.size() == 16 && out.substr(static_cast<std::size_t>(used)) == "\n";
}

struct Script {
  const char *name;
  const char *keys;
};
const Script kScripts[] = {
    {"square", "DDDDSSSSAAAAWWWW"},
    {"wander", "DDDDDDSSSSSSAAAAAAWWWWWWDDSSDDSS    "},
    {"waits", "          "},
};

TEST(DelveReplay, ScriptsPlayTheirTurnsAndReplayToTheSameHash) {
  std::string first_summary;
  for (const Script &s : kScripts) {
    SCOPED_TRACE(s.name);
    kxtest::TempDirectory temp;
    temp.write("kx-config.txt", "headless:true,\n");
    int end_step = 0;
    // The first run learns the hash at the end: it departs from the made-up one.
    temp.write("run.replay", script(s.keys, "0000000000000000", end_step));
    const Outcome learn =
        delve("--headless --fast --replay run.replay --snapshot 20:shot.txt", temp.path());
    // The screen of step 20: the HUD's row, the hero once, walls and floor in sight.
    const std::string shot = kxtest::readFile(temp.path() + "/shot.txt");
    const std::string screen = shot.substr(0, shot.find("\n\n"));
    EXPECT_NE(screen.find("Health"), std::string::npos) << shot;
    EXPECT_NE(screen.find("Depth 1"), std::string::npos) << shot;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '@'), 1) << shot;
    EXPECT_NE(screen.find('#'), std::string::npos) << shot;
    EXPECT_NE(screen.find('.'), std::string::npos) << shot;
    EXPECT_EQ(learn.status, 1) << learn.err;
    int steps = -1;
    std::string hash;
    ASSERT_TRUE(parseSummary(learn.out, steps, hash)) << learn.out << learn.err;
    EXPECT_EQ(steps, end_step);
    EXPECT_GT(turns(learn.log), 0) << learn.log;  // the presses made turns
    temp.write("run.replay", script(s.keys, hash, end_step));
    for (int again = 0; again < 2; again++) {
      const Outcome replay = delve("--headless --fast --replay run.replay", temp.path());
      EXPECT_EQ(replay.status, 0) << replay.err;
      EXPECT_EQ(replay.out, learn.out);
      EXPECT_EQ(turns(replay.log), turns(learn.log));
    }
    EXPECT_NE(learn.out, first_summary);  // each script ends somewhere else
    if (first_summary.empty()) first_summary = learn.out;
  }
}

// The header and settings of script(), then `settings` (more "config" lines), `body`
// (step lines) and the end at `end_step` with `end_hash`.
std::string replayOf(const std::string &settings, const std::string &body, int end_step,
                     const std::string &end_hash) {
  int unused = 0;
  std::string text = script("", end_hash, unused);
  text = text.substr(0, text.find("\nend ") + 1);
  return text + settings + body + "end " + std::to_string(end_step) + " hash " + end_hash + "\n";
}

// The learnt end of a replay whose hash is made up: its summary and turns; the replay
// of the file with that hash must then end alike, twice.
struct Learnt {
  std::string out;
  int turns = -1;
};
Learnt learnAndReplay(const kxtest::TempDirectory &temp, const std::string &settings,
                      const std::string &body, int end_step) {
  temp.write("run.replay", replayOf(settings, body, end_step, "0000000000000000"));
  const Outcome learn = delve("--headless --fast --replay run.replay", temp.path());
  EXPECT_EQ(learn.status, 1) << learn.err;
  int steps = -1;
  std::string hash;
  EXPECT_TRUE(parseSummary(learn.out, steps, hash)) << learn.out << learn.err;
  temp.write("run.replay", replayOf(settings, body, end_step, hash));
  for (int again = 0; again < 2; again++) {
    const Outcome replay = delve("--headless --fast --replay run.replay", temp.path());
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, learn.out);
    EXPECT_EQ(turns(replay.log), turns(learn.log));
  }
  return Learnt{learn.out, turns(learn.log)};
}

// SPACE pressed on step 5, held through step 30 (26 steps at 33 ms), released on 31.
std::string heldSpace() {
  std::string body = "5 press SPACE U+0020\n";
  for (int step = 5; step <= 30; step++) body += std::to_string(step) + " held SPACE\n";
  return body + "31 release SPACE\n31 held\n";
}

// A held key walks on at the key repeat the file recorded, whatever the configuration
// says (the recorded repeat is restored, as the seed is); a file without the settings
// ran without repeat. Each waits a turn per press, the repeats included, and replays to
// its hash.
TEST(DelveRepeat, AHeldKeyRepeatsAsRecorded) {
  struct Case {
    const char *name;
    std::string settings;
    int turns;
  };
  const Case cases[] = {
      {"no settings: no repeat", "", 1},
      {"repeat off", "config key_repeat_delay 0\nconfig key_repeat_interval 0\n", 1},
      {"delay without interval", "config key_repeat_delay 100\nconfig key_repeat_interval 0\n", 1},
      // Held 132 ms on the 5th step, then a repeat every other step up to the 25th.
      {"100 then 66", "config key_repeat_delay 100\nconfig key_repeat_interval 66\n", 12},
      // The 9th, 12th, 15th, 18th, 21st and 24th steps.
      {"250 then 100", "config key_repeat_interval 100\nconfig key_repeat_delay 250\n", 7},
  };
  const char *configs[] = {"headless:true,\n",
                           "headless:true,key_repeat_delay:33,key_repeat_interval:33,\n"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string first;
    for (const char *config : configs) {
      SCOPED_TRACE(config);
      kxtest::TempDirectory temp;
      temp.write("kx-config.txt", config);
      const Learnt learnt = learnAndReplay(temp, c.settings, heldSpace(), 40);
      EXPECT_EQ(learnt.turns, c.turns);
      if (first.empty()) first = learnt.out;
      EXPECT_EQ(learnt.out, first) << "the same run under either configuration";
    }
  }
}

// A recorded repeat setting that is no whole number from 0 up is refused (it would be
// restored into the configuration); the frame time, which the repeat counts in, must
// still be the configuration's.
TEST(DelveRepeat, BadRepeatSettingsAndAnotherFrameTimeAreRefused) {
  struct Case {
    const char *name;
    std::string config;
    std::string settings;
    std::string message;  // after "delve: run.replay:"
  };
  const Case cases[] = {
      {"negative", "headless:true,\n", "config key_repeat_delay -1\n",
       "13: bad value '-1' of setting key_repeat_delay"},
      {"more settings smuggled in", "headless:true,\n",
       "config key_repeat_interval 5,frame_time:10\n",
       "13: bad value '5,frame_time:10' of setting key_repeat_interval"},
      {"given twice", "headless:true,\n",
       "config key_repeat_delay 100\nconfig key_repeat_delay 100\n",
       "14: setting 'key_repeat_delay' given twice"},
      {"another frame time", "headless:true,frame_time:20,\n", "config key_repeat_delay 100\n",
       "4: recorded with frame_time 33; this run has 20"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    temp.write("kx-config.txt", c.config);
    temp.write("run.replay", replayOf(c.settings, heldSpace(), 40, "0000000000000000"));
    const Outcome run = delve("--headless --fast --replay run.replay", temp.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "delve: run.replay:" + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// Where the hero stands on a screen snapshot: (column, row), or (-1, -1).
std::pair<int, int> heroOn(const std::string &shot) {
  int row = 0;
  std::size_t line = 0;
  while (line < shot.size()) {
    const std::size_t end = shot.find('\n', line);
    const std::string text = shot.substr(line, end == std::string::npos ? end : end - line);
    if (text.empty()) break;  // the end of the screen
    const std::size_t at = text.find('@');
    if (at != std::string::npos) return {static_cast<int>(at), row};
    row++;
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return {-1, -1};
}

struct KeyRun {
  std::string screen;
  int turns = -1;
  std::string log;
};

// One press (a replay's "press ..." words) on step 5, released on step 6: the screen of
// step 10 and the turns made.
KeyRun pressOnce(const std::string &press) {
  kxtest::TempDirectory temp;
  temp.write("kx-config.txt", "headless:true,\n");
  const std::string key = press.substr(0, press.find(' '));
  const std::string body = "5 press " + press + "\n6 release " + key + "\n";
  temp.write("run.replay", replayOf("", body, 12, "0000000000000000"));
  const Outcome run =
      delve("--headless --fast --replay run.replay --snapshot 10:shot.txt", temp.path());
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string shot = kxtest::readFile(temp.path() + "/shot.txt");
  return KeyRun{shot.substr(0, shot.find("\n\n")), turns(run.log), run.log};
}

// Every way to walk: each key does what the key it stands beside does (W A S D and
// SPACE as they always did; Home, Page Up, End and Page Down diagonally), and those move
// the hero one cell their way or, into a wall, not at all.
TEST(DelveKeys, EveryKeyWalksItsWay) {
  struct Way {
    const char *reference;
    int dx, dy;
    std::vector<const char *> presses;
  };
  const Way ways[] = {
      {"W", 0, -1, {"K U+006B", "UP_ARROW", "NUMPAD8", "W U+0057 shift"}},
      {"S", 0, 1, {"J U+006A", "DOWN_ARROW", "NUMPAD2"}},
      {"A", -1, 0, {"H U+0068", "LEFT_ARROW", "NUMPAD4"}},
      {"D", 1, 0, {"L U+006C", "RIGHT_ARROW", "NUMPAD6", "D U+0064"}},
      {"HOME", -1, -1, {"Y U+0079", "NUMPAD7"}},
      {"PAGE_UP", 1, -1, {"U U+0075", "NUMPAD9"}},
      {"END", -1, 1, {"B U+0062", "NUMPAD1"}},
      {"PAGE_DOWN", 1, 1, {"N U+006E", "NUMPAD3"}},
      {"SPACE", 0, 0, {"PERIOD U+002E", "NUMPAD5"}},
  };
  const KeyRun still = pressOnce("F1");  // no key of delve's: nothing happens
  EXPECT_EQ(still.turns, 0) << still.log;
  const std::pair<int, int> start = heroOn(still.screen);
  ASSERT_GE(start.first, 0) << still.screen;
  int moved = 0;
  for (const Way &way : ways) {
    SCOPED_TRACE(way.reference);
    const KeyRun reference = pressOnce(way.reference);
    const std::pair<int, int> at = heroOn(reference.screen);
    const bool walked = at == std::make_pair(start.first + way.dx, start.second + way.dy);
    EXPECT_TRUE(walked || at == start) << reference.screen;
    EXPECT_EQ(reference.turns, walked ? 1 : 0);
    moved += walked && (way.dx != 0 || way.dy != 0);
    for (const char *press : way.presses) {
      SCOPED_TRACE(press);
      const KeyRun run = pressOnce(press);
      EXPECT_EQ(run.screen, reference.screen);
      EXPECT_EQ(run.turns, reference.turns);
    }
  }
  EXPECT_GE(moved, 3) << "most ways are open from where the hero starts";
}

// '>' away from the stairs takes no turn and says so; '?' shows the keys, a second '?'
// takes them away; neither is a turn.
TEST(DelveKeys, StairsAndHelpByTheCharacter) {
  const KeyRun down = pressOnce("PERIOD U+003E shift");
  EXPECT_EQ(down.turns, 0);
  EXPECT_NE(down.log.find("Delve: no stairs here"), std::string::npos) << down.log;
  const KeyRun help = pressOnce("SLASH U+003F shift");
  EXPECT_EQ(help.turns, 0);
  EXPECT_NE(help.screen.find("walk: hjkl yubn"), std::string::npos) << help.screen;
  EXPECT_EQ(pressOnce("SLASH U+002F").screen.find("walk: hjkl"), std::string::npos);

  kxtest::TempDirectory temp;
  temp.write("kx-config.txt", "headless:true,\n");
  const std::string body =
      "5 press SLASH U+003F shift\n6 release SLASH\n8 press SLASH U+003F shift\n9 release SLASH\n";
  temp.write("run.replay", replayOf("", body, 14, "0000000000000000"));
  delve("--headless --fast --replay run.replay --snapshot 7:open.txt --snapshot 12:shut.txt",
        temp.path());
  EXPECT_NE(kxtest::readFile(temp.path() + "/open.txt").find("walk: hjkl"), std::string::npos);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/shut.txt").find("walk: hjkl"), std::string::npos);
}

// A game played natively in the terminal (50 turns on the first level, which the rooms
// generator lays out from the run's seed) replays to the hash it recorded; the browser
// tests replay the same file in the WebAssembly build (tests/web/crossplay_test.js).
TEST(DelveReplay, TheKeptRecordingReplaysToItsHash) {
  const std::string kept = std::string(KX_TEST_DATA_DIR) + "/replay/delve-game.replay";
  const std::string text = kxtest::readFile(kept);
  const std::size_t end = text.rfind("\nend ");
  ASSERT_NE(end, std::string::npos) << kept;
  const std::string expected = "steps " + text.substr(end + 5);  // "steps N hash H\n"
  kxtest::TempDirectory temp;
  for (int again = 0; again < 2; again++) {
    const Outcome replay = delve("--headless --fast --replay '" + kept + "'", temp.path());
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, expected);
    EXPECT_EQ(turns(replay.log), 50) << replay.log;
    EXPECT_NE(replay.log.find("Delve: depth 1, "), std::string::npos) << replay.log;
  }
}

// The scheduler's state at the end of a game, from the log's "Delve: turns speeds ..."
// line: the clock (turns over speed) and each actor's id, speed and next turn.
struct Turns {
  long long clock_turns = -1, clock_speed = 0;
  struct Actor {
    long long id, speed, next;
  };
  std::vector<Actor> actors;
};
bool parseTurns(const std::string &log, Turns &out) {
  const std::size_t at = log.find("Delve: turns speeds ");
  if (at == std::string::npos) return false;
  std::istringstream in(log.substr(at + 20, log.find('\n', at) - at - 20));
  std::size_t count = 0;
  if (!(in >> out.clock_turns >> out.clock_speed >> count)) return false;
  Turns::Actor a{};
  while (in >> a.id >> a.speed >> a.next) out.actors.push_back(a);
  return out.actors.size() == count;
}

// The kept game's 50 turns (the hero at speed 2 never left depth 1) went through the
// scheduler: the clock stands at the hero's 51st turn (51/2), the hero (id 0) acts first
// at a tie, and each monster took every turn its speed gives it by then: a wisp (4) 101,
// a goblin (2) 50, an ooze (1) 25, each next due within one of its periods.
TEST(DelveReplay, MonstersTakeTurnsByTheirSpeeds) {
  const std::string kept = std::string(KX_TEST_DATA_DIR) + "/replay/delve-game.replay";
  kxtest::TempDirectory temp;
  const Outcome replay = delve("--headless --fast --replay '" + kept + "'", temp.path());
  EXPECT_EQ(replay.status, 0) << replay.err;
  Turns t;
  ASSERT_TRUE(parseTurns(replay.log, t)) << replay.log;
  EXPECT_EQ(t.clock_turns, 51);
  EXPECT_EQ(t.clock_speed, 2);
  ASSERT_GE(t.actors.size(), 4u);
  EXPECT_EQ(t.actors[0].id, 0);
  EXPECT_EQ(t.actors[0].speed, 2);
  EXPECT_EQ(t.actors[0].next, 52);
  // Monsters in the order made: goblin, wisp, goblin, ooze, then again (some may have
  // been skipped near the hero, so only the kinds seen are counted).
  int seen[5] = {};
  for (std::size_t i = 1; i < t.actors.size(); i++) {
    const Turns::Actor &a = t.actors[i];
    SCOPED_TRACE("actor " + std::to_string(a.id));
    ASSERT_TRUE(a.speed == 1 || a.speed == 2 || a.speed == 4) << a.speed;
    seen[a.speed]++;
    // Its turns so far: every k / speed up to 51/2, but not the one at 51/2 itself (the
    // hero, added first, acts there first).
    const long long taken = a.next - 1;
    const long long due_by_now = 51 * a.speed / 2;
    EXPECT_EQ(taken, a.speed * 51 % 2 == 0 ? due_by_now - 1 : due_by_now);
  }
  EXPECT_GT(seen[4], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_EQ(t.actors[1].speed, 2);  // a goblin first
  EXPECT_EQ(t.actors[2].speed, 4);  // then a wisp
}

TEST(DelveOptions, BadOptionsAreRefused) {
  kxtest::TempDirectory temp;
  const char *const bad[] = {
      "--seed", "--seed -4", "--seed x", "--bogus", "--replay none.replay", "--snapshot 12"};
  for (const char *args : bad) {
    SCOPED_TRACE(args);
    const Outcome run = delve(std::string(args) + " --headless", temp.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("delve: ", 0), 0u) << run.err;
  }
}

// --seed takes a whole number from 0 to 9223372036854775807 written in digits: anything
// else, and a number past that, is refused with status 2 (not clamped to the largest).
TEST(DelveOptions, SeedOutOfRangeOrNotANumberIsRefused) {
  kxtest::TempDirectory temp;
  const char *const bad[] = {"99999999999999999999",
                             "18446744073709551615",
                             "9223372036854775808",
                             "-1",
                             "+7",
                             "' 7'",
                             "7x",
                             "''",
                             "0x10"};
  for (const char *value : bad) {
    SCOPED_TRACE(value);
    const Outcome run = delve(std::string("--headless --seed ") + value, temp.path());
    EXPECT_EQ(run.status, 2);
    std::string shown = value;
    if (shown[0] == '\'') shown = shown.substr(1, shown.size() - 2);
    EXPECT_EQ(run.err.rfind("delve: --seed wants a number from 0 to 9223372036854775807, not '" +
                                shown + "'\nusage: delve ",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The screen of step 3 of a replay whose file records `option` lines (none: "").
Outcome levelOf(const std::string &options, const kxtest::TempDirectory &temp) {
  int end_step = 0;
  std::string text = script("", "0000000000000000", end_step);
  const std::string last_setting = "config networking true\n";
  text.insert(text.find(last_setting) + last_setting.size(), options);
  temp.write("level.replay", text);
  Outcome run =
      delve("--headless --fast --replay level.replay --snapshot 3:level.txt", temp.path());
  run.out = kxtest::readFile(temp.path() + "/level.txt");
  return run;
}

// A seed recorded in the replay gives its levels: the largest seed with leading zeros is
// the largest seed, another seed is another level, and a recorded seed out of range is
// refused like one on the command line.
TEST(DelveOptions, RecordedSeedGivesItsLevels) {
  kxtest::TempDirectory temp;
  const Outcome largest = levelOf("option --seed 9223372036854775807\n", temp);
  const Outcome zeros = levelOf("option --seed 0009223372036854775807\n", temp);
  const Outcome seven = levelOf("option --seed 7\n", temp);
  const Outcome none = levelOf("", temp);
  for (const Outcome *p_run : {&largest, &zeros, &seven, &none}) {
    EXPECT_EQ(p_run->status, 1) << "it ends on another hash than the made-up one";
    EXPECT_NE(p_run->out.find('@'), std::string::npos) << p_run->out;
  }
  EXPECT_EQ(zeros.out, largest.out);
  EXPECT_NE(seven.out, largest.out);
  EXPECT_NE(seven.out, none.out);

  const Outcome out_of_range = levelOf("option --seed 18446744073709551615\n", temp);
  EXPECT_EQ(out_of_range.status, 2);
  EXPECT_EQ(out_of_range.err,
            "delve: --seed wants a number from 0 to 9223372036854775807, not "
            "'18446744073709551615'\ndelve: level.replay: the recorded --seed "
            "18446744073709551615 is refused\n");
}

// The README's two commands: a run recorded with --seed 7 replays without it (the file
// holds the seed), and with it; another seed on the command line is refused, naming both,
// and so is a seed given to the replay of a run recorded without one.
TEST(DelveReplay, RecordedSeedComesBackOnReplay) {
  kxtest::TempDirectory temp;
  // Headless with no input, the recording runs until the signal; it still gets its end.
  const std::string record = "cd '" + temp.path() + "' && KESTRIX_LOG=rec.log timeout -s TERM 2 '" +
                             KX_DELVE "' --headless --seed 7 --record run.replay >rec.txt 2>&1";
  std::system(record.c_str());
  const std::string recording = kxtest::readFile(temp.path() + "/run.replay");
  ASSERT_NE(recording.find("\noption --seed 7\n"), std::string::npos) << recording;
  const std::string recorded = kxtest::readFile(temp.path() + "/rec.txt");
  int steps = -1;
  std::string hash;
  ASSERT_TRUE(parseSummary(recorded, steps, hash)) << recorded;
  EXPECT_GT(steps, 0);

  for (const char *same : {"", " --seed 7"}) {
    SCOPED_TRACE(same);
    const Outcome replay =
        delve(std::string("--headless --fast --replay run.replay") + same, temp.path());
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_EQ(replay.out, recorded);
  }
  const Outcome other = delve("--headless --fast --replay run.replay --seed 8", temp.path());
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err, "delve: run.replay: recorded with --seed 7; this run gives --seed 8\n");
  EXPECT_EQ(other.out, "");

  std::string without = recording;
  without.erase(without.find("option --seed 7\n"), 16);
  temp.write("without.replay", without);
  const Outcome added = delve("--seed 7 --headless --fast --replay without.replay", temp.path());
  EXPECT_EQ(added.status, 2);
  EXPECT_EQ(added.err, "delve: without.replay: recorded without --seed; this run gives --seed 7\n");
}

}  // namespace
