#pragma once
/// \file
/// NetworkManager: accepted TCP connections and the sending of queued messages.

#include "core/Manager.h"

namespace kx {

class NetworkManager : public Manager {
 public:
  static NetworkManager &getInstance();
  NetworkManager(const NetworkManager &) = delete;
  void operator=(const NetworkManager &) = delete;

  int startUp() override;
  void shutDown() override;

  /// True when the manager has a listening socket.
  bool isServer() const { return false; }
  /// Accepts a waiting connection. Returns its socket, or -1.
  int accept() { return -1; }
  /// True when the socket (-1: any) is connected.
  bool isConnected(int) const { return false; }
  /// Sends the queued messages whose step has come. Returns the number sent.
  int sendDue() { return 0; }

 private:
  NetworkManager();
};

}  // namespace kx
