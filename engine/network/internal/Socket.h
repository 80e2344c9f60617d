#pragma once
/// \file
/// The socket services the network manager needs, on POSIX sockets.
///
/// The manager was designed around a socket library that must be started and stopped
/// and reports errors through a "last error" call; on POSIX the start and stop always
/// succeed and the last error is errno.

#include <string>

namespace kx {
namespace net {

/// Starts the socket library. Always succeeds here: returns 0.
int startUp();
/// Stops the socket library. Always succeeds here: returns 0.
int cleanUp();

/// The code of the last failed socket call (errno).
int lastError();
/// The system's text for an error code, cut at the first carriage return or newline;
/// empty when the system has none.
std::string errorText(int code);
/// True when the error code means "the call would block".
bool wouldBlock(int code);
/// True for the error codes after which a connection counts as closed
/// (ENOTCONN, EBADF, EPIPE).
bool connectionGone(int code);

/// Accepts a pending connection on a listening socket. The new socket does not block
/// and is closed on exec. Returns it, or -1 with lastError() set.
int acceptConnection(int listening_socket);
/// Sends length bytes in one call without raising SIGPIPE when the peer has gone.
/// Returns the number of bytes sent, or -1 with lastError() set.
int sendBytes(int socket, const void *data, int length);
/// Closes a socket. Returns 0, or -1 with lastError() set.
int closeSocket(int socket);

/// Makes a non-blocking TCP socket listening on the IPv4 address and port (0 lets the
/// system choose the port). Returns the socket, or -1 with lastError() set.
int listenOn(const std::string &address, int port, int backlog);
/// The local port a socket is bound to, or -1.
int localPort(int socket);

}  // namespace net
}  // namespace kx
