#pragma once
// A plain client for tests of the engine's TCP servers on 127.0.0.1.

#include <string>

namespace kxtest {

/// A port on 127.0.0.1 that was free a moment ago.
int freePort();

/// A blocking client socket connected to 127.0.0.1:port, or -1. With receive_buffer
/// above 0 the socket's receive buffer is asked to be that small before connecting, so a
/// test can make the server's sends back up.
int connectLoopback(int port, int receive_buffer = 0);
/// What arrives on the socket within `ms` milliseconds (less when the peer closes, which
/// `closed` then tells).
std::string readFor(int fd, int ms, bool *closed = nullptr);

}  // namespace kxtest
