#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace kxtest {

int connectLoopback(int port, int receive_buffer) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == -1) return -1;
  if (receive_buffer > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in where;
  std::memset(&where, 0, sizeof(where));
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr *>(&where), sizeof(where)) == -1) {
    ::close(s);
    return -1;
  }
  return s;
}

}  // namespace kxtest
