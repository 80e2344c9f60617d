// The network manager on real TCP connections over 127.0.0.1, in a started engine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "network/EventNetwork.h"
#include "network/NetworkManager.h"
#include "support/engine_fixture.h"
#include "support/loopback.h"
#include "world/Object.h"

namespace {

using kx::NetworkManager;

// Everything the client has received so far without waiting; "" when nothing.
// Sets closed when the server closed the connection.
std::string readAvailable(int s, bool *closed = nullptr) {
  std::string got;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(s, buf, sizeof(buf), MSG_DONTWAIT);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0 && closed) *closed = true;
    break;
  }
  return got;
}

// What a run saw: network events and, per client, the bytes read at each step.
struct Observed {
  std::vector<std::string> events;  // "accept <socket>" / "close <socket>"
  std::vector<int> accepted;
  std::map<int, std::map<int, std::string>> received;  // client index -> step -> bytes
  std::vector<bool> client_closed;
};

// Registered for the network accept and close events and the step event: records the
// events and reads every client socket at the start of each step.
class Watcher : public kx::Object {
 public:
  Watcher(Observed &observed, std::vector<int> ids) : seen(observed), clients(std::move(ids)) {
    setType("Watcher");
    this->seen.client_closed.assign(this->clients.size(), false);
    registerInterest(kx::STEP_EVENT);
    // Objects route the network event names to the network manager.
    EXPECT_EQ(registerInterest(kx::NETWORK_ACCEPT_EVENT), 0);
    EXPECT_EQ(registerInterest(kx::NETWORK_CLOSE_EVENT), 0);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::STEP_EVENT) {
      const int step = static_cast<const kx::EventStep *>(p_e)->getStepCount();
      for (std::size_t i = 0; i < clients.size(); i++) {
        bool closed = false;
        const std::string got = readAvailable(clients[i], &closed);
        if (!got.empty()) seen.received[static_cast<int>(i)][step] += got;
        if (closed) seen.client_closed[i] = true;
      }
      if (on_step) on_step(step);
      return 1;
    }
    const auto *p_n = dynamic_cast<const kx::EventNetwork *>(p_e);
    if (!p_n) return 0;
    if (p_e->getType() == kx::NETWORK_ACCEPT_EVENT) {
      EXPECT_EQ(p_n->getLabel(), kx::ACCEPT);
      seen.accepted.push_back(p_n->getSocket());
      seen.events.push_back("accept " + std::to_string(p_n->getSocket()));
      if (on_accept) on_accept(p_n->getSocket());
    } else if (p_e->getType() == kx::NETWORK_CLOSE_EVENT) {
      EXPECT_EQ(p_n->getLabel(), kx::CLOSE);
      seen.events.push_back("close " + std::to_string(p_n->getSocket()));
    }
    EXPECT_EQ(p_n->getBytes(), 0);
    return 1;
  }

  std::function<void(int)> on_accept;
  std::function<void(int)> on_step;

 private:
  Observed &seen;
  std::vector<int> clients;
};

class NetworkTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override {
    // The default disposition: a write to a vanished peer without MSG_NOSIGNAL would kill us.
    std::signal(SIGPIPE, SIG_DFL);
    ASSERT_EQ(startEngine("headless:true,networking:true,"), 0);
  }
  void TearDown() override {
    stopEngine();
    for (int c : clients) ::close(c);
  }
  // Makes the manager a server on a free port and connects n clients to it.
  void serveAndConnect(int n) {
    ASSERT_EQ(NetworkManager::getInstance().setServer(0), 0);
    const int port = NetworkManager::getInstance().getServerPort();
    ASSERT_GT(port, 0);
    for (int i = 0; i < n; i++) {
      const int c = kxtest::connectLoopback(port);
      ASSERT_NE(c, -1);
      clients.push_back(c);
    }
  }
  std::vector<int> clients;
};

TEST_F(NetworkTest, NotAServerRefusesToAcceptAndHasNoConnections) {
  NetworkManager &nm = NetworkManager::getInstance();
  EXPECT_FALSE(nm.isServer());
  EXPECT_EQ(nm.accept(), -2);
  EXPECT_FALSE(nm.isConnected(-1));
  EXPECT_EQ(nm.close(-1), 0);
  EXPECT_EQ(nm.close(42), -1);
  EXPECT_EQ(nm.send("x", 1, 42), -1);
  EXPECT_EQ(nm.queueMessage("x", 1, 42, 0), -1);
  EXPECT_EQ(nm.sendDue(), 0);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "NetworkManager::accept(): Error! Not setup as server."),
            1);
  // isConnected(-1) writes nothing; isConnected(42) inside send writes the warning, then
  // send writes its own error.
  EXPECT_EQ(kxtest::countMessages(
                lines, "NetworkManager::isConnected(): Warning! Socket 42 not connected."),
            1);
  EXPECT_EQ(kxtest::countMessages(
                lines, "NetworkManager::send(): Error! Socket 42 not connected. Unable to send."),
            1);
  EXPECT_EQ(kxtest::countContaining(lines, "NetworkManager::close(): Error!"), 1);
}

TEST_F(NetworkTest, AcceptsOnceAndSendsQueuedMessagesAtTheirDueSteps) {
  serveAndConnect(1);
  Observed seen;
  auto *w = new Watcher(seen, clients);
  // Queued out of due order on purpose: queue order is the wire order.
  w->on_accept = [](int s) {
    NetworkManager &nm = NetworkManager::getInstance();
    const std::string binary("\x00\x01\xff\r\n", 5);
    EXPECT_EQ(nm.queueMessage("hello", 5, s, 0), 0);
    EXPECT_EQ(nm.queueMessage(binary.data(), 5, s, 3), 0);
    EXPECT_EQ(nm.queueMessage("world", 5, s, 3), 0);
    EXPECT_EQ(nm.queueMessage("late", 4, s, 6), 0);
  };
  runFrames(10);
  ASSERT_EQ(seen.accepted.size(), 1u);
  EXPECT_EQ(seen.events.size(), 1u);
  // Accepted in frame 0's network step; bytes sent in frame s are read at frame s + 1.
  const std::map<int, std::string> expected = {
      {1, "hello"}, {4, std::string("\x00\x01\xff\r\nworld", 10)}, {7, "late"}};
  EXPECT_EQ(seen.received[0], expected);
  EXPECT_TRUE(NetworkManager::getInstance().isConnected(seen.accepted[0]));
  EXPECT_EQ(NetworkManager::getInstance().getQueueLength(seen.accepted[0]), 0);
  // A second accept with nothing pending returns -1.
  EXPECT_EQ(NetworkManager::getInstance().accept(), -1);
}

TEST_F(NetworkTest, AMessageDueLaterHoldsBackOnlyItsOwnConnection) {
  serveAndConnect(2);
  Observed seen;
  auto *w = new Watcher(seen, clients);
  w->on_accept = [&seen](int s) {
    NetworkManager &nm = NetworkManager::getInstance();
    if (seen.accepted.size() == 1) {
      EXPECT_EQ(nm.queueMessage("A-late", 6, s, 5), 0);
      EXPECT_EQ(nm.queueMessage("A-early", 7, s, 1), 0);
    } else {
      EXPECT_EQ(nm.queueMessage("B-early", 7, s, 1), 0);
    }
  };
  runFrames(8);
  ASSERT_EQ(seen.accepted.size(), 2u);
  // The two connections are accepted one per frame, in connection order.
  const std::map<int, std::string> first = {{6, "A-lateA-early"}};
  const std::map<int, std::string> second = {{2, "B-early"}};
  EXPECT_EQ(seen.received[0], first);
  EXPECT_EQ(seen.received[1], second);
}

TEST_F(NetworkTest, CloseAllSendsOneCloseEventPerConnectionInOrder) {
  serveAndConnect(3);
  Observed seen;
  new Watcher(seen, clients);
  runFrames(4);
  NetworkManager &nm = NetworkManager::getInstance();
  ASSERT_EQ(seen.accepted.size(), 3u);
  EXPECT_EQ(nm.getSockets(), seen.accepted);
  // A pending message is discarded with its connection.
  ASSERT_EQ(nm.queueMessage("never", 5, seen.accepted[1], 1000), 0);
  EXPECT_EQ(nm.close(-1), 0);
  EXPECT_FALSE(nm.isConnected(-1));
  std::vector<std::string> expected;
  for (int s : seen.accepted) expected.push_back("accept " + std::to_string(s));
  for (int s : seen.accepted) expected.push_back("close " + std::to_string(s));
  EXPECT_EQ(seen.events, expected);
  for (int c : clients) {
    char byte;
    EXPECT_EQ(::recv(c, &byte, 1, 0), 0) << "the client sees an orderly end of stream";
  }
  EXPECT_EQ(nm.close(seen.accepted[0]), -1) << "a closed socket is no longer known";
}

TEST_F(NetworkTest, AcceptStopsAtTheMaximumAndResumesWhenRaised) {
  serveAndConnect(4);
  Observed seen;
  new Watcher(seen, clients);
  runFrames(6);
  NetworkManager &nm = NetworkManager::getInstance();
  EXPECT_EQ(seen.accepted.size(), 3u) << "the default maximum is three connections";
  EXPECT_EQ(nm.accept(), -1);
  nm.setMaxConnections(4);
  const int fourth = nm.accept();
  EXPECT_GE(fourth, 0);
  EXPECT_EQ(seen.accepted.size(), 4u);
  EXPECT_TRUE(nm.isConnected(fourth));
}

TEST_F(NetworkTest, APeerThatVanishesIsClosedWithoutKillingTheProcess) {
  serveAndConnect(2);
  Observed seen;
  auto *w = new Watcher(seen, clients);
  // Each step queues a message for every connection due at once, like a game streaming state.
  w->on_step = [&seen](int) {
    NetworkManager &nm = NetworkManager::getInstance();
    for (int s : seen.accepted) nm.queueMessage("tick", 4, s, 0);
  };
  runFrames(3);
  ASSERT_EQ(seen.accepted.size(), 2u);
  // The first client leaves with an orderly close, the second with a reset (RST).
  linger hard{1, 0};
  ASSERT_EQ(setsockopt(clients[1], SOL_SOCKET, SO_LINGER, &hard, sizeof(hard)), 0);
  const int gone_a = seen.accepted[0];
  const int gone_b = seen.accepted[1];
  ::close(clients[0]);
  ::close(clients[1]);
  clients.clear();
  seen.accepted.clear();  // stop queueing for them from here on
  // Queue a backlog on both, then let the loop send into the dead connections.
  NetworkManager &nm = NetworkManager::getInstance();
  for (int k = 0; k < 20; k++) {
    nm.queueMessage("queued", 6, gone_a, 0);
    nm.queueMessage("queued", 6, gone_b, 0);
  }
  runFrames(5);
  EXPECT_FALSE(nm.isConnected(-1));
  const auto lines = messages();
  std::vector<std::string> closes;
  for (const std::string &e : seen.events)
    if (e.rfind("close ", 0) == 0) closes.push_back(e);
  const std::vector<std::string> expected = {"close " + std::to_string(gone_a),
                                             "close " + std::to_string(gone_b)};
  EXPECT_EQ(closes, expected) << "one close event per vanished connection";
  // Each departure is logged: noticed by the receiving step (an end of stream or a
  // reset) or, when that has not run yet, by a send that fails.
  EXPECT_GE(kxtest::countMessages(lines, "NetworkManager::send(): Error! Return is -1.") +
                kxtest::countContaining(lines, "closed by the peer.") +
                kxtest::countMessages(lines, "NetworkManager::receive(): Error! recv() returned:"),
            2);
}

TEST_F(NetworkTest, IsValidAcceptsExactlyTheNetworkEventNames) {
  const std::string network_names[] = {
      "kx-network",          "kx-network-accept", "kx-network-close", "kx-network-connect",
      "kx-network-create",   "kx-network-delete", "kx-network-sync",  "kx-network-game-over",
      "kx-keyboard-network", "kx-mouse-network",  "kx-custom-network"};
  NetworkManager &nm = NetworkManager::getInstance();
  for (const std::string &name : network_names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(nm.isValid(name));
  }
  const std::string other_names[] = {"kx-step", "kx-keyboard", "kx-path", "kx-network-", ""};
  for (const std::string &name : other_names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(nm.isValid(name));
  }
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(
                lines, "NetworkManager::isValid(): Error! NetworkManager does not handle kx-step."),
            1);
  EXPECT_EQ(kxtest::countContaining(lines, "NetworkManager::isValid(): Error!"), 5);
}

TEST_F(NetworkTest, EventLabelsOutsideTheKnownRangeAreUndefined) {
  struct Case {
    int label;
    int stored;
    bool logged;
  };
  const Case cases[] = {
      {-1, -1, false}, {0, 0, false}, {3, 3, false}, {7, -1, true}, {-2, -1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    kx::EventNetwork e(c.label);
    EXPECT_EQ(e.getType(), "kx-network");
    EXPECT_EQ(e.getLabel(), c.stored);
    EXPECT_EQ(e.getSocket(), -1);
    EXPECT_EQ(e.getBytes(), 0);
    EXPECT_EQ(e.getMessage(), nullptr);
    EXPECT_EQ(kxtest::countMessages(messages(), "EventNetwork::setLabel(): Undefined type (" +
                                                    std::to_string(c.label) + ")."),
              c.logged ? 1 : 0);
  }
  EXPECT_EQ(kx::EventNetworkAccept().getType(), "kx-network-accept");
  EXPECT_EQ(kx::EventNetworkAccept().getLabel(), kx::ACCEPT);
  EXPECT_EQ(kx::EventNetworkClose().getType(), "kx-network-close");
  EXPECT_EQ(kx::EventNetworkClose().getLabel(), kx::CLOSE);
}

TEST_F(NetworkTest, SetServerReportsAnAddressItCannotUse) {
  NetworkManager &nm = NetworkManager::getInstance();
  EXPECT_EQ(nm.setServer(0, "not-an-address"), -1);
  EXPECT_FALSE(nm.isServer());
  ASSERT_EQ(nm.setServer(0), 0);
  const int port = nm.getServerPort();
  // A second manager-wide listen on a port already taken by another socket fails cleanly.
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where;
  std::memset(&where, 0, sizeof(where));
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr *>(&where), sizeof(where)), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  socklen_t size = sizeof(where);
  getsockname(other, reinterpret_cast<sockaddr *>(&where), &size);
  EXPECT_EQ(nm.setServer(ntohs(where.sin_port)), -1);
  EXPECT_EQ(nm.getServerPort(), port) << "a failed setServer keeps the old listening socket";
  ::close(other);
  EXPECT_EQ(kxtest::countContaining(messages(), "NetworkManager::setServer(): Error!"), 2);
}

TEST_F(NetworkTest, ShutDownClosesEveryConnectionAndTheListeningSocket) {
  serveAndConnect(2);
  Observed seen;
  new Watcher(seen, clients);
  runFrames(3);
  ASSERT_EQ(seen.accepted.size(), 2u);
  const int port = NetworkManager::getInstance().getServerPort();
  stopEngine();
  EXPECT_FALSE(NetworkManager::getInstance().isServer());
  EXPECT_FALSE(NetworkManager::getInstance().isConnected(-1));
  for (int c : clients) {
    char byte;
    EXPECT_EQ(::recv(c, &byte, 1, 0), 0);
  }
  EXPECT_EQ(kxtest::connectLoopback(port), -1) << "nothing listens any more";
}

}  // namespace
