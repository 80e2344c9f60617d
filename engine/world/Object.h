#pragma once
/// \file
/// Object: the base of everything that lives in the game world.

#include <string>
#include <vector>

#include "core/Event.h"

namespace kx {

/// A game object. Created with `new` by game code; its constructor inserts it into the
/// world manager, which alone deletes it (after `markForDelete`, or at its shut-down).
class Object {
 public:
  Object();
  virtual ~Object();

  int getId() const { return id; }
  void setId(int new_id);
  std::string getType() const { return type; }
  virtual void setType(std::string new_type) { type = new_type; }
  bool isActive() const { return is_active; }
  virtual int setActive(bool active = true);

  /// Handles an event. Returns 1 when handled, 0 when ignored.
  /// The event is valid for the duration of the call only.
  virtual int eventHandler(const Event *p_e);

  /// Asks the manager that owns the event type to deliver it to this object.
  int registerInterest(std::string event_type);
  int unregisterInterest(std::string event_type);

 private:
  int id;
  std::string type;
  bool is_active;
  std::vector<std::string> event_names;
};

}  // namespace kx
