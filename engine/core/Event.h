#pragma once
/// \file
/// Event, the base of every engine and game event, and EventStep, sent once per frame.

#include <string>

namespace kx {

const std::string UNDEFINED_EVENT = "kx-undefined";
const std::string STEP_EVENT = "kx-step";

/// Base of all events. Events are values on the sender's stack, passed by pointer
/// for the duration of one call: handlers must not keep the pointer.
class Event {
 public:
  Event() : event_type(UNDEFINED_EVENT) {}
  virtual ~Event() = default;
  void setType(const std::string &new_type) { event_type = new_type; }
  /// The type, read in place (comparing it copies nothing); valid as long as the event.
  const std::string &getType() const & { return event_type; }
  /// The type of an event about to go (a temporary), as a copy that outlives it.
  std::string getType() && { return event_type; }

 private:
  std::string event_type;
};

/// Sent by the game manager to every object interested in "kx-step", once per frame.
class EventStep : public Event {
 public:
  explicit EventStep(int init_step_count = 0) : step_count(init_step_count) { setType(STEP_EVENT); }
  void setStepCount(int new_step_count) { step_count = new_step_count; }
  int getStepCount() const { return step_count; }

 private:
  int step_count;
};

}  // namespace kx
