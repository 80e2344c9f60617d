// End to end: the real skyraid --terminal in a tmux pane. Keys are typed with send-keys,
// mouse reports are sent as the SGR bytes a terminal would send, and the screen is read
// back with capture-pane. After the game, the pane must hold a working shell again.
//
//   Pane            the tmux server of a test, its pane and what it shows
//   TerminalGame    skyraid: play, sizes, options, signals, a viewer, no audio, stop/fg
//   TerminalUtf8    characters beyond ASCII by the locale: box art and text shown by a
//                   small game, and the maze's walls, in UTF-8 or as ASCII stand-ins;
//                   combining and zero-width code points keep the row's columns
//   TerminalGone    the terminal goes away without a SIGHUP reaching the game
//   TerminalNoCtty  a pty that is the standard streams but no controlling terminal

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Utf8.h"
#include "support/ansi_grid.h"
#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

using kxtest::pause;
using kxtest::quote;
using kxtest::run;

// A tmux server of its own with one pane running a plain shell.
class Pane {
 public:
  Pane(int columns, int rows) {
    // A server of its own for every pane: a server that is still going away must not
    // take the next pane's session with it.
    static int panes = 0;
    tmux = "tmux -L kxterm" + std::to_string(getpid()) + "-" + std::to_string(panes++) +
           " -f /dev/null ";
    run(tmux + "kill-server 2>/dev/null");
    run(tmux + "new-session -d -s g -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " 'env PS1=$ bash --norc --noprofile'");
    run(tmux + "set -g status off");
    run(tmux + "resize-window -t g -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    pause(200);
  }
  ~Pane() { run(tmux + "kill-server 2>/dev/null"); }
  void type(const std::string &text) { run(tmux + "send-keys -t g -l " + quote(text)); }
  void key(const std::string &name) { run(tmux + "send-keys -t g " + name); }
  std::string screen(bool colours = false, bool joined = false) {
    return run(tmux + "capture-pane -p " + (colours ? "-e " : "") + (joined ? "-J " : "") + "-t g");
  }
  std::string info(const std::string &format) {
    return run(tmux + "display -p -t g " + quote(format));
  }
  void resize(int columns, int rows) {
    run(tmux + "resize-window -t g -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  bool waitFor(const std::string &text, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (screen(false, true).find(text) != std::string::npos) return true;
      pause(50);
    }
    return false;
  }
  // The pane's lines.
  std::vector<std::string> lines() {
    std::vector<std::string> result;
    std::string s = screen(), line;
    for (char c : s) {
      if (c == '\n') {
        result.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return result;
  }
  // Starts the game in the pane's shell; its exit status is printed as EXIT=n (or, with
  // `status` false, not at all). `audio` is given to env: the audio driver.
  void startGame(const kxtest::TempDirectory &temp, const std::string &flags = "",
                 const std::string &audio = "ALSOFT_DRIVERS=null", bool status = true) {
    const std::string config = temp.write("kx-config.txt", "random_seed:7,\n");
    type(std::string("cd ") + KX_GAME_DIR + " && env " + audio + " KESTRIX_CONFIG=" + config +
         " KESTRIX_LOG=" + temp.path() + "/game.log ./skyraid --terminal " + flags +
         (status ? "; echo EXIT=$?" : ""));
    key("Enter");
  }
  // Starts `command` in the pane's shell from `directory`, with env's settings `env`; its
  // exit status is printed as EXIT=n.
  void startIn(const std::string &directory, const std::string &env, const std::string &command) {
    type("cd " + quote(directory) + " && env " + env + " " + command + "; echo EXIT=$?");
    key("Enter");
  }
  // The game's process (the shell's child).
  std::string gamePid() {
    const std::string shell = info("#{pane_pid}");
    std::string pid = run("ps -o pid= --ppid " + shell.substr(0, shell.find('\n')));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    while (!pid.empty() && pid.front() == ' ') pid.erase(0, 1);
    return pid;
  }
  // True when the pane is a working shell again: normal screen, cursor shown, no mouse
  // reports, and the line settings back to canonical mode with echo.
  void expectRestored() {
    EXPECT_EQ(info("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"),
              "0 1 0 0\n");
    type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' +");
    key("Enter");
    EXPECT_TRUE(waitFor("icanon+echo+", 3000)) << screen();
  }

 private:
  std::string tmux;
};

// The column of the ship on the pane, -1 when it is not there.
int shipColumn(Pane &pane, int *row = nullptr) {
  const std::vector<std::string> lines = pane.lines();
  for (size_t r = 0; r < lines.size(); r++) {
    const size_t at = lines[r].find("[O]>");
    if (at != std::string::npos) {
      if (row) *row = static_cast<int>(r);
      return static_cast<int>(at);
    }
  }
  return -1;
}

// SGR mouse reports: 1-based cells.
std::string mouseMove(int column, int row) {
  return "\x1b[<35;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M";
}
std::string mouseClick(int column, int row, bool release) {
  return "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) +
         (release ? "m" : "M");
}

TEST(TerminalGame, TitlePlayMoveAimFireGiveUpAndQuitLeaveTheShellWorking) {
  kxtest::TempDirectory temp;
  Pane pane(80, 24);
  pane.startGame(temp);
  ASSERT_TRUE(pane.waitFor("the skies above the city are yours")) << pane.screen();
  EXPECT_EQ(pane.info("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"),
            "1 0 1 1\n");
  // The title's letters are yellow.
  EXPECT_NE(pane.screen(true).find("\x1b[33m"), std::string::npos);

  // A terminal made too small shows the sizes; made big again, the whole title is back.
  pane.resize(70, 20);
  EXPECT_TRUE(pane.waitFor("Terminal too small: the game needs 80x24, this is 70x20.", 3000))
      << pane.screen();
  pane.resize(80, 24);
  EXPECT_TRUE(pane.waitFor("P  play", 3000)) << pane.screen();

  pane.type("p");
  ASSERT_TRUE(pane.waitFor("Points:", 5000)) << pane.screen();
  EXPECT_TRUE(pane.waitFor("Health:", 1000));
  int ship_row = -1;
  const int start = shipColumn(pane, &ship_row);
  ASSERT_GE(start, 0) << pane.screen();

  // The mouse aims: the reticle follows the reported cell.
  pane.type(mouseMove(10, 5));
  pause(300);
  EXPECT_EQ(pane.lines()[5][10], '+') << pane.screen();
  // And fires: a bullet leaves the ship along its row toward the click.
  const int ship_column = shipColumn(pane, &ship_row);
  pane.type(mouseMove(79, ship_row));
  // A saucer in the way can take a bullet before the pane is read, so the shot is tried
  // again (each half a second later, past the firing delay) until a bullet is seen.
  bool bullet = false;
  for (int shot = 0; shot < 6 && !bullet; shot++) {
    if (shot > 0) pause(600);
    pane.type(mouseClick(79, ship_row, false) + mouseClick(79, ship_row, true));
    for (int i = 0; i < 20 && !bullet; i++) {
      // The bullet leaves from the ship's middle toward the sight, so it may be drawn a
      // row above or below the row of "[O]>".
      const std::vector<std::string> rows = pane.lines();
      for (int r = ship_row - 1; r <= ship_row + 1 && !bullet; r++)
        if (r >= 0 && static_cast<size_t>(r) < rows.size())
          bullet = rows[static_cast<size_t>(r)].find('*', static_cast<size_t>(ship_column + 4)) !=
                   std::string::npos;
      pause(20);
    }
  }
  EXPECT_TRUE(bullet) << pane.screen();

  // D held: its bytes keep coming like a terminal's key repeat.
  const int before_d = shipColumn(pane);
  for (int i = 0; i < 10; i++) {
    pane.type("d");
    pause(30);
  }
  pause(200);
  const int moved = shipColumn(pane, &ship_row);
  EXPECT_GT(moved, before_d + 3) << pane.screen();
  // Released after the bytes stop: the ship stays put.
  pause(300);
  EXPECT_EQ(shipColumn(pane), moved);

  // Q gives up; the title comes back; Q there quits.
  pane.type("q");
  ASSERT_TRUE(pane.waitFor("the skies above the city are yours", 10000)) << pane.screen();
  pause(300);
  pane.type("q");
  ASSERT_TRUE(pane.waitFor("EXIT=0", 5000)) << pane.screen();
  EXPECT_EQ(pane.screen().find("Points:"), std::string::npos);
  pane.expectRestored();
  const std::string log = kxtest::readFile(temp.path() + "/game.log");
  EXPECT_NE(log.find("TerminalBackend: "), std::string::npos);
}

TEST(TerminalGame, TooSmallPaneGetsTheSizesAndStatusTwo) {
  kxtest::TempDirectory temp;
  Pane pane(60, 20);
  pane.startGame(temp);
  ASSERT_TRUE(pane.waitFor("EXIT=2")) << pane.screen();
  EXPECT_TRUE(
      pane.waitFor("the game needs 80x24 characters (columns x rows), the terminal has 60x20."))
      << pane.screen();
  pane.expectRestored();
}

// --terminal on the command line wins over headless:true in the configuration file.
TEST(TerminalGame, TerminalOptionWinsOverHeadlessInTheConfiguration) {
  kxtest::TempDirectory temp;
  Pane pane(100, 30);
  const std::string config = temp.write("kx-config.txt", "headless:true,random_seed:7,\n");
  pane.type(std::string("cd ") + KX_GAME_DIR + " && KESTRIX_CONFIG=" + config + " KESTRIX_LOG=" +
            temp.path() + "/game.log ALSOFT_DRIVERS=null ./skyraid --terminal; echo EXIT=$?");
  pane.key("Enter");
  pause(1500);
  pane.type(" ");  // skips the splash
  ASSERT_TRUE(pane.waitFor("P  play")) << "the title, in the terminal:\n" << pane.screen();
  pane.type("q");
  ASSERT_TRUE(pane.waitFor("EXIT=0")) << pane.screen();
  pane.expectRestored();
}

// What the options layer prints after the game (a replay's summary) comes once the
// terminal is the shell's again, so it stays on the screen.
TEST(TerminalGame, ReplaySummaryIsPrintedAfterTheTerminalIsRestored) {
  kxtest::TempDirectory temp;
  Pane pane(100, 30);
  const std::string replay = std::string(KX_TEST_DATA_DIR) + "/replay/skyraid-game.replay";
  const std::string text = kxtest::readFile(replay);
  const std::size_t end = text.rfind("\nend ");
  const std::string summary = "steps " + text.substr(end + 5, text.find('\n', end + 1) - end - 5);
  pane.startGame(temp, "--fast --replay " + replay);
  ASSERT_TRUE(pane.waitFor("EXIT=0", 60000)) << pane.screen();
  const std::string screen = pane.screen(false, true);
  EXPECT_NE(screen.find(summary + "\nEXIT=0"), std::string::npos) << screen;
  pane.expectRestored();
}

// A flood of mouse reports that reaches the game at once (a terminal sends what it has
// in one go) is taken 256 events a step, the bound a replay file keeps to: the recording
// holds steps full to that bound and none beyond, and replays headless to the same end.
TEST(TerminalGame, FloodOfMouseReportsIsSpreadOverStepsAndTheRecordingReplays) {
  kxtest::TempDirectory temp;
  Pane pane(100, 30);
  const std::string replay = temp.path() + "/flood.replay";
  pane.startGame(temp, "--record " + replay);
  ASSERT_TRUE(pane.waitFor("P  play")) << pane.screen();
  // 600 presses, each in the other of two cells: a move and a click each (the title
  // ignores both), then the release.
  std::string reports;
  for (int n = 0; n < 600; n++) reports += mouseClick(10 + n % 2, 5, false);
  pane.type(reports + mouseClick(11, 5, true));
  pause(1500);
  pane.type("q");
  ASSERT_TRUE(pane.waitFor("EXIT=0", 20000)) << pane.screen();
  const std::string screen = pane.screen(false, true);
  const std::size_t at = screen.find("steps ");
  ASSERT_NE(at, std::string::npos) << screen;
  const std::string summary = screen.substr(at, screen.find('\n', at) - at);

  std::map<int, int> per_step;
  std::istringstream lines(kxtest::readFile(replay));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int step = 0;
    std::string kind;
    if (!(words >> step >> kind)) continue;
    if (kind == "move" || kind == "click") per_step[step]++;
  }
  int most = 0, all = 0;
  for (const auto &entry : per_step) {
    most = std::max(most, entry.second);
    all += entry.second;
  }
  EXPECT_EQ(all, 1200);
  EXPECT_EQ(most, 256) << "the flood was not taken over steps full to the bound";

  const std::string replayed = run(
      std::string("cd ") + KX_GAME_DIR + " && env ALSOFT_DRIVERS=null KESTRIX_LOG=" + temp.path() +
      "/replay.log ./skyraid --headless --fast --replay " + replay + " 2>&1; echo EXIT=$?");
  EXPECT_EQ(replayed, summary + "\nEXIT=0\n");
}

TEST(TerminalGame, KilledGameLeavesTheTerminalRestored) {
  const struct {
    const char *name;
    int signal;
  } cases[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"INT", SIGINT}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    Pane pane(80, 24);
    pane.startGame(temp);
    ASSERT_TRUE(pane.waitFor("the skies above the city are yours")) << pane.screen();
    const std::string pid = pane.gamePid();
    ASSERT_FALSE(pid.empty());
    run("kill -" + std::string(c.name) + " " + pid);
    // The game is gone (an interactive shell drops the rest of the line after Ctrl+C's
    // signal, so no status is printed then) ...
    bool gone = false;
    for (int waited = 0; waited < 5000 && !gone; waited += 50) {
      gone = run("kill -0 " + pid + " 2>&1").find("No such process") != std::string::npos;
      pause(50);
    }
    ASSERT_TRUE(gone);
    if (c.signal != SIGINT) {
      EXPECT_TRUE(pane.waitFor("EXIT=" + std::to_string(128 + c.signal), 3000));
    }
    // ... and the shell has its terminal back.
    pane.expectRestored();
  }
}

// The player in the terminal and a viewer over TCP see the same picture: the viewer's
// grid equals the pane at some moment (the two are read a frame or so apart, so a few
// tries are allowed while the scenery moves).
TEST(TerminalGame, ViewerOverTcpSeesWhatThePlayersTerminalShows) {
  kxtest::TempDirectory temp;
  Pane pane(80, 24);
  const int port = 20000 + getpid() % 20000;
  pane.startGame(temp, "--spectate " + std::to_string(port));
  ASSERT_TRUE(pane.waitFor("the skies above the city are yours")) << pane.screen();
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<unsigned short>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  kxtest::AnsiGrid grid(80, 24);
  bool same = false;
  std::string viewer, player;
  for (int attempt = 0; attempt < 100 && !same; attempt++) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      char buffer[65536];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      grid.feed(std::string(buffer, static_cast<size_t>(n)));
    }
    player = pane.screen();
    viewer.clear();
    for (int r = 0; r < 24; r++) {
      std::string row = grid.row(r);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      viewer += row + "\n";
    }
    same = viewer == player;
    pause(5);
  }
  EXPECT_TRUE(same) << "viewer:\n" << viewer << "player:\n" << player;
  close(fd);
  pane.type("q");
  EXPECT_TRUE(pane.waitFor("EXIT=0", 5000));
}

// Without a sound card the screen holds the game only: nothing from the audio libraries
// is written over it, the title, play and quit work, and the log says once that sound is
// off. Once with no audio driver named (this machine has no sound card), once with a
// driver that does not exist (no device on any machine).
TEST(TerminalGame, WithoutAnAudioDeviceTheScreenStaysCleanAndQQuits) {
  const struct {
    const char *name;
    const char *audio;
    bool surely_no_device;
  } cases[] = {{"no driver named", "-u ALSOFT_DRIVERS", false},
               {"no such driver", "ALSOFT_DRIVERS=nosuchdriver", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    Pane pane(80, 24);
    pane.startGame(temp, "", c.audio);
    ASSERT_TRUE(pane.waitFor("the skies above the city are yours")) << pane.screen();
    pane.type("p");
    ASSERT_TRUE(pane.waitFor("Points:", 5000)) << pane.screen();
    pause(1000);  // the game's sounds and music play
    for (const char *noise : {"AL lib", "ALSA", "OpenAL", "audio device", "Expression:"})
      EXPECT_EQ(pane.screen(false, true).find(noise), std::string::npos) << noise << pane.screen();
    pane.type("q");
    ASSERT_TRUE(pane.waitFor("the skies above the city are yours", 10000)) << pane.screen();
    pause(300);
    pane.type("q");
    ASSERT_TRUE(pane.waitFor("EXIT=0", 5000)) << pane.screen();
    EXPECT_EQ(pane.screen().find("corrupted"), std::string::npos) << pane.screen();
    pane.expectRestored();
    const int sound_off =
        kxtest::countMessages(kxtest::logMessages(kxtest::readFile(temp.path() + "/game.log")),
                              "Audio: no audio device; sound is off.");
    if (c.surely_no_device)
      EXPECT_EQ(sound_off, 1);
    else
      EXPECT_LE(sound_off, 1);
  }
}

// Stopped from outside, the game gives the shell its terminal back (normal screen, cursor,
// no mouse reports, line mode); continued in the background it leaves the terminal alone;
// brought to the foreground it takes the terminal again, paints the whole screen and
// answers its keys.
TEST(TerminalGame, StoppedGameGivesTheTerminalBackAndTakesItAgainInTheForeground) {
  kxtest::TempDirectory temp;
  Pane pane(80, 24);
  pane.startGame(temp, "", "ALSOFT_DRIVERS=null", false);
  ASSERT_TRUE(pane.waitFor("the skies above the city are yours")) << pane.screen();
  const std::string pid = pane.gamePid();
  ASSERT_FALSE(pid.empty());

  run("kill -TSTP " + pid);
  ASSERT_TRUE(pane.waitFor("Stopped", 5000)) << pane.screen();
  pane.expectRestored();

  run("kill -CONT " + pid);  // running again, but in the background
  pause(500);
  EXPECT_NE(run("ps -o stat= -p " + pid).substr(0, 1), "T") << "runs on, off the terminal";
  pane.expectRestored();

  pane.type("fg; echo FG=$?");
  pane.key("Enter");
  ASSERT_TRUE(pane.waitFor("the skies above the city are yours", 5000)) << pane.screen();
  EXPECT_TRUE(pane.waitFor("P  play", 3000)) << pane.screen();
  EXPECT_EQ(pane.info("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"),
            "1 0 1 1\n");
  EXPECT_EQ(pane.screen().find("Stopped"), std::string::npos) << "painted whole" << pane.screen();
  pane.type("q");
  ASSERT_TRUE(pane.waitFor("FG=0", 5000)) << pane.screen();
  pane.expectRestored();
}

// Characters beyond ASCII reach the terminal in UTF-8 when the locale's character set
// is UTF-8 (the first of LC_ALL, LC_CTYPE and LANG that is set decides), and as their
// ASCII stand-ins when it is not: box drawing as + - | =, shades and blocks as : % @ #,
// anything else as '?'.
struct LocaleCase {
  const char *name;
  const char *env;
  bool utf8;
};

const LocaleCase LOCALES[] = {
    {"LANG=C.UTF-8", "-u LC_ALL -u LC_CTYPE LANG=C.UTF-8", true},
    {"LC_CTYPE=en_US.utf8 over LANG=C", "-u LC_ALL LC_CTYPE=en_US.utf8 LANG=C", true},
    {"LC_ALL=C", "-u LC_CTYPE -u LANG LC_ALL=C", false},
    {"LC_ALL=C over LANG=C.UTF-8", "-u LC_CTYPE LANG=C.UTF-8 LC_ALL=C", false},
};

// The pane's line, in code points.
std::u32string paneRow(Pane &pane, int row) {
  const std::vector<std::string> lines = pane.lines();
  if (row < 0 || static_cast<size_t>(row) >= lines.size()) return U"";
  return kx::decodeUtf8(lines[static_cast<size_t>(row)]);
}

TEST(TerminalUtf8, BoxArtAndTextShowAsThemselvesOrAsAsciiByTheLocale) {
  const std::string sprite = std::string(KX_TEST_DATA_DIR) + "/sprites/box-art-robust.txt";
  const std::vector<std::string> utf8_rows = {"╔══╗", "║▒░║", "║▓█║", "╚══╝", "─│┼─"};
  const std::vector<std::string> ascii_rows = {"+==+", "|%:|", "|@#|", "+==+", "-|+-"};
  for (const LocaleCase &c : LOCALES) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    temp.write("kx-config.txt", "random_seed:7,\n");
    Pane pane(80, 24);
    pane.startIn(temp.path(), std::string(c.env) + " ALSOFT_DRIVERS=null",
                 std::string(KX_SHOW_SPRITE) + " --terminal --sprite " + quote(sprite) +
                     " --text " + quote("├─ é ░▒▓ ─┤"));
    const std::vector<std::string> &rows = c.utf8 ? utf8_rows : ascii_rows;
    ASSERT_TRUE(pane.waitFor(rows[0])) << pane.screen();
    // The sprite is centred on (40, 12): columns 39 to 42, rows 10 to 14.
    const std::vector<std::string> lines = pane.lines();
    ASSERT_GE(lines.size(), 21u) << pane.screen();
    for (size_t i = 0; i < rows.size(); i++)
      EXPECT_EQ(lines[10 + i], std::string(39, ' ') + rows[i]) << pane.screen();
    // Eleven characters centred on column 40, from column 35.
    EXPECT_EQ(lines[20], std::string(35, ' ') + (c.utf8 ? "├─ é ░▒▓ ─┤" : "+- ? :%@ -+"))
        << pane.screen();
    pane.type("q");
    ASSERT_TRUE(pane.waitFor("EXIT=0", 5000)) << pane.screen();
    pane.expectRestored();
  }
}

// The maze's walls are box-drawing lines, each joining its wall neighbours; the maze is
// drawn from (2, 3).
TEST(TerminalUtf8, MazeWallsAreLinesOrTheirStandIns) {
  const std::vector<std::u32string> walls = {
      U"┌─────┬─────────┬─────────────┐", U"│     │         │             │",
      U"│ ┌── │ ┌─────┐ │ ┌───────┐ │ │", U"│ │   │ │     │   │       │ │ │",
      U"│ │ ──┘ │ ┌─┐ └───┘ ┌───┐ │ │ │", U"│ │     │ │ │       │   │ │   │",
      U"│ └─────┘ │ └───────┘ │ └─┴── │", U"│         │           │       │",
      U"└─────────┴───────────┴───────┘"};
  for (const LocaleCase &c : LOCALES) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    Pane pane(80, 24);
    pane.startIn(KX_MAZE_DIR,
                 std::string(c.env) + " ALSOFT_DRIVERS=null KESTRIX_LOG=" + temp.path() +
                     "/maze.log KESTRIX_CONFIG=" + temp.write("kx-config.txt", "random_seed:7,\n"),
                 "./maze --terminal");
    ASSERT_TRUE(pane.waitFor(c.utf8 ? "┌─────┬" : "+-----+")) << pane.screen();
    for (size_t r = 0; r < walls.size(); r++) {
      SCOPED_TRACE(r);
      const std::u32string row = paneRow(pane, 3 + static_cast<int>(r));
      ASSERT_GE(row.size(), walls[r].size() + 2) << pane.screen();
      // Wall cells only: the hero, the gems and the ghost move about the corridors.
      for (size_t column = 0; column < walls[r].size(); column++) {
        const char32_t wall = walls[r][column];
        if (wall == U' ') continue;
        const char32_t shown = c.utf8 ? wall
                                      : static_cast<char32_t>(wall == U'─'   ? '-'
                                                              : wall == U'│' ? '|'
                                                                             : '+');
        EXPECT_EQ(row[2 + column], shown) << "column " << column << "\n" << pane.screen();
      }
    }
    pane.type("q");
    ASSERT_TRUE(pane.waitFor("EXIT=0", 5000)) << pane.screen();
    pane.expectRestored();
  }
}

// A combining mark or a zero-width space takes a cell of its own (showing U+FFFD) like any
// other code point: a terminal would draw it over the character before and move the rest
// of the row one column left. Sprite rows and text alike.
TEST(TerminalUtf8, CombiningAndZeroWidthCodePointsKeepTheColumnsOfWhatFollows) {
  const struct {
    const char *name;
    std::string row;       // a sprite row and the text, in UTF-8
    std::u32string shown;  // what the pane shows in the row's cells
  } cases[] = {
      {"combining acute", "Ae\u0301BC", U"Ae\uFFFDBC"},
      {"zero-width space", "A\u200BBCD", U"A\uFFFDBCD"},
      {"both, twice", "\u0301A\u200B\u0301B", U"\uFFFDA\uFFFD\uFFFDB"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::TempDirectory temp;
    temp.write("kx-config.txt", "random_seed:7,\n");
    // Five cells a row; its second row is plain ASCII, to show where the columns are.
    const std::string sprite = temp.write("marks.txt", "1\n5\n2\n0\nwhite\n" + c.row + "\n12345\n");
    Pane pane(80, 24);
    pane.startIn(temp.path(), "-u LC_ALL -u LC_CTYPE LANG=C.UTF-8 ALSOFT_DRIVERS=null",
                 std::string(KX_SHOW_SPRITE) + " --terminal --sprite " + quote(sprite) +
                     " --text " + quote(c.row + "|"));
    ASSERT_TRUE(pane.waitFor("12345")) << pane.screen();
    const std::vector<std::string> lines = pane.lines();
    int plain = -1;
    for (size_t r = 1; r < lines.size() && plain < 0; r++)
      if (lines[r].find("12345") != std::string::npos) plain = static_cast<int>(r);
    ASSERT_GT(plain, 0) << pane.screen();
    const size_t column = lines[static_cast<size_t>(plain)].find("12345");
    // The sprite's first row: every code point in the column above its neighbour's digit.
    const std::u32string sprite_row = paneRow(pane, plain - 1);
    ASSERT_GE(sprite_row.size(), column + 5) << pane.screen();
    EXPECT_EQ(sprite_row.substr(column, 5), c.shown) << pane.screen();
    // Nothing after it (the pane's lines come without their trailing blanks).
    EXPECT_EQ(sprite_row.size(), column + 5) << pane.screen();
    // The text: six cells centred on column 40, from column 37, its bar in the last one.
    const std::u32string text_row = paneRow(pane, 20);
    ASSERT_GE(text_row.size(), 43u) << pane.screen();
    EXPECT_EQ(text_row.substr(37, 6), c.shown + U"|") << pane.screen();
    EXPECT_EQ(text_row.size(), 43u) << pane.screen();
    pane.type("q");
    ASSERT_TRUE(pane.waitFor("EXIT=0", 5000)) << pane.screen();
  }
}

// True when the process has ended within `ms` milliseconds.
bool endsWithin(const std::string &pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (run("kill -0 " + pid + " 2>&1").find("No such process") != std::string::npos) return true;
    pause(50);
  }
  return false;
}

// The session leader ignores SIGHUP, so none reaches the game when the terminal goes
// away: the terminal's end of input (and its refusal to take more output) ends the game
// as a hang-up does, with the same status and log line.
TEST(TerminalGone, TerminalThatGoesAwayWithoutAHangUpEndsTheGame) {
  kxtest::TempDirectory temp;
  const std::string config = temp.write("kx-config.txt", "random_seed:7,\n");
  const std::string log = temp.path() + "/game.log";
  const std::string status = temp.path() + "/status";
  const std::string tmux = "tmux -L kxgone" + std::to_string(getpid()) + " -f /dev/null ";
  const std::string game = std::string("trap '' HUP; cd ") + KX_GAME_DIR +
                           " && env ALSOFT_DRIVERS=null KESTRIX_CONFIG=" + config +
                           " KESTRIX_LOG=" + log + " ./skyraid --terminal; echo $? > " + status;
  run(tmux + "kill-server 2>/dev/null");
  run(tmux + "new-session -d -s g -x 80 -y 24 " + quote("bash -c " + quote(game)));
  run(tmux + "set -g status off");
  bool title = false;
  for (int waited = 0; waited < 10000 && !title; waited += 50) {
    title = run(tmux + "capture-pane -p -t g").find("the skies above the city are yours") !=
            std::string::npos;
    if (!title) pause(50);
  }
  // The game is the child of the pane's shell (env runs it in its own place).
  const std::string shell = run(tmux + "display -p -t g '#{pane_pid}'");
  std::string pid = run("ps -o pid= --ppid " + shell.substr(0, shell.find('\n')));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  while (!pid.empty() && pid.front() == ' ') pid.erase(0, 1);
  const std::string command = pid.empty() ? "" : run("cat /proc/" + pid + "/comm");
  run(tmux + "kill-server 2>/dev/null");
  ASSERT_TRUE(title);
  ASSERT_EQ(command, "skyraid\n") << pid;
  ASSERT_TRUE(endsWithin(pid, 5000)) << "the game runs on without its terminal";
  // The shell (which ignores the hang-up too) writes the game's status.
  std::string code;
  for (int waited = 0; waited < 3000 && code.empty(); waited += 50) {
    code = kxtest::readFile(status);
    if (code.empty()) pause(50);
  }
  EXPECT_EQ(code, "129\n");
  const std::vector<std::string> said = kxtest::logMessages(kxtest::readFile(log));
  EXPECT_EQ(kxtest::countContaining(said, "TerminalBackend: the terminal is gone ("), 1);
  EXPECT_EQ(kxtest::countContaining(said, "GameManager::run(): Caught SIGHUP (1). Quitting."), 1);
}

// skyraid --terminal on a pty of its own that is its standard input, output and error
// but not its controlling terminal (as `su - USER -c 'skyraid --terminal'` gives): a new
// session has none, and opening the pty with O_NOCTTY does not give it one.
class PtyGame {
 public:
  explicit PtyGame(const kxtest::TempDirectory &temp)
      : config(temp.write("kx-config.txt", "random_seed:7,\n")), log(temp.path() + "/game.log") {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const std::string slave_name = ptsname(master);
    child = fork();
    if (child != 0) return;
    close(master);  // the game holds only the pty's own side
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(120);
    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (chdir(KX_GAME_DIR) != 0) _exit(121);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("KESTRIX_CONFIG", config.c_str(), 1);
    setenv("KESTRIX_LOG", log.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    execl("./skyraid", "./skyraid", "--terminal", static_cast<char *>(nullptr));
    _exit(122);
  }
  ~PtyGame() {
    if (child > 0 && !exited) {
      kill(child, SIGKILL);
      waitpid(child, &wstatus, 0);
    }
    closeMaster();
  }
  bool started() const { return master >= 0 && child > 0; }
  // Reads what the game writes for `ms` milliseconds.
  void readFor(int ms) {
    if (master < 0) pause(ms);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (master >= 0 && std::chrono::steady_clock::now() < end) {
      struct pollfd ready = {master, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      grid.feed(std::string(buffer, static_cast<size_t>(n)));
      seen.append(buffer, static_cast<size_t>(n));
    }
  }
  bool waitForText(const std::string &text) {
    for (int i = 0; i < 100 && grid.toText().find(text) == std::string::npos; i++) readFor(100);
    return grid.toText().find(text) != std::string::npos;
  }
  // Waits up to `ms` milliseconds for the game to end; its wait status, or -1.
  int waitForExit(int ms) {
    for (int waited = 0; waited < ms && !exited; waited += 50) {
      readFor(50);
      exited = waitpid(child, &wstatus, WNOHANG) == child;
    }
    return exited ? wstatus : -1;
  }
  void closeMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  std::vector<std::string> said() const { return kxtest::logMessages(kxtest::readFile(log)); }

  std::string config, log;
  int master = -1;
  pid_t child = -1;
  kxtest::AnsiGrid grid{80, 24};
  std::string seen;
  bool exited = false;
  int wstatus = -1;
};

const char TITLE_LINE[] = "the skies above the city are yours";

// The game plays on such a pty, and Q quits with status 0, the terminal put back.
TEST(TerminalNoCtty, GamePlaysOnStandardStreamsThatAreATerminal) {
  kxtest::TempDirectory temp;
  PtyGame game(temp);
  ASSERT_TRUE(game.started());
  EXPECT_TRUE(game.waitForText(TITLE_LINE)) << game.seen.substr(0, 400);
  EXPECT_EQ(game.seen.find("No terminal to play in"), std::string::npos)
      << game.seen.substr(0, 400);
  // Raw mode on the pty: a Q is read as it is typed, without Enter.
  ASSERT_EQ(write(game.master, "q", 1), 1);
  const int status = game.waitForExit(10000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The terminal was put back: alternate screen left, cursor shown.
  EXPECT_NE(game.seen.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(kxtest::countContaining(game.said(), "playing on the standard input and output"), 1);
}

// Without a controlling terminal no SIGHUP ever comes: when the pty's other side closes,
// the end of its input ends the game as a hang-up would.
TEST(TerminalNoCtty, GameEndsWhenItsPtyIsClosed) {
  kxtest::TempDirectory temp;
  PtyGame game(temp);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitForText(TITLE_LINE)) << game.seen.substr(0, 400);
  game.closeMaster();
  const int status = game.waitForExit(5000);
  ASSERT_NE(status, -1) << "the game runs on without its terminal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 129) << status;
  const std::vector<std::string> said = game.said();
  EXPECT_EQ(kxtest::countContaining(said, "TerminalBackend: the terminal is gone ("), 1);
  EXPECT_EQ(kxtest::countContaining(said, "GameManager::run(): Caught SIGHUP (1). Quitting."), 1);
}

}  // namespace
