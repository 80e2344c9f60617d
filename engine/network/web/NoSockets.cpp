// The browser build's sockets: there are none. A page has no TCP sockets of its own, so
// every connection and listening socket fails at once with ENOSYS (and a line in the log
// that says why), and a spectator port is refused: nothing waits for a connection that
// cannot come. The manager itself starts, as on the desktop, so that a game keeps its
// configuration (replays record whether networking is on) in the browser too.

#include <cerrno>
#include <cstring>

#include "core/LogManager.h"
#include "core/Screen.h"
#include "network/internal/Socket.h"
#include "network/internal/Spectators.h"

namespace kx {
namespace net {

namespace {

int noSockets(const char *what) {
  LogManager::getInstance().writeLog(
      "NetworkManager: Error! %s: there are no sockets in the browser.", what);
  errno = ENOSYS;
  return -1;
}

}  // namespace

int startUp() {
  LogManager::getInstance().writeLog(
      1, "NetworkManager::startUp(): no sockets in the browser: connecting and listening fail.");
  return 0;
}

int cleanUp() {
  return 0;
}

int lastError() {
  return errno;
}

std::string errorText(int code) {
  return std::strerror(code);
}

bool wouldBlock(int code) {
  return code == EAGAIN || code == EWOULDBLOCK;
}

bool connectionGone(int code) {
  return code == ENOTCONN || code == EBADF || code == EPIPE;
}

int acceptConnection(int) {
  errno = ENOSYS;  // never listening
  return -1;
}

int sendBytes(int, const void *, int) {
  errno = ENOSYS;  // never connected
  return -1;
}

int closeSocket(int) {
  return 0;
}

int listenOn(const std::string &, int, int) {
  return noSockets("Cannot listen");
}

int localPort(int) {
  return -1;
}

int startConnect(const std::string &, int, int *code) {
  if (code) *code = ENOSYS;
  return noSockets("Cannot connect");
}

int connectState(int, int *code) {
  if (code) *code = ENOSYS;
  return -1;
}

int receiveBytes(int, void *, int) {
  errno = ENOSYS;
  return -1;
}

}  // namespace net

std::unique_ptr<Spectators> Spectators::open(const std::string &, int, int, std::size_t,
                                             std::string &error) {
  error = "no sockets in the browser";
  return nullptr;
}

Spectators::~Spectators() = default;

void Spectators::frame(const Screen &) {}

}  // namespace kx
