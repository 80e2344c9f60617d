// Watching over TCP: the display started headless with a spectators' port, real sockets
// on 127.0.0.1 as viewers. Frames are presented by hand so that the player's screen text
// of a step is known when its bytes reach the viewers.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/Color.h"
#include "graphics/DisplayManager.h"
#include "support/ansi_grid.h"
#include "support/engine_fixture.h"
#include "support/loopback.h"

namespace {

using kxtest::freePort;
using kxtest::readFor;

int openFds() {
  int count = 0;
  DIR *dir = opendir("/proc/self/fd");
  while (dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.') count++;
  closedir(dir);
  return count;
}

class Spectate : public kxtest::EngineFixture {
 protected:
  void start(const std::string &extra = "") {
    port = freePort();
    ASSERT_EQ(startEngine("headless:true,spectate_port:" + std::to_string(port) + "," + extra), 0);
  }
  // Draws step `n`'s picture: text that moves and changes colour from step to step.
  static void draw(int n) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    dm.drawText(kx::Vector(static_cast<float>(n % 60), 3), "step " + std::to_string(n),
                kx::JUSTIFY_LEFT, static_cast<kx::Color>(1 + n % 7));
    dm.drawText(kx::Vector(10, 10), "Points: " + std::to_string(n * 10), kx::JUSTIFY_LEFT,
                kx::WHITE);
    dm.drawCharacter(kx::Vector(static_cast<float>(n % 80), 20), '#', 10, 200, 30, 0);
  }
  // Fills the whole screen with characters that all change at every step.
  static void drawNoise(int n) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        dm.drawCharacter(kx::Vector(static_cast<float>(x), static_cast<float>(y)),
                         static_cast<char>('!' + (x * 7 + y * 13 + n) % 90),
                         static_cast<unsigned char>(n * 3 + x), static_cast<unsigned char>(y * 9),
                         static_cast<unsigned char>(n), 0);
  }
  // Presents frames (each drawn by `paint`) until the viewer's first bytes come: one who
  // sends nothing is taken for a raw viewer (not a browser) a moment after joining.
  // Returns those bytes.
  static std::string presentUntilWatching(int fd, const std::function<void()> &paint) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (got.empty() && std::chrono::steady_clock::now() < end) {
      paint();
      kx::DisplayManager::getInstance().presentFrame();
      got = readFor(fd, 20);
    }
    return got;
  }
  int port = 0;
};

TEST_F(Spectate, ViewerSeesThePlayersScreenAtEveryStep) {
  start();
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  dm.presentFrame();  // the listening socket is there; a viewer may join
  const int viewer = kxtest::connectLoopback(port);
  ASSERT_GE(viewer, 0);
  kxtest::AnsiGrid grid(80, 24);
  grid.feed(presentUntilWatching(viewer, [] {}));
  for (int step = 0; step < 40; step++) {
    draw(step);
    const std::string expected = dm.getScreenText();
    dm.presentFrame();
    // A viewer's input is read and dropped, whatever it is.
    if (step % 5 == 0) {
      ASSERT_EQ(send(viewer, "q\x1b[A\r\n", 6, MSG_NOSIGNAL), 6);
    }
    // The step's bytes arrive; the grid then shows exactly the player's screen.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (grid.toText() != expected && std::chrono::steady_clock::now() < end)
      grid.feed(readFor(viewer, 20));
    ASSERT_EQ(grid.toText(), expected) << "at step " << step;
  }
  // A second viewer joining late gets the whole frame at once.
  const int late = kxtest::connectLoopback(port);
  draw(99);
  const std::string expected = dm.getScreenText();
  dm.presentFrame();
  kxtest::AnsiGrid late_grid(80, 24);
  late_grid.feed(presentUntilWatching(late, [] { draw(99); }));
  late_grid.feed(readFor(late, 300));
  EXPECT_EQ(late_grid.toText(), expected);
  close(late);
  close(viewer);
}

TEST_F(Spectate, UnchangedScreenSendsNothing) {
  start();
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  dm.presentFrame();
  const int viewer = kxtest::connectLoopback(port);
  EXPECT_FALSE(presentUntilWatching(viewer, [] { draw(1); }).empty());
  draw(1);
  dm.presentFrame();
  readFor(viewer, 200);
  for (int i = 0; i < 5; i++) {
    draw(1);
    dm.presentFrame();
  }
  EXPECT_EQ(readFor(viewer, 200), "");
  close(viewer);
}

TEST_F(Spectate, ViewerThatNeverReadsIsDroppedAtTheBoundWithoutSlowingTheLoop) {
  start("spectate_max_pending:200000,");
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  dm.presentFrame();
  const int sleeper = kxtest::connectLoopback(port, 4096);  // joins and never reads
  const int reader = kxtest::connectLoopback(port);
  long long slowest_us = 0;
  bool dropped = false;
  for (int step = 0; step < 400 && !dropped; step++) {
    drawNoise(step);
    const auto before = std::chrono::steady_clock::now();
    dm.presentFrame();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - before)
                          .count();
    if (took > slowest_us) slowest_us = took;
    readFor(reader, 1);
    dropped = kxtest::countContaining(messages(), "dropped: not reading") > 0;
  }
  EXPECT_TRUE(dropped);
  // Sends never wait: a present takes a tiny part of a 33 ms frame even then.
  EXPECT_LT(slowest_us, 20000);
  // The reader is still watched; the sleeper finds its connection closed.
  drawNoise(1000);
  dm.presentFrame();
  EXPECT_FALSE(readFor(reader, 200).empty());
  bool closed = false;
  readFor(sleeper, 3000, &closed);
  EXPECT_TRUE(closed);
  close(sleeper);
  close(reader);
}

TEST_F(Spectate, SeventeenthViewerIsRefusedWithALine) {
  start();
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  dm.presentFrame();
  std::vector<int> viewers;
  for (int i = 0; i < 16; i++) viewers.push_back(kxtest::connectLoopback(port));
  for (int fd : viewers) presentUntilWatching(fd, [] { draw(1); });
  const int extra = kxtest::connectLoopback(port);
  ASSERT_GE(extra, 0);
  draw(2);
  dm.presentFrame();
  bool closed = false;
  const std::string line = readFor(extra, 2000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(line, "Kestrix: too many viewers, try again later.\r\n");
  for (int fd : viewers) EXPECT_FALSE(readFor(fd, 50).empty());
  for (int fd : viewers) close(fd);
}

TEST_F(Spectate, ConnectAndDisconnectCyclesLeaveNoDescriptorBehind) {
  start();
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  dm.presentFrame();
  const int before = openFds();
  for (int i = 0; i < 200; i++) {
    const int fd = kxtest::connectLoopback(port);
    ASSERT_GE(fd, 0);
    draw(i);
    dm.presentFrame();
    if (i % 2) {
      shutdown(fd, SHUT_WR);  // half-close
    } else {
      linger hard{1, 0};  // reset
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    close(fd);
    dm.presentFrame();
  }
  for (int i = 0; i < 3; i++) dm.presentFrame();
  EXPECT_EQ(openFds(), before);
}

TEST_F(Spectate, PortInUseFailsTheStartWithAMessage) {
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(taken, reinterpret_cast<sockaddr *>(&a), sizeof a);
  listen(taken, 1);
  socklen_t length = sizeof a;
  getsockname(taken, reinterpret_cast<sockaddr *>(&a), &length);
  EXPECT_NE(startEngine("headless:true,spectate_port:" + std::to_string(ntohs(a.sin_port)) + ","),
            0);
  EXPECT_EQ(kxtest::countContaining(messages(), "Cannot listen for viewers on 127.0.0.1:"), 1);
  close(taken);
}

}  // namespace
