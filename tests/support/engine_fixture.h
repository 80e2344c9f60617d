#pragma once
// Starts the engine headless in a fresh temporary directory with its own
// kx-config.txt and log, runs frames, stops it and reads the log back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kxtest {

/// A fresh temporary directory that becomes the working directory for the test's life.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory &) = delete;
  void operator=(const TempDirectory &) = delete;
  const std::string &path() const { return dir; }
  /// Writes a file (relative to the directory) and returns its full path.
  std::string write(const std::string &name, const std::string &contents) const;

 private:
  std::string dir;
  std::string previous;
};

/// `text` followed by comment lines of 100 bytes ("###...") up to exactly `size` bytes,
/// for configuration files of a given size that set only what `text` sets.
std::string paddedWithComments(const std::string &text, std::size_t size);
/// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string &path);
/// The messages of a log text: every line without its time and step prefix.
std::vector<std::string> logMessages(const std::string &log_text);
/// How many messages equal `message`.
int countMessages(const std::vector<std::string> &messages, const std::string &message);
/// How many messages contain `part`.
int countContaining(const std::vector<std::string> &messages, const std::string &part);

/// A test with the engine run in its own directory:
/// `startEngine` (headless unless the configuration says otherwise), `runFrames`, `stopEngine`.
class EngineFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  /// Writes kx-config.txt with the text, points KESTRIX_LOG at "test.log" and starts
  /// the game manager. Returns its result.
  int startEngine(const std::string &config = "headless:true,");
  /// Runs the game loop for exactly `frames` frames (at least 1).
  void runFrames(int frames);
  /// Shuts the engine down (once; TearDown does it if the test did not).
  void stopEngine();
  /// The log file's text and its messages.
  std::string logText() const;
  std::vector<std::string> messages() const { return logMessages(logText()); }
  std::string logPath() const { return temp.path() + "/test.log"; }

  TempDirectory temp;
  bool started = false;
};

}  // namespace kxtest
