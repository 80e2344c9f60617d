// The options layer through the real skyraid program: each command line's exit status,
// standard output and standard error; a headless replay run from a directory that holds
// none of the game's data (found beside the program); the duel example's own options.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "core/internal/ReplayFile.h"
#include "support/engine_fixture.h"

namespace {

using kxtest::readFile;

const std::string kSkyraid = std::string(KX_GAME_DIR) + "/skyraid";
const std::string kReplay = std::string(KX_TEST_DATA_DIR) + "/replay/skyraid-game.replay";
const std::string kUsage =
    "usage: skyraid [--record FILE | --replay FILE] [--headless] [--fast] "
    "[--snapshot STEP:FILE]... [--terminal] [--spectate PORT]\n";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program with the arguments in `dir` (no terminal: standard input is
// /dev/null), its log in dir/run.log.
Outcome runIn(const std::string &dir, const std::string &program, const std::string &args) {
  const std::string command = "cd '" + dir + "' && env -u KESTRIX_CONFIG KESTRIX_LOG='" + dir +
                              "/run.log' timeout 120 '" + program + "' " + args + " >'" + dir +
                              "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
  const int rc = std::system(command.c_str());
  Outcome o;
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  o.out = readFile(dir + "/out.txt");
  o.err = readFile(dir + "/err.txt");
  return o;
}

// The recorded end of the kept replay: "steps N hash H".
std::string keptSummary() {
  const std::string text = readFile(kReplay);
  const std::size_t end = text.rfind("\nend ");
  return "steps " + text.substr(end + 5, text.find('\n', end + 1) - end - 5) + "\n";
}

struct Case {
  const char *name;
  std::string args;  // DIR stands for the run's directory
  int status;
  std::string out;  // exact, unless it is empty and `out_has` says what it holds
  std::string err;  // exact; "*" when only `err_has` is checked
  std::string out_has = "";
  std::string err_has = "";
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

std::string withDir(std::string text, const std::string &dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at))
    text.replace(at, 3, dir);
  return text;
}

class OptionsTable : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsTable, GivesItsStatusAndMessages) {
  const Case &c = GetParam();
  kxtest::TempDirectory temp;
  const Outcome o = runIn(temp.path(), kSkyraid, withDir(c.args, temp.path()));
  EXPECT_EQ(o.status, c.status) << o.err;
  if (!c.out_has.empty())
    EXPECT_NE(o.out.find(withDir(c.out_has, temp.path())), std::string::npos) << o.out;
  else
    EXPECT_EQ(o.out, withDir(c.out, temp.path()));
  if (c.err == "*")
    EXPECT_NE(o.err.find(withDir(c.err_has, temp.path())), std::string::npos) << o.err;
  else
    EXPECT_EQ(o.err, withDir(c.err, temp.path()));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTable,
    ::testing::Values(
        Case{"version", "--version", 0, "skyraid 4.21\n", ""},
        Case{"help", "--help", 0, "", "", kUsage + "\n  --record FILE"},
        Case{"help_names_the_exit_statuses", "--headless --help", 0, "", "",
             "Exit status: 0 normal end, 1 failed start"},
        Case{"unknown_option", "--bogus", 2, "", "skyraid: unknown option '--bogus'\n" + kUsage},
        // An option without its value names what it needs, as --help does; the next
        // option is not taken for the value.
        Case{"record_without_its_file", "--headless --record", 2, "",
             "skyraid: --record needs a FILE\n" + kUsage},
        Case{"replay_without_its_file", "--replay", 2, "",
             "skyraid: --replay needs a FILE\n" + kUsage},
        Case{"spectate_without_its_port", "--spectate", 2, "",
             "skyraid: --spectate needs a PORT\n" + kUsage},
        Case{"snapshot_without_its_value", "--headless --snapshot", 2, "",
             "skyraid: --snapshot needs a STEP:FILE\n" + kUsage},
        Case{"record_followed_by_an_option", "--record --headless", 2, "",
             "skyraid: --record needs a FILE\n" + kUsage},
        Case{"record_and_replay", "--record DIR/a.replay --replay DIR/b.replay", 2, "",
             "skyraid: give one of --record and --replay, once\n"},
        Case{"missing_replay", "--replay DIR/none.replay", 2, "",
             "skyraid: DIR/none.replay: cannot open the replay file: No such file or directory\n"},
        Case{"bad_port", "--spectate 70000", 2, "",
             "skyraid: --spectate wants a port from 1 to 65535, not '70000'\n"},
        Case{"port_not_a_number", "--spectate 80x", 2, "",
             "skyraid: --spectate wants a port from 1 to 65535, not '80x'\n"},
        Case{"snapshot_without_file", "--snapshot 5:", 2, "",
             "skyraid: --snapshot wants STEP:FILE, not '5:'\n"},
        Case{"snapshot_negative_step", "--snapshot -1:x.txt", 2, "",
             "skyraid: --snapshot wants STEP:FILE, not '-1:x.txt'\n"},
        Case{"headless_and_terminal", "--terminal --headless", 2, "",
             "skyraid: give one of --headless and --terminal\n" + kUsage},
        // No terminal to play in: the engine does not start; the log says why.
        Case{"terminal_without_a_terminal", "--terminal", 1, "", "*", "",
             "Error starting game manager! See the log: DIR/run.log\n"},
        // Run from a directory without the game's data: found beside the program.
        Case{"headless_replay_from_elsewhere", "--headless --fast --replay " + kReplay, 0,
             keptSummary(), ""}),
    [](const ::testing::TestParamInfo<Case> &param_info) {
      return std::string(param_info.param.name);
    });

// A replay whose recorded hash differs from the run's fails it with status 1, and the
// summary still says where the run ended.
TEST(Options, ReplayWithAnotherHashEndsWithStatusOne) {
  kxtest::TempDirectory temp;
  std::string text = readFile(kReplay);
  const std::size_t hash = text.rfind(" hash ") + 6;
  text.replace(hash, 16, "0123456789abcdef");
  const std::string file = temp.write("other.replay", text);
  const Outcome o = runIn(temp.path(), kSkyraid, "--headless --fast --replay " + file);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.err.rfind("skyraid: ", 0), 0u) << o.err;
  EXPECT_EQ(o.out.rfind("steps ", 0), 0u) << "the summary is printed all the same: " << o.out;
}

// The duel's own options go through the same layer: --help lists both kinds, a bad value
// gets its message and the usage, and a missing mode is a usage error.
TEST(Options, DuelAddsItsOwnOptions) {
  kxtest::TempDirectory temp;
  const Outcome help = runIn(temp.path(), KX_DUEL, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--connect HOST PORT"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--replay FILE"), std::string::npos) << help.out;
  const Outcome version = runIn(temp.path(), KX_DUEL, "--version");
  EXPECT_EQ(version.out, "duel 1.0\n");
  const Outcome bad = runIn(temp.path(), KX_DUEL, "--listen 0 --script xyz");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("duel: --script takes u, d, f and . only, not 'xyz'\nusage: duel", 0), 0u)
      << bad.err;
  const Outcome none = runIn(temp.path(), KX_DUEL, "--headless");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err.rfind("duel: give --listen PORT or --connect HOST PORT\nusage: duel", 0), 0u)
      << none.err;
}

// A game's own options without their values say what they need, and the usage follows.
TEST(Options, GameOptionWithoutItsValuesNamesThem) {
  kxtest::TempDirectory temp;
  const struct {
    const char *args;
    const char *message;
  } cases[] = {
      {"--listen", "duel: --listen needs a PORT\n"},
      {"--connect localhost", "duel: --connect needs HOST PORT\n"},
      {"--listen 0 --turn-frames", "duel: --turn-frames needs N\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = runIn(temp.path(), KX_DUEL, c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind(std::string(c.message) + "usage: duel ", 0), 0u) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// A game option's value is one word of the replay file, whatever it holds, and reads back
// as itself; a word that replayWord could not have written is refused.
TEST(Options, RecordedValuesAreOneWordThatReadsBack) {
  const struct {
    std::string value, word;
  } cases[] = {
      {"7", "7"},
      {"", "%%"},
      {"a b", "a%20b"},
      {"100%", "100%25"},
      {"tab\there", "tab%09here"},
      {"line\nbreak\r", "line%0Abreak%0D"},
      {"caf\xc3\xa9", "caf%C3%A9"},
      {"%%", "%25%25"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(kx::replayWord(c.value), c.word);
    std::string back = "stale";
    EXPECT_TRUE(kx::parseReplayWord(c.word, back));
    EXPECT_EQ(back, c.value);
  }
  for (const std::string bad : {"", "%", "%2", "%2g", "%41", "a%4", "%zz", "a\tb", "%2f"}) {
    SCOPED_TRACE(bad);
    std::string value;
    EXPECT_FALSE(kx::parseReplayWord(bad, value));
  }
}

}  // namespace
