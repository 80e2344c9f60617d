// Connecting and receiving on real TCP over 127.0.0.1: framed messages arrive whole and in
// order whatever pieces the stream brings, a peer that announces too long a message or
// leaves is closed once, and a connection that cannot be made is reported once.
//
// Contents: a listening peer and a recording object; framed messages (whole, split,
// coalesced); bounds on a message's length and on what a claimed length allocates; a
// peer leaving, a handler closing mid-step; connections refused or timing out.

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/LogManager.h"
#include "network/EventNetwork.h"
#include "network/NetworkManager.h"
#include "support/engine_fixture.h"
#include "support/loopback.h"
#include "world/Object.h"

using kx::NetworkManager;
using kxtest::countContaining;

namespace {

struct Heard {
  std::string type;
  int label;
  int socket;
  std::string bytes;
  int step;  // the receiving step (pump round) it came in
};

int g_round = 0;

// Writes down every network event it hears; optionally closes a socket on its first DATA.
class Listener : public kx::Object {
 public:
  Listener() {
    setType("Listener");
    for (const std::string &name : {kx::NETWORK_EVENT, kx::NETWORK_ACCEPT_EVENT,
                                    kx::NETWORK_CONNECT_EVENT, kx::NETWORK_CLOSE_EVENT})
      registerInterest(name);
  }
  int eventHandler(const kx::Event *p_e) override {
    const auto *p_n = dynamic_cast<const kx::EventNetwork *>(p_e);
    if (p_n == nullptr) return 0;
    Heard h{p_e->getType(), p_n->getLabel(), p_n->getSocket(), "", g_round};
    if (p_n->getBytes() > 0) h.bytes.assign(p_n->getMessage(), std::size_t(p_n->getBytes()));
    heard.push_back(h);
    if (p_n->getLabel() == kx::DATA && p_n->getSocket() == close_on_data) {
      close_on_data = -1;
      NetworkManager::getInstance().close(p_n->getSocket());
    }
    return 1;
  }
  int count(const std::string &event_type, int socket) const {
    int n = 0;
    for (const Heard &h : heard) n += h.type == event_type && h.socket == socket;
    return n;
  }
  std::vector<std::string> data(int socket) const {
    std::vector<std::string> out;
    for (const Heard &h : heard)
      if (h.type == kx::NETWORK_EVENT && h.socket == socket) out.push_back(h.bytes);
    return out;
  }
  std::vector<Heard> heard;
  int close_on_data = -1;
};

// A message whose bytes depend on its number and place, so that a lost, doubled or
// reordered piece shows.
std::string pattern(int k, std::size_t size) {
  std::string m(size, '\0');
  for (std::size_t i = 0; i < size; i++)
    m[i] = static_cast<char>((k * 131 + i * 7 + i / 251) & 0xFF);
  return m;
}

// The 4-byte prefix of a message of n bytes, most significant byte first.
std::string header(std::uint32_t n) {
  std::string h(4, '\0');
  h[0] = static_cast<char>(n >> 24);
  h[1] = static_cast<char>((n >> 16) & 0xFF);
  h[2] = static_cast<char>((n >> 8) & 0xFF);
  h[3] = static_cast<char>(n & 0xFF);
  return h;
}

std::string frame(const std::string &message) {
  return header(static_cast<std::uint32_t>(message.size())) + message;
}

void writeAll(int s, const std::string &bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}

class ReceiveTest : public kxtest::EngineFixture {
 protected:
  void TearDown() override {
    // The log's last lines say what the manager saw.
    if (HasFailure()) {
      const std::vector<std::string> lines = messages();
      for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); i++)
        std::fprintf(stderr, "log: %s\n", lines[i].c_str());
    }
    kxtest::EngineFixture::TearDown();
  }
  void start(const std::string &config = "") {
    ASSERT_EQ(startEngine("headless:true,networking:true," + config), 0);
    listener = new Listener;  // the world owns it
  }
  // One frame's network work: accept, receive, send what is due. Repeats (bounded) until
  // done() holds; returns whether it did.
  bool pump(const std::function<bool()> &done, int rounds = 20000) {
    NetworkManager &nm = NetworkManager::getInstance();
    for (int i = 0; i < rounds; i++) {
      g_round++;
      if (nm.isServer()) nm.accept();
      nm.receive();
      nm.sendDue();
      if (done()) return true;
      usleep(200);
    }
    return false;
  }
  // A server-side socket for a plain client that has just connected.
  int acceptOne() {
    const std::size_t before = listener->heard.size();
    pump([&] { return listener->heard.size() > before; }, 2000);
    if (listener->heard.size() <= before) return -1;
    const Heard &h = listener->heard.back();
    return h.type == kx::NETWORK_ACCEPT_EVENT ? h.socket : -1;
  }
  Listener *listener = nullptr;
};

// The manager connects to itself: one framed connection made by connect, its other end
// accepted. 0, 1, 64 KiB and 16 MiB messages are queued at once, so the sender's socket
// buffer fills and the rest waits; every message arrives whole, once, in order.
TEST_F(ReceiveTest, FramedMessagesArriveWholeAndInOrderWhileTheSenderWaits) {
  start("network_max_pending:67108864,network_max_message:16777216,");
  NetworkManager &nm = NetworkManager::getInstance();
  nm.setFramed(true);
  ASSERT_EQ(nm.setServer(0), 0);
  const int client = nm.connect("127.0.0.1", nm.getServerPort());
  ASSERT_GE(client, 0);
  EXPECT_TRUE(nm.isConnecting(client));
  int server_side = -1;
  ASSERT_TRUE(pump([&] {
    for (const Heard &h : listener->heard)
      if (h.type == kx::NETWORK_ACCEPT_EVENT) server_side = h.socket;
    return server_side != -1 && listener->count(kx::NETWORK_CONNECT_EVENT, client) == 1;
  }));
  EXPECT_FALSE(nm.isConnecting(-1));
  EXPECT_TRUE(nm.isConnected(client));

  const std::vector<std::size_t> sizes = {0, 1, 64 * 1024, 16 * 1024 * 1024, 0, 1, 64 * 1024};
  std::vector<std::string> sent;
  for (std::size_t k = 0; k < sizes.size(); k++) {
    sent.push_back(pattern(static_cast<int>(k), sizes[k]));
    ASSERT_EQ(nm.queueMessage(sent.back().data(), static_cast<int>(sent.back().size()), client, 0),
              0);
  }
  nm.sendDue();
  EXPECT_GT(nm.getPendingBytes(client), 0) << "the socket buffer should have filled";
  ASSERT_TRUE(pump([&] { return listener->data(server_side).size() >= sent.size(); }));
  pump([] { return false; }, 20);  // nothing more comes
  const std::vector<std::string> got = listener->data(server_side);
  ASSERT_EQ(got.size(), sent.size());
  for (std::size_t k = 0; k < sent.size(); k++) {
    EXPECT_EQ(got[k].size(), sent[k].size()) << "message " << k;
    EXPECT_TRUE(got[k] == sent[k]) << "message " << k << " differs";
  }
  EXPECT_EQ(listener->data(client).size(), 0u);
  EXPECT_EQ(nm.getPendingBytes(client), 0);
}

// Frames split into pieces of any size, or many in one write, are delivered whole.
TEST_F(ReceiveTest, SplitAndCoalescedFramesAreDeliveredWhole) {
  start();
  NetworkManager &nm = NetworkManager::getInstance();
  nm.setFramed(true);
  ASSERT_EQ(nm.setServer(0), 0);
  nm.setMaxConnections(10);
  std::vector<std::string> messages;
  std::string wire;
  for (int k = 0; k < 40; k++) {
    messages.push_back(pattern(k, static_cast<std::size_t>((k * 97) % 700)));
    wire += frame(messages.back());
  }
  struct Case {
    const char *name;
    std::size_t piece;  // bytes per write
  };
  const Case cases[] = {{"one byte at a time", 1},
                        {"pieces of 3 bytes", 3},
                        {"pieces of 1000 bytes", 1000},
                        {"everything in one write", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    listener->heard.clear();  // socket numbers come back from case to case
    const int client = kxtest::connectLoopback(nm.getServerPort());
    ASSERT_NE(client, -1);
    const int server_side = acceptOne();
    ASSERT_GE(server_side, 0);
    const std::size_t piece = c.piece == 0 ? wire.size() : c.piece;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
      writeAll(client, wire.substr(at, piece));
      nm.receive();
    }
    ASSERT_TRUE(pump([&] { return listener->data(server_side).size() >= messages.size(); }));
    const std::vector<std::string> got = listener->data(server_side);
    EXPECT_EQ(got.size(), messages.size());
    EXPECT_TRUE(got == messages) << "messages differ";
    ::close(client);
    ASSERT_TRUE(pump([&] { return listener->count(kx::NETWORK_CLOSE_EVENT, server_side) > 0; }));
  }
}

// A prefix that claims more than the bound ends the connection with a log line, after the
// whole messages that came before it; the close event comes once.
TEST_F(ReceiveTest, AMessageOverTheBoundDisconnects) {
  start("network_max_message:1000,");
  NetworkManager &nm = NetworkManager::getInstance();
  nm.setFramed(true);
  ASSERT_EQ(nm.setServer(0), 0);
  struct Case {
    const char *name;
    std::string wire;
    int messages_before;
    const char *log;
  };
  const Case cases[] = {
      {"one byte over", header(1001), 0, "announced a message of 1001 bytes, more than 1000"},
      {"after two good ones", frame("ok") + frame(pattern(1, 1000)) + header(1001) + "xyz", 2,
       "announced a message of 1001 bytes, more than 1000"},
      {"the largest claim", header(0xFFFFFFFFu), 0, "announced a message of 4294967295 bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    listener->heard.clear();  // socket numbers come back from case to case
    const int client = kxtest::connectLoopback(nm.getServerPort());
    ASSERT_NE(client, -1);
    const int server_side = acceptOne();
    ASSERT_GE(server_side, 0);
    writeAll(client, c.wire);
    ASSERT_TRUE(pump([&] { return listener->count(kx::NETWORK_CLOSE_EVENT, server_side) > 0; }));
    pump([] { return false; }, 20);
    EXPECT_EQ(listener->count(kx::NETWORK_CLOSE_EVENT, server_side), 1);
    EXPECT_EQ(static_cast<int>(listener->data(server_side).size()), c.messages_before);
    EXPECT_EQ(nm.getSockets().size(), 0u);
    ::close(client);
  }
  EXPECT_EQ(countContaining(messages(), "announced a message of"), 3);
}

// Nothing is set aside for a claimed length that has not arrived: a peer that claims
// nearly 2 GB and sends 100 bytes costs next to nothing, and leaving mid-message is
// logged as such.
TEST_F(ReceiveTest, AClaimedLengthAllocatesOnlyWhatArrives) {
  start("network_max_message:2147483647,");
  NetworkManager &nm = NetworkManager::getInstance();
  nm.setFramed(true);
  ASSERT_EQ(nm.setServer(0), 0);
  const int client = kxtest::connectLoopback(nm.getServerPort());
  const int server_side = acceptOne();
  ASSERT_GE(server_side, 0);
  const std::size_t before = mallinfo2().uordblks;
  writeAll(client, header(2000000000u) + pattern(0, 100));
  pump([] { return false; }, 50);
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 4 * 1024 * 1024);
  EXPECT_TRUE(nm.isConnected(server_side));
  EXPECT_EQ(listener->data(server_side).size(), 0u);
  ::close(client);
  ASSERT_TRUE(pump([&] { return listener->count(kx::NETWORK_CLOSE_EVENT, server_side) > 0; }));
  EXPECT_EQ(countContaining(messages(), "closed in the middle of a message"), 1);
}

// A peer that closes or resets: the bytes that came first are delivered, then the close
// event, once, in the same receiving step; raw connections deliver bytes as they come.
TEST_F(ReceiveTest, APeerLeavingIsClosedOnceInTheStepItIsNoticed) {
  start();
  NetworkManager &nm = NetworkManager::getInstance();
  nm.setFramed(false);  // raw: bytes as they come
  ASSERT_EQ(nm.setServer(0), 0);
  nm.setMaxConnections(10);
  struct Case {
    const char *name;
    bool reset;
  };
  const Case cases[] = {{"orderly close", false}, {"reset", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    listener->heard.clear();  // socket numbers come back from case to case
    const int client = kxtest::connectLoopback(nm.getServerPort());
    const int server_side = acceptOne();
    ASSERT_GE(server_side, 0);
    writeAll(client, "hello, raw bytes");
    ASSERT_TRUE(pump([&] { return !listener->data(server_side).empty(); }));
    EXPECT_EQ(listener->data(server_side), std::vector<std::string>{"hello, raw bytes"});
    if (c.reset) {
      const linger hard{1, 0};
      setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(client);
    int noticed = -1;
    ASSERT_TRUE(pump([&] {
      if (listener->count(kx::NETWORK_CLOSE_EVENT, server_side) > 0 && noticed == -1)
        noticed = g_round;
      return noticed != -1;
    }));
    EXPECT_EQ(nm.getSockets().size(), 0u) << "gone when the step that noticed it returns";
    pump([] { return false; }, 30);
    EXPECT_EQ(listener->count(kx::NETWORK_CLOSE_EVENT, server_side), 1);
    // Leaving, even with a reset, is a close in the log, not an error.
    kx::LogManager::getInstance().setFlush(true);
    kx::LogManager::getInstance().writeLog("-- %s done", c.name);
    const std::vector<std::string> lines = messages();
    EXPECT_EQ(kxtest::countMessages(lines, "NetworkManager::receive(): Error! recv() returned:"),
              0);
    if (c.reset) {
      EXPECT_EQ(countContaining(lines, "closed by the peer."), 1) << logText();
    }
  }
}

// A handler that closes the connection on the first of many coalesced messages: no more
// messages from it, one close event.
TEST_F(ReceiveTest, AHandlerMayCloseTheConnectionMidStep) {
  start();
  NetworkManager &nm = NetworkManager::getInstance();
  nm.setFramed(true);
  ASSERT_EQ(nm.setServer(0), 0);
  const int client = kxtest::connectLoopback(nm.getServerPort());
  const int server_side = acceptOne();
  ASSERT_GE(server_side, 0);
  listener->close_on_data = server_side;
  writeAll(client, frame("one") + frame("two") + frame("three"));
  ASSERT_TRUE(pump([&] { return listener->count(kx::NETWORK_CLOSE_EVENT, server_side) > 0; }));
  pump([] { return false; }, 20);
  EXPECT_EQ(listener->data(server_side), std::vector<std::string>{"one"});
  EXPECT_EQ(listener->count(kx::NETWORK_CLOSE_EVENT, server_side), 1);
  ::close(client);
}

// Connecting where nobody listens fails once: one log line, one close event for the
// socket connect returned, never a connect event; a peer that never answers times out.
TEST_F(ReceiveTest, AConnectionThatCannotBeMadeIsReportedOnce) {
  start();
  NetworkManager &nm = NetworkManager::getInstance();
  // A port that is bound but not listening: connecting to it is refused.
  const int bound = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where;
  std::memset(&where, 0, sizeof(where));
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr *>(&where), sizeof where), 0);
  socklen_t size = sizeof where;
  ASSERT_EQ(::getsockname(bound, reinterpret_cast<sockaddr *>(&where), &size), 0);
  const int port = ntohs(where.sin_port);

  const int s = nm.connect("127.0.0.1", port, 2000);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(pump([&] { return listener->count(kx::NETWORK_CLOSE_EVENT, s) > 0; }));
  pump([] { return false; }, 50);
  EXPECT_EQ(listener->count(kx::NETWORK_CLOSE_EVENT, s), 1);
  EXPECT_EQ(listener->count(kx::NETWORK_CONNECT_EVENT, s), 0);
  EXPECT_FALSE(nm.isConnecting(-1));
  EXPECT_EQ(nm.getSockets().size(), 0u);
  EXPECT_EQ(countContaining(messages(),
                            "NetworkManager::connect(): Error! Cannot connect to 127.0.0.1 port " +
                                std::to_string(port) + ":"),
            1);
  ::close(bound);

  // Bad addresses fail at once, with no event.
  const std::size_t heard = listener->heard.size();
  EXPECT_EQ(nm.connect("no.such.host.invalid", 80), -1);
  EXPECT_EQ(nm.connect("127.0.0.1", 0), -1);
  EXPECT_EQ(nm.connect("127.0.0.1", 70000), -1);
  pump([] { return false; }, 5);
  EXPECT_EQ(listener->heard.size(), heard);
}

TEST_F(ReceiveTest, AConnectionNotMadeInTimeTimesOutOnce) {
  start();
  NetworkManager &nm = NetworkManager::getInstance();
  // A listener with a full backlog that never accepts: further connections hang.
  const int full = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where;
  std::memset(&where, 0, sizeof(where));
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(full, reinterpret_cast<sockaddr *>(&where), sizeof where), 0);
  ASSERT_EQ(::listen(full, 0), 0);
  socklen_t size = sizeof where;
  ASSERT_EQ(::getsockname(full, reinterpret_cast<sockaddr *>(&where), &size), 0);
  const int port = ntohs(where.sin_port);
  std::vector<int> fillers;
  for (int i = 0; i < 2; i++) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr *>(&where), sizeof where);
    fillers.push_back(f);
  }
  usleep(100000);

  const auto began = std::chrono::steady_clock::now();
  const int s = nm.connect("127.0.0.1", port, 300);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(pump([&] { return listener->count(kx::NETWORK_CLOSE_EVENT, s) > 0; }, 5000));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - began);
  EXPECT_GE(waited.count(), 300);
  pump([] { return false; }, 20);
  EXPECT_EQ(listener->count(kx::NETWORK_CLOSE_EVENT, s), 1);
  EXPECT_EQ(listener->count(kx::NETWORK_CONNECT_EVENT, s), 0);
  EXPECT_EQ(countContaining(messages(),
                            "NetworkManager::connect(): Error! No connection to "
                            "127.0.0.1 port " +
                                std::to_string(port) + " within 300 ms."),
            1);
  for (int f : fillers) ::close(f);
  ::close(full);
}

}  // namespace
