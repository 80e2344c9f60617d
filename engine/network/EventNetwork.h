#pragma once
/// \file
/// The network event family: EventNetwork, EventNetworkAccept, EventNetworkClose, and
/// the names of every network event type objects may register for.

#include <string>

#include "core/Event.h"

namespace kx {

const std::string NETWORK_EVENT = "kx-network";
const std::string NETWORK_ACCEPT_EVENT = "kx-network-accept";
const std::string NETWORK_CLOSE_EVENT = "kx-network-close";
const std::string NETWORK_CONNECT_EVENT = "kx-network-connect";
const std::string NETWORK_CREATE_EVENT = "kx-network-create";
const std::string NETWORK_DELETE_EVENT = "kx-network-delete";
const std::string NETWORK_SYNC_EVENT = "kx-network-sync";
const std::string NETWORK_GAME_OVER_EVENT = "kx-network-game-over";
const std::string KEYBOARD_NETWORK_EVENT = "kx-keyboard-network";
const std::string MOUSE_NETWORK_EVENT = "kx-mouse-network";
const std::string CUSTOM_NETWORK_EVENT = "kx-custom-network";

/// True for the eleven network event type names above.
bool isNetworkEventType(const std::string &event_type);

/// What happened on a connection.
enum NetworkLabel {
  UNDEFINED_NETWORK_LABEL = -1,
  ACCEPT = 0,
  CONNECT = 1,
  CLOSE = 2,
  DATA = 3,
};

/// A network event: a label, the socket concerned and optionally some bytes.
///
/// Received bytes come as a bare EventNetwork (type "kx-network") with label DATA: the
/// socket they came on, their number and a pointer to them. The bytes belong to the
/// network manager and stay valid only while the handler runs; a receiver that wants
/// them later copies them during its handler.
class EventNetwork : public Event {
 public:
  explicit EventNetwork(int init_label = UNDEFINED_NETWORK_LABEL);
  ~EventNetwork() override = default;

  /// Accepts -1 to 3; any other value is logged and stored as -1.
  void setLabel(int new_label);
  int getLabel() const { return label; }
  void setSocket(int new_socket) { socket = new_socket; }
  int getSocket() const { return socket; }
  void setBytes(int new_bytes) { bytes = new_bytes; }
  int getBytes() const { return bytes; }
  void setMessage(const char *p_new_message) { p_message = p_new_message; }
  const char *getMessage() const { return p_message; }

 private:
  int label;
  int socket;
  int bytes;
  const char *p_message;
};

/// Sent after a connection has been accepted.
class EventNetworkAccept : public EventNetwork {
 public:
  explicit EventNetworkAccept(int init_label = ACCEPT);
  ~EventNetworkAccept() override = default;
};

/// Sent for every connection closed, and once for a connection started by
/// `NetworkManager::connect` that failed or timed out.
class EventNetworkClose : public EventNetwork {
 public:
  explicit EventNetworkClose(int init_label = CLOSE);
  ~EventNetworkClose() override = default;
};

/// Sent once a connection started by `NetworkManager::connect` is made.
class EventNetworkConnect : public EventNetwork {
 public:
  explicit EventNetworkConnect(int init_label = CONNECT);
  ~EventNetworkConnect() override = default;
};

}  // namespace kx
