// The network manager against slow, stalled and starved peers, on real TCP over
// 127.0.0.1: partial sends keep the byte stream whole or end the connection, and an
// accept() that keeps failing is logged once per episode.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "network/NetworkManager.h"
#include "support/engine_fixture.h"
#include "support/loopback.h"

using kx::NetworkManager;
using kxtest::countContaining;
using kxtest::countMessages;

namespace {

// Reads up to `limit` bytes without waiting; sets closed at the end of the stream.
std::string readSome(int s, std::size_t limit, bool *closed) {
  std::string got;
  char buf[8192];
  while (got.size() < limit) {
    const ssize_t n = ::recv(s, buf, std::min(sizeof buf, limit - got.size()), MSG_DONTWAIT);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) *closed = true;
    break;
  }
  return got;
}

// Message k: its number, then bytes that depend on k and their place, so that a lost,
// doubled or reordered piece shows.
std::string message(int k, std::size_t size) {
  std::string m(size, '\0');
  for (std::size_t i = 0; i < size; i++) m[i] = static_cast<char>('a' + (k * 7 + i) % 26);
  std::memcpy(&m[0], &k, sizeof k);
  return m;
}

class NetworkHardeningTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { std::signal(SIGPIPE, SIG_DFL); }
  void TearDown() override {
    if (client != -1) ::close(client);
    kxtest::EngineFixture::TearDown();
  }
  // Starts the engine, listens, connects a client and accepts it.
  void connect(const std::string &config) {
    ASSERT_EQ(startEngine("headless:true,networking:true," + config), 0);
    NetworkManager &nm = NetworkManager::getInstance();
    ASSERT_EQ(nm.setServer(0), 0);
    client = kxtest::connectLoopback(nm.getServerPort(), 4096);
    ASSERT_NE(client, -1);
    for (int i = 0; i < 200 && server_side < 0; i++) {
      server_side = nm.accept();
      if (server_side < 0) usleep(5000);
    }
    ASSERT_GE(server_side, 0);
  }
  int client = -1;
  int server_side = -1;
};

// A peer that reads slowly (or not at all) against the limit of waiting bytes: every
// byte sent reaches it exactly, in order, up to the point where the connection closes.
struct PeerCase {
  const char *name;
  int max_pending;        // network_max_pending
  std::size_t read_each;  // bytes the client reads per round; 0: never reads
  int messages;
  std::size_t message_size;
  bool closes;  // the waiting bytes pass the limit
};

TEST_F(NetworkHardeningTest, PartialSendsKeepTheStreamWholeOrClose) {
  const PeerCase cases[] = {
      {"slow reader, room enough", 64 * 1024 * 1024, 16 * 1024, 400, 20000, false},
      {"stalled reader passes the limit", 256 * 1024, 0, 400, 20000, true},
      {"reader slower than the sender", 300 * 1024, 2048, 400, 20000, true},
  };
  for (const PeerCase &c : cases) {
    SCOPED_TRACE(c.name);
    connect("network_max_pending:" + std::to_string(c.max_pending) + ",");
    NetworkManager &nm = NetworkManager::getInstance();
    std::string expected, received;
    bool closed = false;
    int refused = 0;
    for (int k = 0; k < c.messages; k++) {
      const std::string m = message(k, c.message_size);
      if (nm.isConnected(-1)) {
        if (nm.send(m.data(), static_cast<int>(m.size()), server_side) == 0)
          expected += m;
        else
          refused++;
      }
      if (c.read_each > 0) received += readSome(client, c.read_each, &closed);
    }
    // Drain: the manager sends what waits, the client reads everything (bounded).
    for (int round = 0; round < 20000 && !closed; round++) {
      if (nm.isConnected(-1)) nm.sendDue();
      const std::string got = readSome(client, 1 << 20, &closed);
      received += got;
      if (got.empty() && !nm.isConnected(-1)) usleep(1000);
      if (got.empty() && nm.isConnected(-1) && nm.getPendingBytes(server_side) == 0 &&
          received.size() == expected.size())
        break;
    }
    if (c.closes) {
      // Cut off: what arrived is exactly the start of what was sent, then the end.
      EXPECT_TRUE(closed) << "the peer never saw the connection end";
      EXPECT_LE(received.size(), expected.size());
      EXPECT_TRUE(expected.compare(0, received.size(), received) == 0)
          << "the stream differs from what was sent";
    } else {
      EXPECT_EQ(received.size(), expected.size());
      EXPECT_TRUE(received == expected) << "the stream differs from what was sent";
    }
    EXPECT_EQ(!nm.isConnected(-1), c.closes);
    EXPECT_EQ(refused > 0, c.closes);
    stopEngine();
    const auto m = messages();
    // Each kind of failure is written once for the connection, not once per send.
    EXPECT_LE(countContaining(m, "NetworkManager::send(): Warning! "), 1);
    EXPECT_EQ(countContaining(m, "bytes waiting; closing it."), c.closes ? 1 : 0);
    ::close(client);
    client = -1;
    server_side = -1;
  }
}

// Out of file descriptors: accept() fails in every frame, but its error is written
// once per episode, and the waiting connection is accepted once descriptors are free.
TEST_F(NetworkHardeningTest, AcceptErrorsAreLoggedOncePerEpisode) {
  ASSERT_EQ(startEngine("headless:true,networking:true,"), 0);
  NetworkManager &nm = NetworkManager::getInstance();
  ASSERT_EQ(nm.setServer(0), 0);
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  rlimit low = old_limit;
  low.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> clients;
  for (int episode = 0; episode < 2; episode++) {
    SCOPED_TRACE(episode);
    clients.push_back(kxtest::connectLoopback(nm.getServerPort(), 4096));
    ASSERT_NE(clients.back(), -1);
    std::vector<int> fillers;
    for (;;) {
      const int fd = ::dup(0);
      if (fd == -1) break;
      fillers.push_back(fd);
    }
    ASSERT_EQ(errno, EMFILE);
    for (int frame = 0; frame < 50; frame++) EXPECT_EQ(nm.accept(), -2);
    for (int fd : fillers) ::close(fd);
    int accepted = -1;
    for (int i = 0; i < 200 && accepted < 0; i++) {
      accepted = nm.accept();
      if (accepted < 0) usleep(5000);
    }
    EXPECT_GE(accepted, 0) << "the waiting connection was not accepted afterwards";
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old_limit), 0);
  stopEngine();
  for (int s : clients) ::close(s);
  const auto m = messages();
  EXPECT_EQ(countMessages(m, "NetworkManager::accept(): Error! accept() returned:"), 2);
  EXPECT_EQ(countMessages(m, "\t24 - Too many open files"), 2);
}

}  // namespace
