#pragma once
/// \file
/// NetworkManager: accepted TCP connections and the sending of queued messages.

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "core/Manager.h"
#include "network/EventNetwork.h"
#include "network/FrameReader.h"

namespace kx {

/// Default address of a listening socket made by `setServer`.
const std::string DEFAULT_SERVER_ADDRESS = "127.0.0.1";

/// Keeps the connected sockets, accepts new connections on a listening socket when
/// set up as a server, connects to peers, sends byte blocks, receives what arrives and
/// closes connections. Interested objects hear of accepted, made and closed connections
/// and of received bytes through network events.
///
/// Two ways to carry messages, chosen per connection when it is made (`setFramed`):
/// - raw (the default): `send` and `queueMessage` put the bytes on the wire as they
///   are, and each frame's receiving step delivers what has arrived on a connection as
///   one "kx-network" event (label DATA), in whatever pieces the stream brings;
/// - framed: `queueMessage` puts a 4-byte length (most significant byte first) before
///   each message, and the receiving step delivers exactly one whole message per
///   event. A peer that announces a message longer than the "network_max_message"
///   setting is disconnected. `send` stays raw on every connection.
///
/// Buffers: `send` and `queueMessage` copy what they keep, so the caller's block may
/// be reused at once. The bytes of a DATA event belong to the manager and are valid
/// only during the event handler.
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
  /// Closes one connection, or every one with -1. Returns 0, or -1. A socket that
  /// `connect` returned and that is still on its way is given up without an event.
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

  /// The connected sockets, in the order they were accepted or made.
  std::vector<int> getSockets() const;

  /// Starts a TCP connection to host (an IPv4 address, or a name, which is looked up
  /// before this returns) and port without waiting for it. Returns the socket that
  /// stands for the connection, or -1 after an error line when no attempt could start
  /// (bad address or port, no socket).
  ///
  /// The receiving step finishes the attempt: once made, the connection joins the list
  /// (after the ones already there) and a "kx-network-connect" event (label CONNECT)
  /// goes to interested objects; when refused, unreachable or not made within
  /// timeout_ms (-1: the "network_connect_timeout" setting) the failure is written to
  /// the log once ("NetworkManager::connect(): Error! ...") and one "kx-network-close"
  /// event (label CLOSE) carries the returned socket. Either way exactly one event.
  int connect(const std::string &host, int port, int timeout_ms = -1);
  /// With -1, whether any connection started by `connect` is still on its way; else
  /// whether socket is one. Writes nothing.
  bool isConnecting(int socket) const;

  /// Whether connections made from now on (accepted or connected) carry framed
  /// messages. Connections already made keep their way.
  void setFramed(bool framed) { framed_default = framed; }
  bool isFramed() const { return framed_default; }

  /// The receiving step, run by the game loop each frame when there is a connection or
  /// a connection attempt: finishes connection attempts, then reads what has arrived on
  /// every connection (at most 1 MiB per connection per call) and delivers it as
  /// "kx-network" DATA events. A peer that closed or reset the connection gets it
  /// closed (its close event, once) after the bytes that came before. Returns the
  /// number of DATA events sent.
  int receive();

 private:
  NetworkManager();

  struct Message {
    std::vector<char> data;
    int due_step;
  };

  /// One connection: its socket, its queue of messages, the bytes that the system did
  /// not take yet (they go out before anything else on this connection) and, when
  /// framed, the reader of incoming messages.
  struct Connection {
    int socket = -1;
    unsigned long serial = 0;  ///< tells this connection from a later one on the same socket
    bool framed = false;
    FrameReader reader{0};
    std::deque<Message> outbox;
    std::vector<char> pending;      ///< unsent bytes, from pending_start on
    std::size_t pending_start = 0;  ///< bytes of pending already sent
    bool partial_logged = false;    ///< the partial-send warning was written
    std::size_t pendingSize() const { return pending.size() - pending_start; }
  };

  /// A connection attempt started by `connect`.
  struct Attempt {
    int socket;
    std::string host;
    int port;
    int timeout_ms;
    std::chrono::steady_clock::time_point deadline;
    int error;  ///< a failure already known when the attempt started, else 0
  };

  /// Adds a made connection to the list.
  void addConnection(int socket);
  /// Finishes the attempts that have been made, failed or timed out.
  void finishAttempts();
  /// Reads and delivers what has arrived on one connection. Returns DATA events sent.
  int receiveOn(int socket, unsigned long serial);
  /// Index of the connection with that socket and serial, or -1.
  int find(int socket, unsigned long serial) const;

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
  std::vector<Attempt> attempts;
  bool framed_default;
  unsigned long next_serial;
};

}  // namespace kx
