#pragma once
// A plain client for tests of the engine's TCP servers on 127.0.0.1.

namespace kxtest {

/// A blocking client socket connected to 127.0.0.1:port, or -1. With receive_buffer
/// above 0 the socket's receive buffer is asked to be that small before connecting, so a
/// test can make the server's sends back up.
int connectLoopback(int port, int receive_buffer = 0);

}  // namespace kxtest
