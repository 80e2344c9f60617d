#include "network/NetworkManager.h"

#include <cerrno>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "network/internal/Socket.h"

namespace kx {

namespace {
const int LISTEN_BACKLOG = 8;
}  // namespace

NetworkManager::NetworkManager() : sock(-1), max_connections(3) {
  setType("NetworkManager");
}

NetworkManager::~NetworkManager() {
  // Quietly release what is still open at process exit: the log may be gone by now.
  for (int s : sockets) net::closeSocket(s);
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

void NetworkManager::shutDown() {
  close(-1);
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
  if (sock != -1) net::closeSocket(sock);
  sock = s;
  log_manager.writeLog(1, "NetworkManager::setServer(): Listening on %s port %d, socket %d.",
                       address.c_str(), net::localPort(sock), sock);
  return 0;
}

int NetworkManager::getServerPort() const {
  return sock == -1 ? -1 : net::localPort(sock);
}

int NetworkManager::accept() {
  LogManager &log_manager = LogManager::getInstance();
  if (sock == -1) {
    log_manager.writeLog("NetworkManager::accept(): Error! Not setup as server.");
    return -2;
  }
  if (static_cast<int>(sockets.size()) >= max_connections) {
    log_manager.writeLog(20,
                         "NetworkManager::accept(): Won't check for new connetions since at max.");
    log_manager.writeLog(20, "\tUse NM.setMaxConnections() to change max.");
    return -1;
  }
  const int new_socket = net::acceptConnection(sock);
  if (new_socket == -1) {
    const int code = net::lastError();
    if (net::wouldBlock(code)) {
      log_manager.writeLog(15, "NetworkManager::accept(): No new connection. Not blocking.");
      return -1;
    }
    log_manager.writeLog("NetworkManager::accept(): Error! accept() returned:");
    writeErrorLine(code);
    return -2;
  }
  log_manager.writeLog(1, "NetworkManager::accept(): New connection, socket %d.", new_socket);
  sockets.push_back(new_socket);
  outbox.emplace_back();

  EventNetworkAccept event(ACCEPT);
  event.setSocket(new_socket);
  event.setBytes(0);
  onEvent(&event);
  return new_socket;
}

int NetworkManager::indexOf(int socket) const {
  for (std::size_t i = 0; i < sockets.size(); i++)
    if (sockets[i] == socket) return static_cast<int>(i);
  return -1;
}

int NetworkManager::close(int socket) {
  std::vector<int> to_close;
  if (socket == -1) {
    to_close = sockets;
  } else {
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
      sockets.erase(sockets.begin() + index);
      outbox.erase(outbox.begin() + index);
      return -1;
    }
    sockets.erase(sockets.begin() + index);
    outbox.erase(outbox.begin() + index);
    EventNetworkClose event(CLOSE);
    event.setSocket(s);
    event.setBytes(0);
    onEvent(&event);
  }
  return 0;
}

bool NetworkManager::isConnected(int socket) const {
  if (socket == -1) return !sockets.empty();
  if (indexOf(socket) != -1) return true;
  LogManager::getInstance().writeLog(
      "NetworkManager::isConnected(): Warning! Socket %d not connected.", socket);
  return false;
}

int NetworkManager::send(const void *data, int length, int socket) {
  LogManager &log_manager = LogManager::getInstance();
  if (!isConnected(socket)) {
    log_manager.writeLog("NetworkManager::send(): Error! Socket %d not connected. Unable to send.",
                         socket);
    return -1;
  }
  log_manager.writeLog(15, "NetworkManager::send(): Socket %d. Calling ::send()...", socket);
  const int sent = net::sendBytes(socket, data, length);
  if (sent == -1) {
    const int code = net::lastError();
    log_manager.writeLog("NetworkManager::send(): Error! Return is -1.");
    writeErrorLine(code);
    if (net::connectionGone(code)) {
      log_manager.writeLog(1, "\tsocket is closed");
      close(socket);
    }
    return -1;
  }
  if (sent < length) {
    log_manager.writeLog("NetworkManager::send(): Warning! %d of %d bytes sent.", sent, length);
    return -1;
  }
  return 0;
}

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
  if (length > 0) message.data.assign(bytes, bytes + length);
  message.due_step = due_step;
  outbox[static_cast<std::size_t>(index)].push_back(std::move(message));
  return 0;
}

int NetworkManager::getQueueLength(int socket) const {
  const int index = indexOf(socket);
  return index == -1 ? 0 : static_cast<int>(outbox[static_cast<std::size_t>(index)].size());
}

int NetworkManager::sendDue() {
  const int step_count = GameManager::getInstance().getStepCount();
  int sum = 0;
  std::size_t i = 0;
  while (i < sockets.size()) {
    const int socket = sockets[i];
    bool closed = false;
    while (!outbox[i].empty()) {
      if (outbox[i].front().due_step > step_count) break;
      Message message = std::move(outbox[i].front());
      outbox[i].pop_front();
      sum += send(message.data.data(), static_cast<int>(message.data.size()), socket);
      // A send that finds the peer gone closes the connection and shifts the later ones
      // down: the one now at this index has not been handled yet.
      if (i >= sockets.size() || sockets[i] != socket) {
        closed = true;
        break;
      }
    }
    if (!closed) i++;
  }
  return sum;
}

}  // namespace kx
