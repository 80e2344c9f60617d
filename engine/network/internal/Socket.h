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

/// Starts a non-blocking TCP connection to host (an IPv4 address or a name; a name is
/// looked up before the call returns) and port. Returns the socket, or -1 with
/// lastError() set. The connection may still be on its way: see connectState.
/// `*code` receives 0 when the call went through at once or is in progress, else the
/// error (the socket is then still returned, so that the failure is reported later).
int startConnect(const std::string &host, int port, int *code);
/// Whether a connection started by startConnect is made: 1 connected, 0 still on its
/// way, -1 failed (`*code` gets the error).
int connectState(int socket, int *code);
/// Receives up to length bytes without waiting. Returns the number read, 0 at the end
/// of the stream, or -1 with lastError() set (wouldBlock: nothing there now).
int receiveBytes(int socket, void *buffer, int length);

}  // namespace net
}  // namespace kx
