/*
 * Names the network event types and builds the events that carry them. Constructors run base
 * first, so each derived event begins as NETWORK_EVENT and then replaces that with its own type.
 */
#include "network/EventNetwork.h"

#include "core/LogManager.h"

namespace kx {

bool isNetworkEventType(const std::string &event_type) {
  return event_type == NETWORK_EVENT || event_type == KEYBOARD_NETWORK_EVENT ||
         event_type == MOUSE_NETWORK_EVENT || event_type == NETWORK_ACCEPT_EVENT ||
         event_type == NETWORK_CONNECT_EVENT || event_type == NETWORK_CLOSE_EVENT ||
         event_type == NETWORK_CREATE_EVENT || event_type == CUSTOM_NETWORK_EVENT ||
         event_type == NETWORK_DELETE_EVENT || event_type == NETWORK_GAME_OVER_EVENT ||
         event_type == NETWORK_SYNC_EVENT;
}

EventNetwork::EventNetwork(int init_label)
    : label(UNDEFINED_NETWORK_LABEL), socket(-1), bytes(0), p_message(nullptr) {
  setType(NETWORK_EVENT);
  setLabel(init_label);
}

void EventNetwork::setLabel(int new_label) {
  // The range test relies on the labels running from -1 to DATA without gaps: 3 is stored, while 4
  // is logged and becomes -1, so getLabel() never returns an unknown value.
  if (new_label < UNDEFINED_NETWORK_LABEL || new_label > DATA) {
    LogManager::getInstance().writeLog("EventNetwork::setLabel(): Undefined type (%d).", new_label);
    label = UNDEFINED_NETWORK_LABEL;
    return;
  }
  label = new_label;
}

EventNetworkAccept::EventNetworkAccept(int init_label) : EventNetwork(init_label) {
  setType(NETWORK_ACCEPT_EVENT);
}

EventNetworkClose::EventNetworkClose(int init_label) : EventNetwork(init_label) {
  setType(NETWORK_CLOSE_EVENT);
}

EventNetworkConnect::EventNetworkConnect(int init_label) : EventNetwork(init_label) {
  setType(NETWORK_CONNECT_EVENT);
}

}  // namespace kx
