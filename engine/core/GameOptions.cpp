/*
 * Turns a command line into engine settings, then carries one game from start-up to the program's
 * exit status. Options the game registers are matched before the engine's own, and their effects
 * land in the configuration overrides, the replay object and a few flags that the run reads later.
 * Parsing yields -1 to go on, or an exit status that ends the program before the engine starts.
 * Messages produced while the engine is up are queued and printed after shut-down, so registration
 * must come first, then parsing, then the run.
 */
#include "core/GameOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Replay.h"
#include "core/Splash.h"

namespace kx {

namespace {

// A whole decimal number from low to high; false for anything else.
bool readNumber(const std::string &text, long low, long high, long *p_value) {
  // Without this, strtol would read an empty text as 0 with nothing left over, and ":FILE" would
  // pass as step 0.
  if (text.empty()) return false;
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would reject a
  // good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Text left after the digits fails too: "80x" stops at the x.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *p_value = value;
  return true;
}

// A player who starts the game from a folder they cannot write to (the root, a system
// folder) still gets a log: under ~/.local/state/NAME, else in /tmp.
void chooseLogFile(const std::string &name) {
  // A log path already set in the environment wins, and a writable working directory needs no
  // other place.
  if (std::getenv("KESTRIX_LOG") != nullptr || access(".", W_OK) == 0) return;
  // The user id keeps the logs of different users apart in the shared folder.
  std::string file = "/tmp/" + name + "-" + std::to_string(getuid()) + ".log";
  const char *home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    std::string folder = home;
    // mkdir makes one level at a time, so the parents come first; its result is ignored because
    // the access check below decides.
    for (const std::string &part : {std::string("/.local"), std::string("/state"), "/" + name}) {
      folder += part;
      mkdir(folder.c_str(), 0700);  // most often there already
    }
    if (access(folder.c_str(), W_OK) == 0) file = folder + "/kestrix.log";
  }
  setenv("KESTRIX_LOG", file.c_str(), 1);
}

}  // namespace

GameOptions::GameOptions(std::string init_name, std::string init_version)
    : name(std::move(init_name)), version(std::move(init_version)) {}

// The order of the calls is the order in the usage and help texts, and the number of value names
// is the number of arguments the option takes.
void GameOptions::addOption(const std::string &option, const std::vector<std::string> &values,
                            const std::string &help_line, Handler handler) {
  options.push_back(Option{option, values, help_line, std::move(handler)});
}

std::string GameOptions::usage() const {
  std::string text = "usage: " + name;
  for (const Option &o : options) {
    text += " [" + o.name;
    for (const std::string &v : o.values) text += " " + v;
    text += "]";
  }
  return text +
         " [--record FILE | --replay FILE] [--headless] [--fast] [--snapshot STEP:FILE]... "
         "[--terminal] [--spectate PORT]";
}

std::string GameOptions::help() const {
  std::string text = usage() + "\n\n";
  auto line = [&text](std::string left, const std::string &right) {
    // Pads to 24 columns so that the descriptions line up; a longer left side is kept whole and
    // pushes its description right.
    if (left.size() < 24) left.resize(24, ' ');
    text += "  " + left + " " + right + "\n";
  };
  for (const Option &o : options) {
    std::string left = o.name;
    for (const std::string &v : o.values) left += " " + v;
    line(left, o.help);
  }
  line("--record FILE", "record the run (input, seed, world hashes) into FILE");
  line("--replay FILE", "play a recorded run back and check that it ends the same");
  line("--headless", "no window: nothing is shown, no input is read");
  line("--fast", "run the frames back to back, without waiting (for replays)");
  line("--snapshot STEP:FILE", "write the screen's text at step STEP to FILE (repeatable)");
  line("--terminal", "show the game in this terminal (wins over headless:true in the");
  line("", "configuration; not together with --headless)");
  line("--spectate PORT", "let viewers watch over TCP on PORT (1 to 65535)");
  line("--help", "print this help and exit");
  line("--version", "print the name and version and exit");
  return text +
         "\nExit status: 0 normal end, 1 failed start or replay mismatch, 2 bad command line "
         "or terminal too small,\n3 window lost, 4 display lost, 128+N after signal N.\n";
}

int GameOptions::usageError(const std::string &message) const {
  if (!message.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
  std::fprintf(stderr, "%s\n", usage().c_str());
  return 2;
}

void GameOptions::say(const std::string &line, bool to_stderr) {
  lines.push_back(Line{line, to_stderr});
}

// The first fflush puts out text already buffered for stdout before any queued stderr line.
void GameOptions::flush() {
  std::fflush(stdout);
  for (const Line &l : lines) std::fprintf(l.to_stderr ? stderr : stdout, "%s\n", l.text.c_str());
  lines.clear();
  std::fflush(stdout);
}

// Returns 0 when the option was taken, 2 after printing an error, -1 when it is not one of these
// or lacks its value. On success i stands on the last argument used, so the loop in parse steps to
// the next option.
int GameOptions::engineOption(int argc, char **argv, int &i) {
  Replay &replay = Replay::getInstance();
  Config &config = Config::getInstance();
  const std::string option = argv[i];
  const bool has_value = i + 1 < argc;
  if ((option == "--record" || option == "--replay") && has_value) {
    if (replay.isRecording() || replay.isPlaying()) {
      std::fprintf(stderr, "%s: give one of --record and --replay, once\n", name.c_str());
      return 2;
    }
    const int result = option == "--record" ? replay.record(argv[++i]) : replay.play(argv[++i]);
    if (result != 0) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), replay.getError().c_str());
      return 2;
    }
  } else if (option == "--headless") {
    headless = true;
    // New settings go in front and keep the earlier ones: --spectate 4000, then --headless, gives
    // "headless:true,spectate_port:4000,".
    config.setOverride("headless:true," + config.getOverride());
  } else if (option == "--terminal") {
    // Asked for on the command line, the terminal wins over headless:true in the file.
    terminal = true;
    config.setOverride("display:terminal,headless:false," + config.getOverride());
  } else if (option == "--spectate" && has_value) {
    const std::string value = argv[++i];
    long port = 0;
    if (!readNumber(value, 1, 65535, &port)) {
      std::fprintf(stderr, "%s: --spectate wants a port from 1 to 65535, not '%s'\n", name.c_str(),
                   value.c_str());
      return 2;
    }
    config.setOverride("spectate_port:" + value + "," + config.getOverride());
  } else if (option == "--fast") {
    replay.setFast(true);
  } else if (option == "--snapshot" && has_value) {
    const std::string value = argv[++i];
    // Only the first colon splits, so "120:out:a.txt" means step 120 and the file "out:a.txt".
    const std::size_t colon = value.find(':');
    long step = 0;
    if (colon == std::string::npos || colon + 1 == value.size() ||
        !readNumber(value.substr(0, colon), 0, 2147483647L, &step)) {
      std::fprintf(stderr, "%s: --snapshot wants STEP:FILE, not '%s'\n", name.c_str(),
                   value.c_str());
      return 2;
    }
    replay.addSnapshot(static_cast<int>(step), value.substr(colon + 1));
  } else {
    return -1;
  }
  return 0;
}

// Same return values and same use of i as engineOption; the handler gets just the option's values,
// without its name.
int GameOptions::gameOption(int argc, char **argv, int &i) {
  for (const Option &o : options) {
    if (o.name != argv[i]) continue;
    // With argc 4, an option at index 2 that takes two values needs index 4, which is past the
    // end.
    if (i + static_cast<int>(o.values.size()) >= argc) return -1;
    const std::vector<std::string> values(argv + i + 1, argv + i + 1 + o.values.size());
    i += static_cast<int>(o.values.size());
    if (!o.handler(values)) {
      flush();  // the handler's own message, if it gave one
      std::fprintf(stderr, "%s\n", usage().c_str());
      return 2;
    }
    return 0;
  }
  return -1;
}

int GameOptions::parse(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const std::string option = argv[i];
    // Options before this one have already taken effect; those after it are not read.
    if (option == "--help") {
      std::printf("%s", help().c_str());
      return 0;
    }
    if (option == "--version") {
      std::printf("%s %s\n", name.c_str(), version.c_str());
      return 0;
    }
    int result = gameOption(argc, argv, i);
    if (result == -1) result = engineOption(argc, argv, i);
    if (result == -1) {
      std::fprintf(stderr, "%s: unknown option '%s'\n%s\n", name.c_str(), option.c_str(),
                   usage().c_str());
      return 2;
    }
    if (result != 0) return result;
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (headless && terminal) return usageError("give one of --headless and --terminal");
  return -1;
}

// The log's name is fetched before shutDown stops the log manager; shutDown also stops the
// managers that had started before the failure.
int GameOptions::startFailed() {
  GameManager &game_manager = GameManager::getInstance();
  LogManager::getInstance().writeLog("Error starting game manager!");
  const std::string log_file = LogManager::getInstance().getLogFileName();
  game_manager.shutDown();
  flush();
  // A front end that said what went wrong itself (a terminal too small) gives its own
  // status; otherwise the reason is in the log: say where, and fail.
  if (game_manager.getExitStatus() != 0) return game_manager.getExitStatus();
  std::fprintf(stderr, "Error starting game manager! See the log: %s\n", log_file.c_str());
  return 1;
}

int GameOptions::play(const Step &set_up) {
  GameManager &game_manager = GameManager::getInstance();
  Replay &replay = Replay::getInstance();
  LogManager::getInstance().setFlush(true);
  if (splash) kx::splash();
  // A window closed or a quit signal during the splash ends the game there; a recording
  // or a replay still ends, with its end line and its check.
  int status = 0;
  if (!game_manager.getQuit()) {
    status = set_up ? set_up() : 0;
    // A failed set-up skips the loop, the replay's end and the finish step.
    if (status != 0) return status;
    game_manager.run();
  }
  if (replay.end() != 0) {
    say(name + ": " + replay.getError(), true);
    status = 1;
  }
  if (replay.isRecording() || replay.isPlaying()) say(replay.summary());
  if (finish) {
    const int finished = finish();
    // The finish step runs even after a replay mismatch, but its status counts only if nothing
    // failed earlier.
    if (status == 0) status = finished;
  }
  return status;
}

int GameOptions::run(const Step &set_up) {
  chooseLogFile(name);
  GameManager &game_manager = GameManager::getInstance();
  Replay &replay = Replay::getInstance();
  if (game_manager.startUp() != 0) return startFailed();
  int status = 0;
  // A replay that cannot begin gives status 2 without playing, yet still passes through the
  // shut-down and flush below.
  if (replay.begin() != 0) {
    say(name + ": " + replay.getError(), true);
    status = 2;
  } else {
    status = play(set_up);
  }
  game_manager.shutDown();
  flush();
  // What ended the game from outside (a signal, the lost window), else the game's verdict.
  const int outside = game_manager.getExitStatus();
  // SIGINT, signal 2, gives 130 even when the game itself returned 0.
  return outside != 0 ? outside : status;
}

int GameOptions::main(int argc, char **argv, const Step &set_up) {
  const int parsed = parse(argc, argv);
  return parsed != -1 ? parsed : run(set_up);
}

}  // namespace kx
