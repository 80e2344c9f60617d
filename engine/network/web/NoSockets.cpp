// The browser build's sockets: there are none. A page has no TCP sockets of its own, so
// the network manager's start-up fails with a line that says so, and a spectator port
// is refused; nothing waits for a connection that cannot come.

#include <cerrno>
#include <cstring>

#include "core/LogManager.h"
#include "core/Screen.h"
#include "network/internal/Socket.h"
#include "network/internal/Spectators.h"

namespace kx {
namespace net {

int startUp() {
  LogManager::getInstance().writeLog(
      "NetworkManager::startUp(): Error! No networking in the browser (set networking:false).");
  errno = ENOSYS;
  return -1;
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
  errno = ENOSYS;
  return -1;
}

int sendBytes(int, const void *, int) {
  errno = ENOSYS;
  return -1;
}

int closeSocket(int) {
  return 0;
}

int listenOn(const std::string &, int, int) {
  errno = ENOSYS;
  return -1;
}

int localPort(int) {
  return -1;
}

int startConnect(const std::string &, int, int *code) {
  errno = ENOSYS;
  if (code) *code = ENOSYS;
  return -1;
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
