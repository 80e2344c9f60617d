#pragma once
// Shell commands for tests that drive real programs (tmux, xdotool, the built tools).

#include <string>

namespace kxtest {

/// Runs a shell command and returns its standard output; its exit status goes to `status`
/// (-1 when it did not exit normally).
std::string run(const std::string &command, int *status = nullptr);
/// run() without the final line ends: for commands that print one value.
std::string runLine(const std::string &command);
/// Waits the given number of milliseconds.
void pause(int ms);
/// The id of the first visible X window whose title is exactly `title`, waiting up to
/// ten seconds for it to appear (xdotool); empty when none does.
std::string findWindow(const std::string &title);
/// For a child process about to run a program whose peak memory is measured: with the
/// address sanitizer, freed memory skips its quarantine (otherwise up to 256 MB of the
/// peak would be the sanitizer's, not the program's). Does nothing elsewhere.
void leanSanitizerMemory();
/// The text quoted for the shell: 'it'\''s'.
std::string quote(const std::string &s);

}  // namespace kxtest
