/*
 * Runs the engine in a temporary directory and reads back what it logged. startEngine() writes the
 * configuration and sets the environment before the game manager starts, runFrames() ends the loop
 * through a FrameLimit object, and stopEngine() acts once per start, so TearDown() can call it
 * whatever the test did. Log checks pass from logText() through logMessages() to the counting
 * functions.
 */
#include "support/engine_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kxtest {

namespace {

// Ends the game loop once the given number of frames has run.
class FrameLimit : public kx::Object {
 public:
  // With frames = 3 the loop is told to end at the step event whose count is 2.
  explicit FrameLimit(int frames) : last_step(frames - 1) {
    setType("FrameLimit");
    registerInterest(kx::STEP_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::STEP_EVENT) return 0;
    const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
    if (step >= last_step) {
      kx::GameManager::getInstance().setGameOver(true);
      // Marked instead of deleted on the spot, because this handler is still running on the
      // object.
      kx::WorldManager::getInstance().markForDelete(this);
    }
    return 1;
  }

 private:
  int last_step;
};

}  // namespace

TempDirectory::TempDirectory() {
  char buf[4096];
  if (getcwd(buf, sizeof(buf))) previous = buf;
  // A writable array, since mkdtemp replaces the X's in place.
  char name[] = "/tmp/kestrix-test-XXXXXX";
  const char *made = mkdtemp(name);
  dir = made ? made : "/tmp";
  if (chdir(dir.c_str()) != 0) std::perror("chdir");
}

TempDirectory::~TempDirectory() {
  if (!previous.empty() && chdir(previous.c_str()) != 0) std::perror("chdir");
  std::error_code ignored;
  // When no directory could be made, `dir` is "/tmp" itself; the prefix test keeps that from being
  // removed.
  if (dir.rfind("/tmp/kestrix-test-", 0) == 0) std::filesystem::remove_all(dir, ignored);
}

std::string paddedWithComments(const std::string &text, std::size_t size) {
  std::string padded = text;
  while (padded.size() < size) padded += std::string(99, '#') + "\n";
  // Cuts the last comment line to fit: 30 bytes of text padded to 250 grow to 130, 230 and 330,
  // then shrink to 250. A text longer than `size` is cut as well.
  padded.resize(size, '#');
  return padded;
}

std::string TempDirectory::write(const std::string &name, const std::string &contents) const {
  const std::string full = dir + "/" + name;
  std::ofstream out(full, std::ios::binary);
  out << contents;
  return full;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> logMessages(const std::string &log_text) {
  std::vector<std::string> result;
  std::istringstream in(log_text);
  std::string line;
  while (std::getline(in, line)) {
    // "HH:MM:SS " then the step count right-aligned in four columns and a blank.
    std::string::size_type i = 9;
    if (line.size() < 14 || line[2] != ':' || line[5] != ':') {
      result.push_back(line);
      continue;
    }
    while (i < line.size() && line[i] == ' ') i++;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-'))
      i++;
    // Drops just one blank, so a message's own indentation survives: "12:34:56   17   x" gives "
    // x".
    if (i < line.size() && line[i] == ' ') i++;
    result.push_back(line.substr(i));
  }
  return result;
}

int countMessages(const std::vector<std::string> &messages, const std::string &message) {
  int n = 0;
  for (const std::string &m : messages) n += m == message;
  return n;
}

int countContaining(const std::vector<std::string> &messages, const std::string &part) {
  int n = 0;
  for (const std::string &m : messages) n += m.find(part) != std::string::npos;
  return n;
}

void EngineFixture::TearDown() {
  stopEngine();
}

int EngineFixture::startEngine(const std::string &config) {
  temp.write("kx-config.txt", config);
  setenv("KESTRIX_LOG", logPath().c_str(), 1);
  unsetenv("KESTRIX_CONFIG");
  // Set before startUp() so that a start that fails is shut down too.
  started = true;
  return kx::GameManager::getInstance().startUp();
}

void EngineFixture::runFrames(int frames) {
  // No pointer is kept: the object registers itself for step events and has the world manager
  // delete it at the last frame.
  new FrameLimit(frames < 1 ? 1 : frames);
  kx::GameManager::getInstance().run();
}

void EngineFixture::stopEngine() {
  if (!started) return;
  started = false;
  kx::GameManager::getInstance().shutDown();
}

std::string EngineFixture::logText() const {
  // Messages may still sit in buffers; both flushes come before the file is read, or the latest
  // lines could be absent.
  kx::LogManager::getInstance().setFlush(true);
  std::fflush(nullptr);
  return readFile(logPath());
}

}  // namespace kxtest
