#pragma once
/// \file
/// EventOut: sent by the world manager to an object that has just left the world.

#include "core/Event.h"

namespace kx {

const std::string OUT_EVENT = "kx-out";

class EventOut : public Event {
 public:
  EventOut() { setType(OUT_EVENT); }
};

}  // namespace kx
