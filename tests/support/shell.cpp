/*
 * Runs shell commands and collects their output. run() does the work, while runLine() and
 * findWindow() build on it.
 */
#include "support/shell.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace kxtest {

std::string run(const std::string &command, int *status) {
  std::string out;
  if (status) *status = -1;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  // pclose returns a wait status, not the exit code; a command ended by a signal gives -1.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string runLine(const std::string &command) {
  std::string out = run(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string quote(const std::string &s) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string findWindow(const std::string &title) {
  for (int i = 0; i < 100; ++i) {
    const std::string found =
        run("xdotool search --onlyvisible --name " + quote("^" + title + "$") + " 2>/dev/null");
    // The search may print several ids, one per line; the first is kept.
    if (!found.empty()) return found.substr(0, found.find('\n'));
    pause(100);
  }
  return "";
}

void leanSanitizerMemory() {
  const char *old = std::getenv("ASAN_OPTIONS");
  std::string options = old ? old : "";
  if (!options.empty()) options += ":";
  options += "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
  // The sanitizer reads this variable when a program starts, so it affects programs executed
  // afterwards, not the running one.
  setenv("ASAN_OPTIONS", options.c_str(), 1);
}

}  // namespace kxtest
