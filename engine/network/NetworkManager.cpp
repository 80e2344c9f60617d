// Contents
//   [SECTION] Life: start-up, shut-down, server socket
//   [SECTION] Connections: accept, close, the list of sockets
//   [SECTION] Sending: immediate, pending bytes, queued messages due at a step
//   [SECTION] Connecting out: attempts in progress, finished each frame
//   [SECTION] Receiving: reading each connection within a per-frame budget

#include "network/NetworkManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "network/internal/Socket.h"

namespace kx {

namespace {
const int LISTEN_BACKLOG = 8;
// The most bytes one receiving step reads from one connection, so that a fast peer
// cannot hold the frame.
const std::size_t MAX_READ_PER_STEP = std::size_t{1024} * 1024;
// The size asked for in one read; sixteen full chunks use up MAX_READ_PER_STEP.
const std::size_t READ_CHUNK = std::size_t{64} * 1024;

// The longest framed message, used both for sending and for new readers. A negative setting counts
// as 0, because the cast alone would turn -1 into 4294967295; with 0 only empty messages pass.
std::uint32_t maxMessage() {
  return static_cast<std::uint32_t>(std::max(0, Config::getInstance().getNetworkMaxMessage()));
}
}  // namespace

NetworkManager::NetworkManager()
    : sock(-1), max_connections(3), accept_failing(false), framed_default(false), next_serial(1) {
  setType("NetworkManager");
}

NetworkManager::~NetworkManager() {
  // Quietly release what is still open at process exit: the log may be gone by now.
  for (const Connection &c : connections) net::closeSocket(c.socket);
  for (const Attempt &a : attempts) net::closeSocket(a.socket);
  if (sock != -1) net::closeSocket(sock);
}

NetworkManager &NetworkManager::getInstance() {
  static NetworkManager network_manager;
  return network_manager;
}

bool NetworkManager::isValid(std::string event_type) const {
  if (isNetworkEventType(event_type)) return true;
  LogManager::getInstance().writeLog(
      "NetworkManager::isValid(): Error! NetworkManager does not handle %s.", event_type.c_str());
  return false;
}

// Takes the code as a parameter because callers fetch net::lastError() before they write their own
// log line: writing the log may itself change the system's last error.
void NetworkManager::writeErrorLine(int code) const {
  const std::string text = net::errorText(code);
  if (!text.empty()) LogManager::getInstance().writeLog("\t%d - %s", code, text.c_str());
}

int NetworkManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  if (net::startUp() != 0) {
    LogManager::getInstance().writeLog("NetworkManager::startUp(): Error! WSAStartup() code : %d",
                                       net::lastError());
    return 1;
  }
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "NetworkManager::startUp(): successfully started.");
  return 0;
}

// The order matters: connections close first, while the socket layer still works and handlers can
// get their close events, then attempts and the listening socket go, and net::cleanUp() comes
// last.
void NetworkManager::shutDown() {
  close(-1);
  // Attempts still on their way are dropped without events.
  for (const Attempt &a : attempts) net::closeSocket(a.socket);
  attempts.clear();
  // A listening socket left open would keep its port taken for the rest of the process.
  if (sock != -1) {
    net::closeSocket(sock);
    sock = -1;
  }
  if (net::cleanUp() != 0) writeErrorLine(net::lastError());
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "NetworkManager::shutDown(): successfully stopped.");
}

int NetworkManager::setServer(int port, const std::string &address) {
  LogManager &log_manager = LogManager::getInstance();
  const int s = net::listenOn(address, port, LISTEN_BACKLOG);
  if (s == -1) {
    const int code = net::lastError();
    log_manager.writeLog(
        "NetworkManager::setServer(): Error! Cannot listen on %s port %d:", address.c_str(), port);
    writeErrorLine(code);
    return -1;
  }
  // The old listening socket is given up only once the new one works, so a failed call leaves the
  // server as it was. Accepted connections have sockets of their own and are not touched.
  if (sock != -1) net::closeSocket(sock);
  sock = s;
  log_manager.writeLog(1, "NetworkManager::setServer(): Listening on %s port %d, socket %d.",
                       address.c_str(), net::localPort(sock), sock);
  return 0;
}

int NetworkManager::getServerPort() const {
  return sock == -1 ? -1 : net::localPort(sock);
}

// Takes at most one waiting connection per call and returns its socket. The result is -1 when
// there is nothing to take or no room for it, and -2 when there is no server socket or the system
// reports an error.
int NetworkManager::accept() {
  LogManager &log_manager = LogManager::getInstance();
  if (sock == -1) {
    log_manager.writeLog("NetworkManager::accept(): Error! Not setup as server.");
    return -2;
  }
  // At the maximum the system is not even asked, so a peer that is already waiting stays in the
  // listen queue and can be taken once a connection has closed.
  if (static_cast<int>(connections.size()) >= max_connections) {
    log_manager.writeLog(20,
                         "NetworkManager::accept(): Won't check for new connetions since at max.");
    log_manager.writeLog(20, "\tUse NM.setMaxConnections() to change max.");
    return -1;
  }
  const int new_socket = net::acceptConnection(sock);
  if (new_socket == -1) {
    const int code = net::lastError();
    if (net::wouldBlock(code)) {
      accept_failing = false;
      log_manager.writeLog(15, "NetworkManager::accept(): No new connection. Not blocking.");
      return -1;
    }
    // An error that lasts (no file descriptors left, say) is written once, when it
    // starts, not in every frame until it ends.
    if (!accept_failing) {
      log_manager.writeLog("NetworkManager::accept(): Error! accept() returned:");
      writeErrorLine(code);
      accept_failing = true;
    }
    return -2;
  }
  accept_failing = false;
  log_manager.writeLog(1, "NetworkManager::accept(): New connection, socket %d.", new_socket);
  // The connection is listed before its event goes out, so that a handler can already send to it,
  // queue messages for it or close it.
  addConnection(new_socket);

  EventNetworkAccept event(ACCEPT);
  event.setSocket(new_socket);
  event.setBytes(0);
  onEvent(&event);
  return new_socket;
}

int NetworkManager::indexOf(int socket) const {
  for (std::size_t i = 0; i < connections.size(); i++)
    if (connections[i].socket == socket) return static_cast<int>(i);
  return -1;
}

// Returns a copy, which close(-1) needs: it removes entries from the real list while it walks this
// one.
std::vector<int> NetworkManager::getSockets() const {
  std::vector<int> sockets;
  for (const Connection &c : connections) sockets.push_back(c.socket);
  return sockets;
}

// Closes one socket, or every connection for -1; attempts in progress are ended only when named by
// their own socket. Close events go out synchronously from inside this call, so after it a caller
// must look up any index or reference into the connections again.
int NetworkManager::close(int socket) {
  std::vector<int> to_close;
  if (socket == -1) {
    to_close = getSockets();
  } else {
    // An attempt still on its way is given up quietly: it never was a connection.
    for (std::size_t i = 0; i < attempts.size(); i++) {
      if (attempts[i].socket != socket) continue;
      net::closeSocket(socket);
      attempts.erase(attempts.begin() + static_cast<std::ptrdiff_t>(i));
      return 0;
    }
    if (indexOf(socket) == -1) {
      LogManager::getInstance().writeLog("NetworkManager::close(): Error! Socket %d not connected.",
                                         socket);
      return -1;
    }
    to_close.push_back(socket);
  }
  for (int s : to_close) {
    // A handler of an earlier close event may have closed this one already.
    const int index = indexOf(s);
    if (index == -1) continue;
    if (net::closeSocket(s) == -1) {
      const int code = net::lastError();
      LogManager::getInstance().writeLog("NetworkManager::close(): Error! close() returned:");
      writeErrorLine(code);
      // The descriptor is released by the system even when close reports an error
      // (EINTR, EIO), so the connection is forgotten all the same: keeping it would
      // mean later sends on a number the system may hand to another file.
      connections.erase(connections.begin() + index);
      return -1;
    }
    // Removed before the event is sent: a handler that asks about this socket finds it gone, and
    // one that calls close() on it again gets an error instead of a second close of the same
    // number.
    connections.erase(connections.begin() + index);
    EventNetworkClose event(CLOSE);
    event.setSocket(s);
    event.setBytes(0);
    onEvent(&event);
  }
  return 0;
}

// With -1 this asks whether there is any connection at all and logs nothing; an unknown socket
// number is logged as a warning.
bool NetworkManager::isConnected(int socket) const {
  if (socket == -1) return !connections.empty();
  if (indexOf(socket) != -1) return true;
  LogManager::getInstance().writeLog(
      "NetworkManager::isConnected(): Warning! Socket %d not connected.", socket);
  return false;
}

void NetworkManager::dropConnection(int socket) {
  LogManager::getInstance().writeLog(1, "\tsocket is closed");
  close(socket);
}

// Sends what earlier calls left behind, as far as the system accepts it. Returns 0 even when bytes
// remain, and -1 only after a real error, when the connection has been dropped and the index no
// longer refers to it.
int NetworkManager::flushPending(int index) {
  Connection &c = connections[static_cast<std::size_t>(index)];
  while (c.pendingSize() > 0) {
    // The send call takes its length as an int, so a larger remainder goes out in pieces of at
    // most INT_MAX bytes.
    const std::size_t chunk = std::min<std::size_t>(c.pendingSize(), INT_MAX);
    const int sent =
        net::sendBytes(c.socket, c.pending.data() + c.pending_start, static_cast<int>(chunk));
    if (sent == -1) {
      const int code = net::lastError();
      if (net::wouldBlock(code)) return 0;
      LogManager::getInstance().writeLog("NetworkManager::send(): Error! Return is -1.");
      writeErrorLine(code);
      dropConnection(c.socket);
      return -1;
    }
    if (sent == 0) return 0;
    // Sent bytes are only skipped, not erased, which avoids moving the rest after every partial
    // send. With 1000 bytes waiting and 300 accepted, the next round starts at offset 300 and has
    // 700 left.
    c.pending_start += static_cast<std::size_t>(sent);
  }
  c.pending.clear();
  c.pending_start = 0;
  return 0;
}

int NetworkManager::getPendingBytes(int socket) const {
  const int index = indexOf(socket);
  if (index == -1) return 0;
  const std::size_t n = connections[static_cast<std::size_t>(index)].pendingSize();
  return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

// Sends the bytes as they are; the length prefix of a framed connection is added by
// queueMessage(), not here. A result of 0 means sent or kept for later, so the caller may reuse
// its buffer at once. After a failed send or too long a backlog the connection is closed, with its
// event, before -1 is returned.
int NetworkManager::send(const void *data, int length, int socket) {
  LogManager &log_manager = LogManager::getInstance();
  if (!isConnected(socket)) {
    log_manager.writeLog("NetworkManager::send(): Error! Socket %d not connected. Unable to send.",
                         socket);
    return -1;
  }
  if (length < 0 || (length > 0 && data == nullptr)) {
    log_manager.writeLog("NetworkManager::send(): Error! Bad message of %d bytes.", length);
    return -1;
  }
  log_manager.writeLog(15, "NetworkManager::send(): Socket %d. Calling ::send()...", socket);
  const int index = indexOf(socket);
  // What waits from earlier sends goes first, so that blocks never interleave.
  if (flushPending(index) != 0) return -1;
  Connection &c = connections[static_cast<std::size_t>(index)];
  int sent = 0;
  // New bytes go straight to the system only when nothing older waits; otherwise they would
  // overtake the older block and the peer would read a mixed stream. In that case sent stays 0 and
  // the whole block joins the pending bytes.
  if (c.pendingSize() == 0 && length > 0) {
    sent = net::sendBytes(socket, data, length);
    if (sent == -1) {
      const int code = net::lastError();
      if (!net::wouldBlock(code)) {
        // The block may be partly on its way: the connection cannot go on.
        log_manager.writeLog("NetworkManager::send(): Error! Return is -1.");
        writeErrorLine(code);
        dropConnection(socket);
        return -1;
      }
      sent = 0;
    }
  }
  if (sent >= length) return 0;

  // The rest waits for the connection, up to the configured maximum.
  const std::size_t rest = static_cast<std::size_t>(length - sent);
  const std::size_t limit =
      static_cast<std::size_t>(std::max(0, Config::getInstance().getNetworkMaxPending()));
  // Bounds the memory a peer that does not read can cost. With a limit of 1000 and 900 bytes
  // waiting, 100 more still fit, while 101 close the connection. Dropping only the new bytes would
  // leave a hole in the stream.
  if (c.pendingSize() + rest > limit) {
    log_manager.writeLog(
        "NetworkManager::send(): Error! Socket %d would have more than %d bytes waiting; closing "
        "it.",
        socket, static_cast<int>(limit));
    dropConnection(socket);
    return -1;
  }
  if (!c.partial_logged) {
    // Written once per connection: a slow peer makes this happen in every frame.
    log_manager.writeLog("NetworkManager::send(): Warning! %d of %d bytes sent.", sent, length);
    log_manager.writeLog("\tthe rest waits and goes out first next time.");
    c.partial_logged = true;
  }
  // Reclaims the sent front part once it makes up at least half of the buffer. With 600 of 1000
  // bytes sent, the remaining 400 move to the front; with 100 sent nothing moves. So no more bytes
  // are moved than have been sent, and the buffer does not keep growing behind a slow peer.
  if (c.pending_start > 0 && c.pending_start >= c.pending.size() / 2) {
    c.pending.erase(c.pending.begin(),
                    c.pending.begin() + static_cast<std::ptrdiff_t>(c.pending_start));
    c.pending_start = 0;
  }
  const char *bytes = static_cast<const char *>(data);
  c.pending.insert(c.pending.end(), bytes + sent, bytes + length);
  return 0;
}

// Stores a copy of the message in the connection's outbox; nothing is sent until sendDue() runs at
// step due_step or later. Whether a prefix is added is settled now, by the connection's framed
// flag at the time of queueing.
int NetworkManager::queueMessage(const void *data, int length, int socket, int due_step) {
  LogManager &log_manager = LogManager::getInstance();
  const int index = indexOf(socket);
  if (index == -1) {
    log_manager.writeLog("NetworkManager::queueMessage(): Error! Socket %d not connected.", socket);
    return -1;
  }
  if (length < 0 || (length > 0 && data == nullptr)) {
    log_manager.writeLog("NetworkManager::queueMessage(): Error! Bad message of %d bytes.", length);
    return -1;
  }
  Message message;
  const char *bytes = static_cast<const char *>(data);
  if (connections[static_cast<std::size_t>(index)].framed) {
    const std::uint32_t bound = maxMessage();
    if (static_cast<std::uint32_t>(length) > bound) {
      log_manager.writeLog(
          "NetworkManager::queueMessage(): Error! Message of %d bytes is longer than %u.", length,
          bound);
      return -1;
    }
    // Prefix and body are stored as one block, so that sendDue() passes both to a single send()
    // and nothing can come between them. A body of 5 bytes is queued as 9.
    unsigned char header[FRAME_HEADER_SIZE];
    writeFrameHeader(static_cast<std::uint32_t>(length), header);
    message.data.reserve(FRAME_HEADER_SIZE + static_cast<std::size_t>(length));
    message.data.assign(header, header + FRAME_HEADER_SIZE);
  }
  if (length > 0) message.data.insert(message.data.end(), bytes, bytes + length);
  message.due_step = due_step;
  connections[static_cast<std::size_t>(index)].outbox.push_back(std::move(message));
  return 0;
}

int NetworkManager::getQueueLength(int socket) const {
  const int index = indexOf(socket);
  return index == -1 ? 0
                     : static_cast<int>(connections[static_cast<std::size_t>(index)].outbox.size());
}

// Returns 0 when all went well; each failed flush or send adds -1.
int NetworkManager::sendDue() {
  const int step_count = GameManager::getInstance().getStepCount();
  int sum = 0;
  std::size_t i = 0;
  while (i < connections.size()) {
    const int socket = connections[i].socket;
    // Bytes still waiting go out even when no message is due.
    sum += flushPending(static_cast<int>(i));
    bool closed = i >= connections.size() || connections[i].socket != socket;
    while (!closed && !connections[i].outbox.empty()) {
      // Only the front message is tested, which keeps the queueing order. If one due at step 12
      // was queued before one due at step 10, both wait until step 12.
      if (connections[i].outbox.front().due_step > step_count) break;
      // Moved out and popped before sending, because send() may close the connection and destroy
      // its outbox while the bytes are still in use.
      Message message = std::move(connections[i].outbox.front());
      connections[i].outbox.pop_front();
      sum += send(message.data.data(), static_cast<int>(message.data.size()), socket);
      // A send that finds the peer gone closes the connection and shifts the later ones
      // down: the one now at this index has not been handled yet.
      closed = i >= connections.size() || connections[i].socket != socket;
    }
    if (!closed) i++;
  }
  return sum;
}

void NetworkManager::addConnection(int socket) {
  Connection connection;
  connection.socket = socket;
  // The system reuses socket numbers, so a number alone cannot identify a connection over time.
  // The serial is different for each one, and find() compares both.
  connection.serial = next_serial++;
  connection.framed = framed_default;
  // The bound is read when the connection is made, so a later change of the setting reaches the
  // readers of new connections only.
  connection.reader = FrameReader(maxMessage());
  connections.push_back(std::move(connection));
}

int NetworkManager::find(int socket, unsigned long serial) const {
  const int index = indexOf(socket);
  if (index == -1 || connections[static_cast<std::size_t>(index)].serial != serial) return -1;
  return index;
}

// Starts an attempt without waiting for it and returns its socket; the outcome comes as a connect
// or close event from finishAttempts(). Only a failure that yields no socket is reported here,
// with -1 and no event.
int NetworkManager::connect(const std::string &host, int port, int timeout_ms) {
  LogManager &log_manager = LogManager::getInstance();
  if (timeout_ms < 0) timeout_ms = std::max(0, Config::getInstance().getNetworkConnectTimeout());
  int error = 0;
  const int s = net::startConnect(host, port, &error);
  if (s == -1) {
    const int code = net::lastError();
    log_manager.writeLog(
        "NetworkManager::connect(): Error! Cannot connect to %s port %d:", host.c_str(), port);
    writeErrorLine(code);
    return -1;
  }
  log_manager.writeLog(1, "NetworkManager::connect(): Connecting to %s port %d, socket %d.",
                       host.c_str(), port, s);
  Attempt attempt;
  attempt.socket = s;
  attempt.host = host;
  attempt.port = port;
  attempt.timeout_ms = timeout_ms;
  attempt.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // An error already known is kept with the attempt instead of being returned, so that the caller
  // learns of it by the same close event as of a later failure.
  attempt.error = error;
  attempts.push_back(attempt);
  return s;
}

bool NetworkManager::isConnecting(int socket) const {
  if (socket == -1) return !attempts.empty();
  for (const Attempt &a : attempts)
    if (a.socket == socket) return true;
  return false;
}

// Settles each attempt that has connected, failed or run out of time; receive() calls this first,
// so a new connection can be read in the same step. The list's size is tested again each round
// because handlers may add attempts.
void NetworkManager::finishAttempts() {
  LogManager &log_manager = LogManager::getInstance();
  std::size_t i = 0;
  while (i < attempts.size()) {
    // A copy, since the entry is erased before its values are used for the log and the event.
    const Attempt attempt = attempts[i];
    int code = attempt.error;
    // 1 means connected, 0 still on its way and -1 failed. The state is tested before the
    // deadline, so an attempt found connected counts even if its time has just run out.
    int state = code != 0 ? -1 : net::connectState(attempt.socket, &code);
    if (state == 0 && std::chrono::steady_clock::now() < attempt.deadline) {
      i++;
      continue;
    }
    // Handlers below may start new attempts: this one leaves the list first.
    attempts.erase(attempts.begin() + static_cast<std::ptrdiff_t>(i));
    if (state == 1) {
      log_manager.writeLog(1, "NetworkManager::connect(): Connected to %s port %d, socket %d.",
                           attempt.host.c_str(), attempt.port, attempt.socket);
      addConnection(attempt.socket);
      EventNetworkConnect event(CONNECT);
      event.setSocket(attempt.socket);
      event.setBytes(0);
      onEvent(&event);
      continue;
    }
    if (state == 0) {
      log_manager.writeLog(
          "NetworkManager::connect(): Error! No connection to %s port %d within %d ms.",
          attempt.host.c_str(), attempt.port, attempt.timeout_ms);
    } else {
      log_manager.writeLog("NetworkManager::connect(): Error! Cannot connect to %s port %d:",
                           attempt.host.c_str(), attempt.port);
      writeErrorLine(code);
    }
    // An attempt was never in the connection list, so close() would not send an event for it; the
    // socket is released and the event sent here directly.
    net::closeSocket(attempt.socket);
    EventNetworkClose event(CLOSE);
    event.setSocket(attempt.socket);
    event.setBytes(0);
    onEvent(&event);
  }
}

int NetworkManager::receive() {
  finishAttempts();
  // Handlers may close, accept or connect while events go out: walk a copy of the list
  // and skip connections that are gone.
  std::vector<std::pair<int, unsigned long>> walk;
  for (const Connection &c : connections) walk.emplace_back(c.socket, c.serial);
  int delivered = 0;
  for (const auto &w : walk)
    if (find(w.first, w.second) != -1) delivered += receiveOn(w.first, w.second);
  return delivered;
}

// First reads all that is there, within the budget, then delivers it, then deals with the end of
// the stream. No handler runs during the reading, so the connection that receive() has just found
// is still listed afterwards. Returns the number of data events sent.
int NetworkManager::receiveOn(int socket, unsigned long serial) {
  LogManager &log_manager = LogManager::getInstance();
  std::vector<char> got;
  bool ended = false;
  int error = 0;
  while (got.size() < MAX_READ_PER_STEP) {
    const std::size_t before = got.size();
    const std::size_t chunk = std::min(READ_CHUNK, MAX_READ_PER_STEP - before);
    // The buffer grows by a whole chunk for the read and is then cut back to what came. If 100
    // bytes arrive it ends at before + 100; on an error, where n is -1, it returns to before.
    got.resize(before + chunk);
    const int n = net::receiveBytes(socket, got.data() + before, static_cast<int>(chunk));
    got.resize(before + static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0) continue;
    if (n == 0) {
      ended = true;
    } else {
      const int code = net::lastError();
      // Having nothing more to read is the normal way out of the loop and leaves error at 0.
      if (!net::wouldBlock(code)) error = code;
    }
    break;
  }

  int delivered = 0;
  int index = find(socket, serial);
  // Without framing, all bytes of this step go out as one event, whose borders say nothing about
  // how the peer sent them. With framing, each event carries exactly one message.
  if (!connections[static_cast<std::size_t>(index)].framed) {
    if (!got.empty()) {
      EventNetwork event(DATA);
      event.setSocket(socket);
      event.setBytes(static_cast<int>(got.size()));
      event.setMessage(got.data());
      onEvent(&event);
      delivered++;
    }
  } else {
    std::size_t offset = 0;
    while (offset < got.size()) {
      // Fetched anew for each message: a handler may accept or close connections, which can move
      // the list's elements and leave an older reference dangling.
      FrameReader &reader = connections[static_cast<std::size_t>(index)].reader;
      FrameReader::Status status = FrameReader::NEED_MORE;
      offset += reader.consume(got.data() + offset, got.size() - offset, &status);
      if (status == FrameReader::TOO_LONG) {
        log_manager.writeLog(
            "NetworkManager::receive(): Error! Socket %d announced a message of %u bytes, more "
            "than %u; closing it.",
            socket, reader.claimedLength(), reader.getMaxLength());
        close(socket);
        return delivered;
      }
      // The incomplete tail stays in the connection's reader and is continued in a later step, so
      // a message may be longer than one step's read budget.
      if (status != FrameReader::MESSAGE) break;
      // The message is the step's own while handlers run: they may close the connection.
      const std::vector<char> message = reader.takeMessage();
      EventNetwork event(DATA);
      event.setSocket(socket);
      event.setBytes(static_cast<int>(message.size()));
      event.setMessage(message.data());
      onEvent(&event);
      delivered++;
      // Looked up by serial as well, so that if a handler closed this connection and a new one got
      // the same number, the remaining bytes are not given to the newcomer.
      index = find(socket, serial);
      if (index == -1) return delivered;
    }
  }

  // The end of the stream is handled after the data, so messages that arrived together with the
  // close are still delivered before the close event.
  index = find(socket, serial);
  if (index == -1) return delivered;
  if (ended) {
    const Connection &c = connections[static_cast<std::size_t>(index)];
    if (c.framed && c.reader.midMessage())
      log_manager.writeLog(
          "NetworkManager::receive(): Error! Socket %d closed in the middle of a message.", socket);
    log_manager.writeLog(1, "NetworkManager::receive(): Socket %d closed by the peer.", socket);
    close(socket);
  } else if (error == ECONNRESET) {
    // The peer went away with bytes of ours unread (its program ended): a close.
    log_manager.writeLog("NetworkManager::receive(): Socket %d closed by the peer.", socket);
    close(socket);
  } else if (error != 0) {
    log_manager.writeLog("NetworkManager::receive(): Error! recv() returned:");
    writeErrorLine(error);
    close(socket);
  }
  return delivered;
}

}  // namespace kx
