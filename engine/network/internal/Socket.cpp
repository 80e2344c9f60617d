/*
 * Wraps the POSIX calls for IPv4 TCP sockets in free functions that take and return plain
 * descriptors. Failures come back as -1 with the reason in errno, so `lastError` must be read
 * before another call overwrites it; connection attempts report through a `code` argument as well.
 * Sockets made here are non-blocking: an attempt begins in `startConnect` and is then polled with
 * `connectState` until that returns something other than 0.
 */
#include "network/internal/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kx {
namespace net {

int startUp() {
  return 0;
}

int cleanUp() {
  return 0;
}

int lastError() {
  return errno;
}

std::string errorText(int code) {
  char buf[256];
  buf[0] = '\0';
  // GNU strerror_r may return a static string instead of filling buf.
  const char *text = strerror_r(code, buf, sizeof(buf));
  if (text == nullptr) return "";
  std::string result(text);
  const std::string::size_type end = result.find_first_of("\r\n");
  if (end != std::string::npos) result.erase(end);
  return result;
}

// EINTR counts too: the call was interrupted before moving any data, so trying again later is
// right.
bool wouldBlock(int code) {
  return code == EAGAIN || code == EWOULDBLOCK || code == EINTR;
}

bool connectionGone(int code) {
  return code == ENOTCONN || code == EBADF || code == EPIPE;
}

// ECONNABORTED means a queued peer gave up before it was accepted, so the loop moves on to the
// next one. An empty queue ends it with -1 and EAGAIN.
int acceptConnection(int listening_socket) {
  int s;
  do {
    s = ::accept4(listening_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (s == -1 && errno == ECONNABORTED);
  return s;
}

int sendBytes(int socket, const void *data, int length) {
  // A negative length would become a huge size_t in the cast below.
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that would
  // end the process. The result may be less than length.
  const ssize_t sent = ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  return static_cast<int>(sent);
}

int closeSocket(int socket) {
  return ::close(socket);
}

int listenOn(const std::string &address, int port, int backlog) {
  if (port < 0 || port > 65535) {
    errno = EINVAL;
    return -1;
  }
  sockaddr_in where;
  std::memset(&where, 0, sizeof(where));
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    errno = EINVAL;
    return -1;
  }
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s == -1) return -1;
  const int yes = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  if (::bind(s, reinterpret_cast<sockaddr *>(&where), sizeof(where)) == -1 ||
      ::listen(s, backlog) == -1) {
    // close may change errno, so the bind or listen error is kept across it.
    const int saved = errno;
    ::close(s);
    errno = saved;
    return -1;
  }
  return s;
}

int localPort(int socket) {
  sockaddr_in where;
  socklen_t size = sizeof(where);
  if (::getsockname(socket, reinterpret_cast<sockaddr *>(&where), &size) == -1) return -1;
  return ntohs(where.sin_port);
}

// Returns -1 with errno set when no socket was made. Otherwise the caller owns the returned
// socket, even when `*code` is nonzero because the attempt failed at once.
int startConnect(const std::string &host, int port, int *code) {
  *code = 0;
  if (port <= 0 || port > 65535) {
    errno = EINVAL;
    return -1;
  }
  sockaddr_in where;
  std::memset(&where, 0, sizeof(where));
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &where.sin_addr) != 1) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 ||
        found == nullptr) {
      if (found != nullptr) freeaddrinfo(found);
      // getaddrinfo reports through its own codes, not errno, so one is set here.
      errno = EHOSTUNREACH;
      return -1;
    }
    std::memcpy(&where.sin_addr, &reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr,
                sizeof(where.sin_addr));
    freeaddrinfo(found);
  }
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s == -1) return -1;
  // After EINPROGRESS or EINTR the attempt carries on in the background.
  if (::connect(s, reinterpret_cast<sockaddr *>(&where), sizeof(where)) == -1 &&
      errno != EINPROGRESS && errno != EINTR)
    *code = errno;
  return s;
}

// Returns 1 once connected, 0 while under way, -1 on failure with the reason in `*code`.
int connectState(int socket, int *code) {
  *code = 0;
  pollfd p;
  p.fd = socket;
  p.events = POLLOUT;
  p.revents = 0;
  const int ready = ::poll(&p, 1, 0);
  if (ready == -1) {
    if (errno == EINTR) return 0;
    *code = errno;
    return -1;
  }
  if (ready == 0) return 0;
  int error = 0;
  socklen_t size = sizeof(error);
  // Reading SO_ERROR also clears it, so the reason can be fetched only once.
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == -1) {
    *code = errno;
    return -1;
  }
  if (error != 0) {
    *code = error;
    return -1;
  }
  // Writable with no error but hung up means refused on some systems.
  if ((p.revents & (POLLERR | POLLHUP)) != 0) {
    *code = ECONNREFUSED;
    return -1;
  }
  return 1;
}

// For a positive length, 0 means the peer has finished sending.
int receiveBytes(int socket, void *buffer, int length) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  const ssize_t got = ::recv(socket, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
  return static_cast<int>(got);
}

}  // namespace net
}  // namespace kx
