#pragma once
/// \file
/// NetworkManager: accepted TCP connections and the sending of queued messages.

#include <deque>
#include <string>
#include <vector>

#include "core/Manager.h"
#include "network/EventNetwork.h"

namespace kx {

/// Default address of a listening socket made by `setServer`.
const std::string DEFAULT_SERVER_ADDRESS = "127.0.0.1";

/// Keeps the connected sockets, accepts new connections on a listening socket when
/// set up as a server, sends byte blocks (raw, no framing) and closes connections.
/// Interested objects hear of accepted and closed connections through network events.
class NetworkManager : public Manager {
 public:
  static NetworkManager &getInstance();
  NetworkManager(const NetworkManager &) = delete;
  void operator=(const NetworkManager &) = delete;
  ~NetworkManager() override;

  /// True for the network event names; otherwise logs an error and returns false.
  bool isValid(std::string event_type) const override;
  /// Starts the socket library. Returns 0, -1 when already started, 1 on failure.
  int startUp() override;
  /// Closes every connection and the listening socket, then stops the socket library.
  void shutDown() override;

  /// Makes this manager a server: a non-blocking listening socket on the IPv4 address
  /// and port (0: the system chooses, see getServerPort). Replaces an earlier listening
  /// socket. Returns 0, or -1 after an error line.
  int setServer(int port, const std::string &address = DEFAULT_SERVER_ADDRESS);
  /// The port of the listening socket, or -1 when not a server.
  int getServerPort() const;

  /// True when the manager has a listening socket.
  bool isServer() const { return sock != -1; }
  void setMaxConnections(int new_max_connections) { max_connections = new_max_connections; }
  int getMaxConnections() const { return max_connections; }

  /// Accepts a waiting connection. Returns its socket; -1 when nothing is waiting or the
  /// maximum is reached; -2 on an error or when not a server.
  int accept();
  /// Closes one connection, or every one with -1. Returns 0, or -1.
  int close(int socket);
  /// With -1, whether there is any connection; else whether socket is connected.
  bool isConnected(int socket) const;
  /// Sends length bytes on socket, after the bytes still waiting from earlier sends. What
  /// the system does not take at once waits for the connection and goes out first on the
  /// next send or `sendDue`, so the peer receives every block whole and in order. Returns
  /// 0 when the block went out or waits, -1 when it was refused: not connected, a send
  /// error (the connection is closed) or more than the configured maximum of waiting
  /// bytes (the connection is closed).
  int send(const void *data, int length, int socket);
  /// Bytes of earlier sends that still wait to go out on socket (0 when not connected).
  int getPendingBytes(int socket) const;

  /// Queues a copy of length bytes for socket, to be sent by `sendDue` from the game
  /// step `due_step` on, after the messages already queued for that socket.
  /// Returns 0, or -1 after an error line.
  int queueMessage(const void *data, int length, int socket, int due_step);
  /// Number of messages waiting for socket (0 when it is not connected).
  int getQueueLength(int socket) const;
  /// Sends, per connection in order, the queued messages whose step has come.
  /// Returns the sum of the send results (0 when all went out).
  int sendDue();

  /// The connected sockets, in the order they were accepted.
  std::vector<int> getSockets() const;

 private:
  NetworkManager();

  struct Message {
    std::vector<char> data;
    int due_step;
  };

  /// One accepted connection: its socket, its queue of messages, and the bytes that the
  /// system did not take yet (they go out before anything else on this connection).
  struct Connection {
    int socket = -1;
    std::deque<Message> outbox;
    std::vector<char> pending;      ///< unsent bytes, from pending_start on
    std::size_t pending_start = 0;  ///< bytes of pending already sent
    bool partial_logged = false;    ///< the partial-send warning was written
    std::size_t pendingSize() const { return pending.size() - pending_start; }
  };

  /// Writes the "\t<code> - <text>" line for a failed socket call.
  void writeErrorLine(int code) const;
  int indexOf(int socket) const;
  /// Sends what waits on the connection at index. Returns 0 when nothing waits any more
  /// or the system takes no more for now, -1 after an error (the connection is closed).
  int flushPending(int index);
  /// Closes the connection at index after a failed send (logged by the caller).
  void dropConnection(int socket);

  int sock;
  int max_connections;
  std::vector<Connection> connections;
  bool accept_failing;  ///< an accept error was logged and no accept worked since
};

}  // namespace kx
