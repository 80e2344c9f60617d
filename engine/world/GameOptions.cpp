#include "world/GameOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "input/Replay.h"
#include "world/Splash.h"

namespace kx {

namespace {

// A whole decimal number from low to high; false for anything else.
bool readNumber(const std::string &text, long low, long high, long *p_value) {
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *p_value = value;
  return true;
}

// "needs a FILE", "needs N", "needs HOST PORT": the values as --help names them.
std::string needs(const std::string &option, const std::vector<std::string> &values) {
  std::string text = option + " needs";
  if (values.size() == 1 && values[0].size() > 1) text += " a";
  for (const std::string &v : values) text += " " + v;
  return text;
}

// An option as given, for messages: "--seed 7", "--connect HOST 80", "--flag".
std::string shown(const ReplayOption &option) {
  std::string text = option.name;
  for (const std::string &v : option.values) text += " " + v;
  return text;
}

// The log file this run will open first: the log manager's choice, with the configured name
// (the configuration is read only later, at start-up) put where that choice lies.
std::string plannedLogFile() {
  LogManager &log_manager = LogManager::getInstance();
  std::string planned = log_manager.getLogFileName();
  if (std::getenv("KESTRIX_LOG") != nullptr) return planned;
  Config &config = Config::getInstance();
  std::string configured = match(config.getOverride() + "," + config.readConfig(), "logfile");
  if (configured.empty()) return planned;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::absolute("kestrix.log", error);
  if (configured[0] == '/' || (!error && here.lexically_normal() == planned)) return configured;
  // Away from the game's folder the log keeps its name in the state folder; the shared
  // temporary folder's file is named after the game alone.
  const std::filesystem::path place(planned);
  if (place.filename() != "kestrix.log") return planned;
  const std::string base = std::filesystem::path(configured).filename().string();
  return place.parent_path().string() + "/" + base;
}

}  // namespace

GameOptions::GameOptions(std::string init_name, std::string init_version)
    : name(std::move(init_name)), version(std::move(init_version)) {
  // Where the log goes, and what is tried when it cannot go there, depends on the game.
  LogManager::getInstance().setGameName(name);
}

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

void GameOptions::flush() {
  std::fflush(stdout);
  for (const Line &l : lines) std::fprintf(l.to_stderr ? stderr : stdout, "%s\n", l.text.c_str());
  lines.clear();
  std::fflush(stdout);
}

int GameOptions::engineOption(int argc, char **argv, int &i) {
  Replay &replay = Replay::getInstance();
  Config &config = Config::getInstance();
  const std::string option = argv[i];
  // A value must be there, and not be the next option.
  const bool has_value = i + 1 < argc && std::string(argv[i + 1]).compare(0, 2, "--") != 0;
  static const char *const needing[][2] = {{"--record", "FILE"},
                                           {"--replay", "FILE"},
                                           {"--spectate", "PORT"},
                                           {"--snapshot", "STEP:FILE"}};
  for (const auto &entry : needing)
    if (option == entry[0] && !has_value) return usageError(needs(option, {entry[1]}));
  if (option == "--record" || option == "--replay") {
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
    config.setOverride("headless:true," + config.getOverride());
  } else if (option == "--terminal") {
    // Asked for on the command line, the terminal wins over headless:true in the file.
    terminal = true;
    config.setOverride("display:terminal,headless:false," + config.getOverride());
  } else if (option == "--spectate") {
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
  } else if (option == "--snapshot") {
    const std::string value = argv[++i];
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

int GameOptions::gameOption(int argc, char **argv, int &i) {
  for (const Option &o : options) {
    if (o.name != argv[i]) continue;
    if (i + static_cast<int>(o.values.size()) >= argc) return usageError(needs(o.name, o.values));
    const std::vector<std::string> values(argv + i + 1, argv + i + 1 + o.values.size());
    i += static_cast<int>(o.values.size());
    if (!o.handler(values)) {
      flush();  // the handler's own message, if it gave one
      std::fprintf(stderr, "%s\n", usage().c_str());
      return 2;
    }
    given.push_back(ReplayOption{o.name, values});
    return 0;
  }
  return -1;
}

int GameOptions::recordedOptions() {
  Replay &replay = Replay::getInstance();
  if (replay.isRecording())
    for (const ReplayOption &o : given) replay.addOption(o);
  if (!replay.isPlaying()) return 0;
  const std::string &file = replay.getPath();
  const std::vector<ReplayOption> &recorded = replay.getOptions();
  // Each option the command line gives must be as recorded: the same values, as often.
  auto occurrences = [](const std::vector<ReplayOption> &list, const std::string &option_name) {
    std::vector<ReplayOption> found;
    for (const ReplayOption &o : list)
      if (o.name == option_name) found.push_back(o);
    return found;
  };
  for (const ReplayOption &o : given) {
    const std::vector<ReplayOption> in_file = occurrences(recorded, o.name);
    if (in_file.empty()) {
      std::fprintf(stderr, "%s: %s: recorded without %s; this run gives %s\n", name.c_str(),
                   file.c_str(), o.name.c_str(), shown(o).c_str());
      return 2;
    }
    if (in_file != occurrences(given, o.name)) {
      std::fprintf(stderr, "%s: %s: recorded with %s; this run gives %s\n", name.c_str(),
                   file.c_str(), shown(in_file.back()).c_str(), shown(o).c_str());
      return 2;
    }
  }
  // Those it leaves out are given as recorded.
  for (const ReplayOption &r : recorded) {
    if (!occurrences(given, r.name).empty()) continue;
    const Option *p_option = nullptr;
    for (const Option &o : options)
      if (o.name == r.name) p_option = &o;
    if (p_option == nullptr || p_option->values.size() != r.values.size()) {
      std::fprintf(stderr, "%s: %s: recorded with %s, which this game does not take\n",
                   name.c_str(), file.c_str(), shown(r).c_str());
      return 2;
    }
    if (!p_option->handler(r.values)) {
      flush();
      std::fprintf(stderr, "%s: %s: the recorded %s is refused\n", name.c_str(), file.c_str(),
                   shown(r).c_str());
      return 2;
    }
  }
  return 0;
}

int GameOptions::parse(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const std::string option = argv[i];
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
  if (headless && terminal) return usageError("give one of --headless and --terminal");
  const int recorded = recordedOptions();
  return recorded != 0 ? recorded : -1;
}

int GameOptions::startFailed() {
  GameManager &game_manager = GameManager::getInstance();
  LogManager::getInstance().writeLog("Error starting game manager!");
  const std::string log_file = LogManager::getInstance().getLogFileName();
  const bool logged = LogManager::getInstance().isLogFileOpen();
  game_manager.shutDown();
  flush();
  // A front end that said what went wrong itself (a terminal too small) gives its own
  // status; otherwise the reason is in the log: say where, and fail. Without a log file
  // the reasons went to the standard error stream, above.
  if (game_manager.getExitStatus() != 0) return game_manager.getExitStatus();
  if (logged)
    std::fprintf(stderr, "Error starting game manager! See the log: %s\n", log_file.c_str());
  else
    std::fprintf(stderr, "Error starting game manager! No log file could be opened (see above).\n");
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
    if (status == 0) status = finished;
  }
  return status;
}

int GameOptions::run(const Step &set_up) {
  GameManager &game_manager = GameManager::getInstance();
  Replay &replay = Replay::getInstance();
  // Before anything is opened: no file of the run may be written over another.
  if (replay.checkFiles(plannedLogFile()) != 0) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), replay.getError().c_str());
    return 2;
  }
  if (game_manager.startUp() != 0) return startFailed();
  int status = 0;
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
  return outside != 0 ? outside : status;
}

int GameOptions::main(int argc, char **argv, const Step &set_up) {
  const int parsed = parse(argc, argv);
  return parsed != -1 ? parsed : run(set_up);
}

}  // namespace kx
