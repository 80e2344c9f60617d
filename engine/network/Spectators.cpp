#include "network/internal/Spectators.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/LogManager.h"
#include "core/Screen.h"

namespace kx {

namespace {

const char REFUSAL[] = "Kestrix: too many viewers, try again later.\r\n";
// Viewers are told to hide their cursor; the rest is the frames.
const char GREETING[] = "\x1b[?25l";

}  // namespace

std::unique_ptr<Spectators> Spectators::open(const std::string &address, int port, int max_viewers,
                                             std::size_t max_pending, std::string &error) {
  sockaddr_in where;
  std::memset(&where, 0, sizeof where);
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<unsigned short>(port));
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    error = "'" + address + "' is not an IPv4 address";
    return nullptr;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 ||
      ::listen(fd, 32) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  LogManager::getInstance().writeLog("Spectators: viewers can watch on %s:%d.", address.c_str(),
                                     port);
  return std::unique_ptr<Spectators>(new Spectators(fd, max_viewers, max_pending));
}

Spectators::~Spectators() {
  for (Viewer &viewer : viewers) ::close(viewer.fd);
  ::close(listen_fd);
}

void Spectators::drop(std::size_t index, const char *why) {
  LogManager::getInstance().writeLog("Spectators: viewer on socket %d dropped: %s.",
                                     viewers[index].fd, why);
  ::close(viewers[index].fd);
  viewers.erase(viewers.begin() + static_cast<std::ptrdiff_t>(index));
}

void Spectators::acceptViewers() {
  // A bounded number per frame, so a flood of connections cannot hold the loop.
  for (int i = 0; i < 64; i++) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // nothing more to accept now (or a failed connection)
    if (viewerCount() >= max_viewers) {
      // One try to say why; the socket is new, so the line fits its buffer.
      (void)!::send(fd, REFUSAL, sizeof REFUSAL - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      LogManager::getInstance().writeLog("Spectators: viewer refused, already %d watching.",
                                         viewerCount());
      continue;
    }
    Viewer viewer{fd, GREETING, 0};
    painter.paintAll(viewer.pending);
    viewers.push_back(std::move(viewer));
    LogManager::getInstance().writeLog(1, "Spectators: viewer on socket %d joined.", fd);
  }
}

bool Spectators::drain(Viewer &viewer) {
  char buffer[1024];
  for (int i = 0; i < 16; i++) {
    const ssize_t n = ::recv(viewer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) continue;       // viewers cannot play: what they send is dropped
    if (n == 0) return false;  // the viewer closed (or half-closed) its side
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
  return true;
}

bool Spectators::flush(Viewer &viewer) {
  while (viewer.sent < viewer.pending.size()) {
    const ssize_t n = ::send(viewer.fd, viewer.pending.data() + viewer.sent,
                             viewer.pending.size() - viewer.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      viewer.sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;  // reset, broken pipe ...
  }
  if (viewer.sent == viewer.pending.size()) {
    viewer.pending.clear();
    viewer.sent = 0;
  } else if (viewer.sent > viewer.pending.size() / 2) {
    viewer.pending.erase(0, viewer.sent);
    viewer.sent = 0;
  }
  return true;
}

void Spectators::frame(const Screen &screen) {
  changes.clear();
  painter.update(screen, changes);
  for (std::size_t i = viewers.size(); i-- > 0;) {
    Viewer &viewer = viewers[i];
    if (!drain(viewer)) {
      drop(i, "gone");
      continue;
    }
    viewer.pending += changes;
    if (viewer.pending.size() - viewer.sent > max_pending) {
      drop(i, "not reading");
      continue;
    }
    if (!flush(viewer)) drop(i, "connection lost");
  }
  acceptViewers();
  // New viewers get their whole frame at once where the socket takes it.
  for (std::size_t i = viewers.size(); i-- > 0;)
    if (viewers[i].sent == 0 && !viewers[i].pending.empty() && !flush(viewers[i]))
      drop(i, "connection lost");
}

}  // namespace kx
