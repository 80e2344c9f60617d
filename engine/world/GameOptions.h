#pragma once
/// \file
/// GameOptions: the command line every Kestrix game shares, and the whole life of the
/// program around the game's own set-up: start-up, splash, loop, shut-down, exit status.

#include <functional>
#include <string>
#include <vector>

#include "input/Replay.h"

namespace kx {

/// The options every game understands, the game's own options, and `run`, which starts
/// the engine, sets the game up, plays it and returns the status to exit with.
///
/// A game's whole `main`:
///
///     int main(int argc, char **argv) {
///       kx::GameOptions options("mygame", "1.0");
///       return options.main(argc, argv, [] { new Ship; return 0; });
///     }
///
/// Options: `--record FILE`, `--replay FILE`, `--headless`, `--fast`,
/// `--snapshot STEP:FILE` (repeatable), `--terminal`, `--spectate PORT`, `--help`,
/// `--version`, plus those the game adds with `addOption`.
///
/// Exit statuses: 0 after a normal end (and after `--help` or `--version`); 1 when the
/// engine did not start (the log's path is printed, or why no log file could be opened),
/// the set-up failed or a replay did not end as recorded; 2 for a bad command line or a replay file
/// that does not fit; the front ends' own statuses (2 terminal too small, 3 window lost, 4 display
/// lost) and 128 + the signal's number after SIGINT, SIGTERM or SIGHUP.
class GameOptions {
 public:
  /// What the game does once the engine runs; returns 0, or the status to exit with
  /// (the game's message said why, through `say`).
  using Step = std::function<int()>;
  /// Handles one of the game's own options; gets its values, returns false when they
  /// are wrong (after a message through `say`, or none for the usage alone).
  using Handler = std::function<bool(const std::vector<std::string> &values)>;

  /// `name` starts every message and the usage line; `version` is what --version prints.
  GameOptions(std::string name, std::string version);

  /// Adds an option of the game's own: its name ("--listen"), the names of the values
  /// it takes ({"PORT"}; none for a flag), a line for --help, and its handler. Given
  /// with `--record`, it is written into the recording; with `--replay`, the recorded
  /// ones are handled again (after the whole command line), and one given that differs
  /// from the recording is refused (status 2).
  void addOption(const std::string &option, const std::vector<std::string> &values,
                 const std::string &help, Handler handler);
  /// Plays the engine's start-up splash before the set-up (off by default).
  void setSplash(bool new_splash = true) { splash = new_splash; }
  /// Called after the last game loop, before the engine stops: the world is still there
  /// to report on (with `say`). Returns 0, or the status to exit with.
  void setFinish(Step new_finish) { finish = std::move(new_finish); }

  /// Reads the command line. Returns -1 when the game is to run, else the status to exit
  /// with: 0 after --help or --version (printed on the standard output), 2 after a bad
  /// option (a message and the usage on the standard error stream), an option without
  /// its values ("--record needs a FILE"), or game options that differ from a replay's.
  int parse(int argc, char **argv);
  /// Starts the engine, runs the splash, `set_up`, the game loop and `setFinish`'s step,
  /// stops the engine, then prints what was said. Returns the status to exit with; 2
  /// before anything starts when two of the run's files (replay or recording, snapshots,
  /// log) are one file.
  int run(const Step &set_up);
  /// `parse`, then `run` when the game is to run.
  int main(int argc, char **argv, const Step &set_up);

  /// Queues a line (a newline is added) for the standard output, or the standard error
  /// stream, written once the engine has stopped: after a game in the terminal, the
  /// terminal is the player's again by then.
  void say(const std::string &line, bool to_stderr = false);
  /// Writes "NAME: message" and the usage to the standard error stream now; returns 2.
  int usageError(const std::string &message) const;
  /// The usage line: "usage: NAME [...]".
  std::string usage() const;
  /// The usage and one line per option, as --help prints it.
  std::string help() const;

 private:
  struct Option {
    std::string name;
    std::vector<std::string> values;
    std::string help;
    Handler handler;
  };
  struct Line {
    std::string text;
    bool to_stderr;
  };
  /// Reads one engine option at argv[i] (advancing i over its values); -1 when it is
  /// not one, 0 when read, 2 after a message.
  int engineOption(int argc, char **argv, int &i);
  int gameOption(int argc, char **argv, int &i);
  /// Recording: hands the game's options given to the replay. Playing: checks those given
  /// against the recorded ones and gives the rest as recorded. 0, or 2 after a message.
  int recordedOptions();
  int startFailed();
  int play(const Step &set_up);
  void flush();

  std::string name;
  std::string version;
  std::vector<Option> options;
  std::vector<Line> lines;
  std::vector<ReplayOption> given;  ///< the game's options on the command line, in order
  Step finish;
  bool splash = false;
  bool headless = false;
  bool terminal = false;
};

}  // namespace kx
