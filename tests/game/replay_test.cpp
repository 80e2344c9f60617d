// Replays of Skyraid by the real program, headless and fast: the replay file kept in
// tests/data/replay plays to its recorded end with the recorded hash, twice alike, and
// draws the title, controls, play and game-over screens of tests/data/snapshots; broken
// replay files are refused with their message and exit status 2. Directories and FIFOs
// in place of the files are refused without blocking; a snapshot past the end fails the
// run; a quit during the splash is recorded and replayed; hostile large files are refused
// with bounded memory.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

using kxtest::readFile;

const std::string kReplayDir = std::string(KX_TEST_DATA_DIR) + "/replay";
const std::string kSnapshotDir = std::string(KX_TEST_DATA_DIR) + "/snapshots";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs skyraid in its run directory with the arguments (after `env` with `environment`,
// when given); its outputs and exit status. A run that blocks is killed after two minutes
// (status 137).
Outcome skyraid(const std::string &args, const std::string &dir,
                const std::string &environment = "") {
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  const std::string command =
      "cd '" + std::string(KX_GAME_DIR) + "' && env " + environment + " KESTRIX_LOG='" + dir +
      "/skyraid.log' timeout -s KILL 120 ./skyraid " + args + " >'" + out + "' 2>'" + err + "'";
  Outcome run;
  const int rc = std::system(command.c_str());
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

// The last line of a replay file: "end STEPS hash HEX".
std::string endLine(const std::string &replay) {
  const std::string text = readFile(replay);
  const std::size_t end = text.rfind("\nend ");
  return end == std::string::npos ? "" : text.substr(end + 1, text.find('\n', end + 1) - end - 1);
}

struct Golden {
  int step;
  const char *file;
};
// Title (the splash skipped at step 5), controls (TAB held from step 40 to 70), play,
// and the game-over screen after the ship is lost.
const Golden kGoldens[] = {
    {30, "title.txt"}, {50, "controls.txt"}, {400, "play.txt"}, {500, "gameover.txt"}};

class ReplayRun : public ::testing::Test {
 protected:
  kxtest::TempDirectory temp;
};

TEST_F(ReplayRun, KeptGamePlaysToItsEndAndDrawsTheGoldenScreens) {
  const std::string replay = kReplayDir + "/skyraid-game.replay";
  std::string snapshots;
  for (const Golden &g : kGoldens)
    snapshots += " --snapshot " + std::to_string(g.step) + ":" + temp.path() + "/" + g.file;
  const Outcome first =
      skyraid("--headless --fast --replay '" + replay + "'" + snapshots, temp.path());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const std::string end = endLine(replay);  // "end N hash H"
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(first.out, "steps " + end.substr(4) + "\n");
  for (const Golden &g : kGoldens) {
    const std::string got = readFile(temp.path() + "/" + g.file);
    EXPECT_EQ(got, readFile(kSnapshotDir + "/" + g.file))
        << g.file << " at step " << g.step << ", drawn:\n"
        << got;
  }

  // The same file again: the same line and the same screens.
  kxtest::TempDirectory again;
  std::string snapshots_again;
  for (const Golden &g : kGoldens)
    snapshots_again += " --snapshot " + std::to_string(g.step) + ":" + again.path() + "/" + g.file;
  const Outcome second =
      skyraid("--headless --fast --replay '" + replay + "'" + snapshots_again, again.path());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
  for (const Golden &g : kGoldens)
    EXPECT_EQ(readFile(again.path() + "/" + g.file), readFile(temp.path() + "/" + g.file));
}

// Whether a sound card answers must not change the game: the kept replay plays to its
// recorded end with no audio driver named (as on a machine without a sound card) and with
// a driver that does not exist (no device, even where there is a sound card), run after
// run, with nothing on standard error and one log line saying that sound is off.
struct AudioCase {
  const char *name;
  const char *environment;
  bool surely_no_device;  // else this machine may have a sound card
};

void PrintTo(const AudioCase &c, std::ostream *os) {
  *os << c.name;
}

class ReplayWithoutAudio : public ReplayRun, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(ReplayWithoutAudio, KeptGamePlaysToItsRecordedEnd) {
  const std::string replay = kReplayDir + "/skyraid-game.replay";
  const std::string end = endLine(replay);
  ASSERT_FALSE(end.empty());
  for (int run = 0; run < 3; run++) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Outcome outcome =
        skyraid("--headless --fast --replay '" + replay + "'", temp.path(), GetParam().environment);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "steps " + end.substr(4) + "\n");
    const int sound_off =
        kxtest::countMessages(kxtest::logMessages(readFile(temp.path() + "/skyraid.log")),
                              "Audio: no audio device; sound is off.");
    if (GetParam().surely_no_device)
      EXPECT_EQ(sound_off, 1);
    else
      EXPECT_LE(sound_off, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Audio, ReplayWithoutAudio,
                         ::testing::Values(AudioCase{"NoDriverNamed", "-u ALSOFT_DRIVERS", false},
                                           AudioCase{"NoSuchDriver", "ALSOFT_DRIVERS=nosuchdriver",
                                                     true}),
                         [](const ::testing::TestParamInfo<AudioCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

// A header and settings as this engine and the game's default configuration write them.
const std::string kHeader =
    "kestrix-replay 1\nengine 4.21\nseed 7\nconfig frame_time 33\n"
    "config window_horizontal_chars 80\nconfig window_vertical_chars 24\n"
    "config window_horizontal_pixels 1024\nconfig window_vertical_pixels 768\n"
    "config font_scale 2\nconfig grid_width 20\nconfig grid_height 8\nconfig networking true\n";

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct BrokenCase {
  const char *name;
  std::string contents;
  std::string message;  // after "skyraid: "
};

void PrintTo(const BrokenCase &c, std::ostream *os) {
  *os << c.name;
}

const std::string kBody = "5 press ENTER\n5 held ENTER\n6 release ENTER\n6 held\n";
const std::string kEnd = "end 7 hash 0123456789abcdef\n";

class BrokenReplay : public ReplayRun, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenReplay, IsRefusedWithItsLineAndStatus2) {
  const BrokenCase &c = GetParam();
  const std::string file = temp.write("bad.replay", c.contents);
  const Outcome run = skyraid("--headless --fast --replay '" + file + "'", temp.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "skyraid: " + replaced(c.message, "FILE", file) + "\n");
  EXPECT_EQ(run.out, "") << "nothing played";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenReplay,
    ::testing::Values(
        BrokenCase{"empty", "", "FILE:1: empty file: not a replay file"},
        BrokenCase{"not_a_replay", "hello\n",
                   "FILE:1: not a replay file (it must start with 'kestrix-replay 1')"},
        BrokenCase{"other_format_version", replaced(kHeader + kBody + kEnd, "replay 1", "replay 2"),
                   "FILE:1: format version 2 is not supported (this is 1)"},
        BrokenCase{"other_engine", replaced(kHeader + kBody + kEnd, "4.21", "4.20"),
                   "FILE:2: recorded by engine 4.20; this is engine 4.21"},
        BrokenCase{"bad_seed", replaced(kHeader + kBody + kEnd, "seed 7", "seed seven"),
                   "FILE:3: expected 'seed NUMBER'"},
        BrokenCase{"unknown_setting",
                   replaced(kHeader + kBody + kEnd, "config font_scale 2\n",
                            "config font_scale 2\nconfig colour red\n"),
                   "FILE:10: unknown setting 'colour'"},
        BrokenCase{"setting_twice", kHeader + "config frame_time 33\n" + kBody + kEnd,
                   "FILE:13: setting 'frame_time' given twice"},
        BrokenCase{"missing_setting",
                   replaced(kHeader + kBody + kEnd, "config grid_height 8\n", ""),
                   "FILE:12: setting 'grid_height' missing"},
        BrokenCase{"unknown_key", replaced(kHeader + kBody + kEnd, "press ENTER", "press HYPHEN"),
                   "FILE:13: unknown key 'HYPHEN'"},
        // A key that gives presses and releases only (it once crashed the reader).
        BrokenCase{"held_key_that_is_never_held", kHeader + "3 held NUMPAD7\n" + kEnd,
                   "FILE:13: key 'NUMPAD7' is never held"},
        // What a press typed: U+XXXX, then shift, ctrl, alt, each once and in order.
        BrokenCase{"bad_character", kHeader + "3 press A U+00G1\n" + kEnd,
                   "FILE:13: bad character 'U+00G1'"},
        BrokenCase{"surrogate_character", kHeader + "3 press A U+D800\n" + kEnd,
                   "FILE:13: bad character 'U+D800'"},
        BrokenCase{"character_out_of_range", kHeader + "3 press A U+110000\n" + kEnd,
                   "FILE:13: bad character 'U+110000'"},
        BrokenCase{"lower_case_character", kHeader + "3 press A U+00e9\n" + kEnd,
                   "FILE:13: bad character 'U+00e9'"},
        BrokenCase{"modifiers_out_of_order", kHeader + "3 press A U+0041 alt shift\n" + kEnd,
                   "FILE:13: expected '3 press KEY [U+XXXX] [shift] [ctrl] [alt]'"},
        BrokenCase{"modifier_twice", kHeader + "3 press A ctrl ctrl\n" + kEnd,
                   "FILE:13: expected '3 press KEY [U+XXXX] [shift] [ctrl] [alt]'"},
        BrokenCase{"release_with_a_character", kHeader + "3 release A U+0041\n" + kEnd,
                   "FILE:13: expected '3 release KEY'"},
        BrokenCase{"unknown_button", kHeader + "3 click THUMB 4 5\n" + kEnd,
                   "FILE:13: unknown button 'THUMB'"},
        BrokenCase{"bad_position", kHeader + "3 move 1.5 nan\n" + kEnd,
                   "FILE:13: bad position '1.5 nan'"},
        BrokenCase{"unknown_event", kHeader + "3 jump\n" + kEnd, "FILE:13: unknown event 'jump'"},
        BrokenCase{"steps_backwards", kHeader + "5 press A\n3 release A\n" + kEnd,
                   "FILE:14: step 3 comes after step 5"},
        BrokenCase{"held_twice", kHeader + "5 held A\n5 held B\n" + kEnd,
                   "FILE:14: 'held' given twice in step 5"},
        BrokenCase{"step_past_the_end", kHeader + "9 press A\n" + kEnd,
                   "FILE:14: the end at step 7 comes before step 9"},
        BrokenCase{"truncated", kHeader + kBody,
                   "FILE:16: truncated: the file ends without its end line"},
        BrokenCase{"bad_end", kHeader + kBody + "end 7 hash 12\n",
                   "FILE:17: expected 'end STEPS hash HEX16'"},
        BrokenCase{"text_after_the_end", kHeader + kBody + kEnd + "8 press A\n",
                   "FILE:18: text after the end line"},
        BrokenCase{"other_configuration",
                   replaced(kHeader + kBody + kEnd, "frame_time 33", "frame_time 20"),
                   "FILE:4: recorded with frame_time 20; this run has 33"},
        // A game's own options, recorded before the first step.
        BrokenCase{"option_after_the_first_step", kHeader + "5 press A\noption --level 2\n" + kEnd,
                   "FILE:14: option after the first step"},
        BrokenCase{"option_without_dashes", kHeader + "option level 2\n" + kBody + kEnd,
                   "FILE:13: expected 'option --NAME VALUE...'"},
        BrokenCase{"option_value_badly_escaped", kHeader + "option --level 2%4\n" + kBody + kEnd,
                   "FILE:13: bad value '2%4' of option --level"},
        BrokenCase{"option_value_escaped_needlessly",
                   kHeader + "option --level %41\n" + kBody + kEnd,
                   "FILE:13: bad value '%41' of option --level"},
        BrokenCase{"too_many_options",
                   [] {
                     std::string text = kHeader;
                     for (int i = 0; i < 65; i++)
                       text += "option --level " + std::to_string(i) + "\n";
                     return text + kBody + kEnd;
                   }(),
                   "FILE:77: more than 64 options"},
        // Skyraid has no options of its own: one recorded cannot be given.
        BrokenCase{"option_the_game_does_not_take",
                   kHeader + "option --level 2%20b\n" + kBody + kEnd,
                   "FILE: recorded with --level 2 b, which this game does not take"},
        BrokenCase{"flag_the_game_does_not_take", kHeader + "option --wide\n" + kBody + kEnd,
                   "FILE: recorded with --wide, which this game does not take"}),
    [](const ::testing::TestParamInfo<BrokenCase> &param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ReplayRun, MissingFileAndBadOptionsAreRefusedWithStatus2) {
  const Outcome missing =
      skyraid("--headless --replay '" + temp.path() + "/none.replay'", temp.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "skyraid: " + temp.path() +
                "/none.replay: cannot open the replay file: No such file or directory\n");
  const Outcome snapshot = skyraid("--headless --snapshot twelve", temp.path());
  EXPECT_EQ(snapshot.status, 2);
  EXPECT_EQ(snapshot.err, "skyraid: --snapshot wants STEP:FILE, not 'twelve'\n");
}

// Files that are not regular files are refused at once, naming what they are, and nothing
// waits on a FIFO that has no reader or writer.
struct PlaceCase {
  const char *name;
  const char *option;   // "--replay", "--record" or "--snapshot 5:"
  bool fifo;            // else a directory
  const char *message;  // after "skyraid: FILE: "
};

const PlaceCase kPlaces[] = {
    {"replay_directory", "--replay ", false, "cannot open the replay file: it is a directory"},
    {"replay_fifo", "--replay ", true, "cannot open the replay file: it is not a regular file"},
    {"record_directory", "--record ", false, "cannot create the replay file: it is a directory"},
    {"record_fifo", "--record ", true, "cannot create the replay file: it is not a regular file"},
    {"snapshot_directory", "--snapshot 5:", false,
     "cannot write the snapshot of step 5: it is a directory"},
    {"snapshot_fifo", "--snapshot 5:", true,
     "cannot write the snapshot of step 5: it is not a regular file"},
};

class NotARegularFile : public ReplayRun, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(NotARegularFile, IsRefusedWithoutBlockingAndStatus2) {
  const PlaceCase &c = GetParam();
  const std::string place = temp.path() + "/place";
  ASSERT_EQ(c.fifo ? mkfifo(place.c_str(), 0600) : mkdir(place.c_str(), 0700), 0);
  const Outcome run =
      skyraid("--headless --fast " + std::string(c.option) + "'" + place + "'", temp.path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, "skyraid: " + place + ": " + c.message + "\n");
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Places, NotARegularFile, ::testing::ValuesIn(kPlaces),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

// A snapshot past the run's end is not silently skipped: the run says so and fails.
TEST_F(ReplayRun, SnapshotOfAStepNeverReachedFailsTheRun) {
  const std::string replay = kReplayDir + "/skyraid-game.replay";
  const std::string file = temp.path() + "/late.txt";
  const Outcome run = skyraid(
      "--headless --fast --replay '" + replay + "' --snapshot 999999:'" + file + "'", temp.path());
  const std::string end = endLine(replay);  // "end N hash H"
  const std::string steps = end.substr(4, end.find(' ', 4) - 4);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "skyraid: snapshot at step 999999 was not taken: the run ended at step " +
                         steps + " (" + file + " not written)\n");
  EXPECT_EQ(run.out, "steps " + end.substr(4) + "\n") << "the replay itself was good";
  EXPECT_FALSE(std::ifstream(file).good());
}

// A recording ended by a signal during the start-up splash still gets its end line, and
// plays back to it; the replay prints its summary and checks its end like any other.
TEST_F(ReplayRun, QuitDuringTheSplashIsRecordedAndReplayed) {
  const std::string file = temp.path() + "/splash.replay";
  // Started in the background; signalled a moment after its log shows it started, well
  // inside the splash's three seconds.
  const std::string log = temp.path() + "/rec.log";
  const std::string script = "cd '" + std::string(KX_GAME_DIR) + "' && KESTRIX_LOG='" + log +
                             "' ./skyraid --headless --record '" + file + "' >'" + temp.path() +
                             "/rec.out' 2>'" + temp.path() +
                             "/rec.err' & pid=$!; i=0; "
                             "while [ ! -s '" +
                             log +
                             "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; "
                             "sleep 0.3; kill -TERM $pid; wait $pid; exit $?";
  const int rc = std::system(script.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 128 + SIGTERM);
  const std::string end = endLine(file);
  ASSERT_FALSE(end.empty()) << readFile(file);
  const int steps = std::atoi(end.c_str() + 4);
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, 90) << "the signal came during the splash";
  EXPECT_EQ(readFile(temp.path() + "/rec.out"), "steps " + end.substr(4) + "\n");

  const Outcome replay = skyraid("--headless --fast --replay '" + file + "'", temp.path());
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.err, "");
  EXPECT_EQ(replay.out, "steps " + end.substr(4) + "\n");

  // The end check runs too: the same file with another end hash fails.
  std::string text = readFile(file);
  text.replace(text.rfind(" hash ") + 6, 16, "0123456789abcdef");
  const std::string forged = temp.write("forged.replay", text);
  const Outcome bad = skyraid("--headless --fast --replay '" + forged + "'", temp.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("the recording ended at step " + std::to_string(steps) +
                         " with hash 0123456789abcdef"),
            std::string::npos)
      << bad.err;
}

// Two of a run's files (the replay or the recording, the snapshots, the log) that are one
// file, by the same name or through links, are refused before anything is written: the
// replay is not overwritten by a snapshot, nor a recording mixed with the log. DIR is the
// test's directory; the run's log is DIR/run.log (KESTRIX_LOG) unless `environment`
// says otherwise.
struct SameFileCase {
  const char *name;
  std::string args;
  std::string message;  // after "skyraid: "
  std::string environment = "";
};

void PrintTo(const SameFileCase &c, std::ostream *os) {
  *os << c.name;
}

std::string withDir(std::string text, const std::string &dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at))
    text.replace(at, 3, dir);
  return text;
}

const std::string kRun = "--headless --fast --replay DIR/r.replay";

class SameFile : public ReplayRun, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, IsRefusedBeforeTheRunWithStatus2) {
  const SameFileCase &c = GetParam();
  const std::string dir = temp.path();
  const std::string kept = readFile(kReplayDir + "/skyraid-game.replay");
  temp.write("r.replay", kept);
  ASSERT_EQ(symlink("r.replay", (dir + "/link").c_str()), 0);
  ASSERT_EQ(link((dir + "/r.replay").c_str(), (dir + "/hard").c_str()), 0);
  ASSERT_EQ(symlink(dir.c_str(), (dir + "/folder").c_str()), 0);
  ASSERT_EQ(symlink("new.txt", (dir + "/dangling").c_str()), 0);
  temp.write("kx-config.txt", "logfile:" + dir + "/configured.log,\n");
  const std::string environment =
      c.environment.empty() ? "KESTRIX_LOG='" + dir + "/run.log'" : withDir(c.environment, dir);
  const std::string command = "cd '" + std::string(KX_GAME_DIR) + "' && env " + environment +
                              " timeout -s KILL 60 ./skyraid " + withDir(c.args, dir) + " >'" +
                              dir + "/out.txt' 2>'" + dir + "/err.txt'";
  const int rc = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  EXPECT_EQ(readFile(dir + "/err.txt"), "skyraid: " + withDir(c.message, dir) + "\n");
  EXPECT_EQ(readFile(dir + "/out.txt"), "");
  EXPECT_EQ(readFile(dir + "/r.replay"), kept) << "the replay is as it was";
  EXPECT_FALSE(std::ifstream(dir + "/new.txt").good()) << "nothing was created";
  struct stat info;
  if (stat((dir + "/run.log").c_str(), &info) == 0) {
    EXPECT_EQ(info.st_size, 0) << "no log written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SameFile,
    ::testing::Values(
        SameFileCase{"snapshot_over_the_replay", kRun + " --snapshot 5:DIR/r.replay",
                     "the replay file (DIR/r.replay) and the snapshot of step 5 (DIR/r.replay) are "
                     "the same file"},
        SameFileCase{"snapshot_through_a_symbolic_link", kRun + " --snapshot 5:DIR/link",
                     "the replay file (DIR/r.replay) and the snapshot of step 5 (DIR/link) are the "
                     "same file"},
        SameFileCase{"snapshot_through_a_hard_link", kRun + " --snapshot 5:DIR/hard",
                     "the replay file (DIR/r.replay) and the snapshot of step 5 (DIR/hard) are the "
                     "same file"},
        SameFileCase{"snapshot_through_a_linked_folder", kRun + " --snapshot 5:DIR/folder/r.replay",
                     "the replay file (DIR/r.replay) and the snapshot of step 5 "
                     "(DIR/folder/r.replay) are the same file"},
        SameFileCase{"replay_that_is_the_log", "--headless --fast --replay DIR/r.replay",
                     "the replay file (DIR/r.replay) and the log (DIR/r.replay) are the same file",
                     "KESTRIX_LOG=DIR/r.replay"},
        SameFileCase{"two_snapshots_into_one_new_file",
                     kRun + " --snapshot 5:DIR/new.txt --snapshot 9:DIR/folder/dangling",
                     "the snapshot of step 5 (DIR/new.txt) and the snapshot of step 9 "
                     "(DIR/folder/dangling) are the same file"},
        SameFileCase{"recording_into_the_log", "--headless --record DIR/run.log",
                     "the recording (DIR/run.log) and the log (DIR/run.log) are the same file"},
        SameFileCase{"recording_into_the_log_through_a_folder_link",
                     "--headless --record DIR/folder/run.log",
                     "the recording (DIR/folder/run.log) and the log (DIR/run.log) are the same "
                     "file"},
        // Without KESTRIX_LOG, the configuration's log file.
        SameFileCase{"recording_into_the_configured_log", "--headless --record DIR/configured.log",
                     "the recording (DIR/configured.log) and the log (DIR/configured.log) are the "
                     "same file",
                     "-u KESTRIX_LOG KESTRIX_CONFIG=DIR/kx-config.txt"},
        // Without either, kestrix.log where the game runs (refused before it is made).
        SameFileCase{"recording_into_the_default_log", "--headless --record kestrix.log",
                     "the recording (kestrix.log) and the log (" + std::string(KX_GAME_DIR) +
                         "/kestrix.log) are the same file",
                     "-u KESTRIX_LOG -u KESTRIX_CONFIG"}),
    [](const ::testing::TestParamInfo<SameFileCase> &param_info) {
      return std::string(param_info.param.name);
    });

// A game started in a folder it cannot write to logs to its state folder under HOME; a
// recording into that file is refused like any other into the log.
TEST_F(ReplayRun, RecordingIntoTheFallbackLogIsRefused) {
  const char *unwritable = "/proc/sys";  // read-only even for root
  if (access(unwritable, W_OK) == 0) GTEST_SKIP() << unwritable << " is writable here";
  const std::string dir = temp.path();
  const std::string log = dir + "/.local/state/skyraid/kestrix.log";
  const std::string command = std::string("cd ") + unwritable + " && env -u KESTRIX_LOG HOME='" +
                              dir + "' timeout -s KILL 60 '" + KX_GAME_DIR +
                              "/skyraid' --headless --record '" + log + "' >'" + dir +
                              "/out.txt' 2>'" + dir + "/err.txt'";
  const int rc = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  EXPECT_EQ(readFile(dir + "/err.txt"),
            "skyraid: the recording (" + log + ") and the log (" + log + ") are the same file\n");
  EXPECT_FALSE(std::ifstream(log).good()) << "neither log nor recording was made";
}

// A replay that departs from its recording on the way says so in its summary, with its
// own step count and hash, even when its world ends on the recorded hash again: the line
// is then never the recorded "steps N hash H" alone.
struct DepartureCase {
  const char *name;
  const char *remove;  // from the kept replay
  bool same_end;       // the run still ends on the recorded hash
};

class Departure : public ReplayRun, public ::testing::WithParamInterface<DepartureCase> {};

TEST_P(Departure, SummaryGivesTheRunsOwnEndAndWhereItDeparted) {
  const std::string kept = kReplayDir + "/skyraid-game.replay";
  const std::string end = endLine(kept);  // "end N hash H"
  // A hash at step 30 that no run has: the replay departs there, whatever it does later.
  std::string text =
      replaced(readFile(kept), "40 press TAB\n", "30 hash 0123456789abcdef\n40 press TAB\n");
  text = replaced(text, GetParam().remove, "");
  const std::string file = temp.write("departs.replay", text);
  const Outcome run = skyraid("--headless --fast --replay '" + file + "'", temp.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("skyraid: " + file +
                         ": the replay departs from the recording at step 30 "
                         "(hash "),
            std::string::npos)
      << run.err;
  const std::string steps = end.substr(4, end.find(' ', 4) - 4);
  const std::string recorded_hash = end.substr(end.rfind(' ') + 1);
  const std::string head = "steps " + steps + " hash ";
  ASSERT_EQ(run.out.rfind(head, 0), 0u) << run.out;
  const std::string hash = run.out.substr(head.size(), 16);
  EXPECT_EQ(run.out, head + hash + " departed at step 30\n");
  EXPECT_EQ(hash == recorded_hash, GetParam().same_end) << hash;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Departure,
    ::testing::Values(DepartureCase{"input_as_recorded", "", true},
                      // Without the ENTER that starts the game, the run ends elsewhere.
                      DepartureCase{"game_never_started",
                                    "5 press ENTER\n5 held ENTER\n6 release ENTER\n6 held\n",
                                    false}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// Runs skyraid with the arguments and returns its peak resident memory in kB; its
// standard error goes to `err`.
long peakMemoryKb(const std::string &args, const std::string &dir, std::string &err) {
  const std::string command = "cd '" + std::string(KX_GAME_DIR) + "' && KESTRIX_LOG='" + dir +
                              "/skyraid.log' exec ./skyraid " + args + " 2>'" + dir + "/err.txt'";
  const pid_t pid = fork();
  if (pid == 0) {
    kxtest::leanSanitizerMemory();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  err = readFile(dir + "/err.txt");
  return usage.ru_maxrss;
}

// Hostile replay files of the largest size taken are refused with memory far below what
// their lines would build; each shape runs into its own cap.
struct HugeReplay {
  const char *name;
  std::string (*line)(long n);  // line n of the body
  const char *message;          // in the refusal
};

const HugeReplay kHugeReplays[] = {
    {"distinct_steps", [](long n) { return std::to_string(n) + " close\n"; },
     "steps with input: too long for a replay file"},
    {"one_crowded_step", [](long) { return std::string("7 move 1 2\n"); },
     "more than 256 events in step 7"},
    {"many_events", [](long n) { return std::to_string(n / 200) + " press A\n"; },
     "events: too long for a replay file"},
};

class HugeReplayFile : public ReplayRun, public ::testing::WithParamInterface<HugeReplay> {};

TEST_P(HugeReplayFile, IsRefusedWithBoundedMemory) {
  std::string text = kHeader;
  for (long n = 1; text.size() < std::size_t{63} * 1024 * 1024; n++) text += GetParam().line(n);
  text += "end 2147483647 hash 0123456789abcdef\n";
  const std::string file = temp.write("huge.replay", text);
  text.clear();
  text.shrink_to_fit();
  std::string err;
  const long peak_kb = peakMemoryKb("--headless --fast --replay '" + file + "'", temp.path(), err);
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
  std::printf("peak memory refusing a 63 MB %s replay: %ld MB\n", GetParam().name, peak_kb / 1024);
  EXPECT_GT(peak_kb, 0);
  EXPECT_LT(peak_kb, 300 * 1024) << "memory follows the caps, not the file's lines";
}

INSTANTIATE_TEST_SUITE_P(Shapes, HugeReplayFile, ::testing::ValuesIn(kHugeReplays),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

}  // namespace
