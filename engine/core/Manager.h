#pragma once
/// \file
/// Manager: base of the engine's singleton services, with the interest lists and event dispatch.

#include <string>

#include "core/Event.h"
#include "core/ObjectList.h"

namespace kx {

/// The most event types one manager keeps interest lists for.
const int MAX_EVENTS = 100;
/// Event types that received objects (streams) may add to a manager's table: the rest
/// of the table stays for the game's own interests.
const int MAX_STREAM_EVENTS = MAX_EVENTS / 2;

/// Base class of every manager. It keeps, per event type, the objects interested in
/// that type and delivers events to them. Managers never own the objects in their lists.
class Manager {
 public:
  Manager();
  virtual ~Manager();

  /// True when this manager dispatches events of the given type. Base: never.
  virtual bool isValid(std::string event_type) const;
  /// Marks the manager started. Derived managers call this last, after their own work.
  /// Returns 0.
  virtual int startUp();
  /// Marks the manager stopped.
  virtual void shutDown();

  std::string getType() const { return type; }
  bool isStarted() const { return is_started; }

  /// Adds the object to the interest list of the event type.
  /// Returns 0 (also when it is already there), or -1 when the type is not valid
  /// here, the list cannot grow or 100 types are already in use.
  int registerInterest(Object *p_o, std::string event_type);
  /// Removes the object from the interest list of the event type. Returns 0, or -1
  /// when there is no such list or the object is not in it.
  int unregisterInterest(Object *p_o, std::string event_type);
  /// True when the type has an interest list here.
  bool hasEventType(const std::string &event_type) const;
  /// The number of event types with an interest list here (at most MAX_EVENTS).
  int getEventTypeCount() const { return event_count; }
  /// Delivers the event to every active object interested in its type, walking a copy
  /// of the list. Returns the number of objects called.
  int onEvent(const Event *p_event) const;

  /// What the manager asks of an object: the object is a world object, which this layer
  /// only names, so the world layer's side comes from the engine's wiring
  /// (backends/EngineWiring.cpp). Without it, `onEvent` calls no object.
  struct ObjectAccess {
    /// Hands the event to the object when it is active; true when it did.
    bool (*deliver)(Object *p_o, const Event *p_event) = nullptr;
    /// The object's id and type, for the log.
    int (*id)(const Object *p_o) = nullptr;
    std::string (*type)(const Object *p_o) = nullptr;
  };
  static void setObjectAccess(const ObjectAccess &access);

 protected:
  void setType(std::string new_type) { type = new_type; }
  /// Writes the derived managers' "already started" warning. Returns -1.
  int warnAlreadyStarted() const;

 private:
  std::string type;
  int event_count;
  std::string event_name[MAX_EVENTS];
  ObjectList obj_list[MAX_EVENTS];
  bool is_started;
};

}  // namespace kx
