/*
 * Keeps a list of interested objects for each event type and passes events to them through
 * callbacks shared by all managers. Names and lists sit in parallel arrays whose slots 0 to
 * event_count - 1 are in use: registering for a new type opens a slot, and removing a type's last
 * object closes it. The virtual isValid gates both registration and dispatch, so a derived manager
 * must override it before it can take an event.
 */
#include "core/Manager.h"

#include "core/LogManager.h"

namespace kx {

namespace {
// Its pointers are null until setObjectAccess runs, which is why each one is tested before it is
// called.
Manager::ObjectAccess object_access;  // set by the engine's wiring
}  // namespace

void Manager::setObjectAccess(const ObjectAccess &access) {
  object_access = access;
}

Manager::Manager() : type("Manager"), event_count(0), is_started(false) {}

Manager::~Manager() {
  is_started = false;
}

bool Manager::isValid(std::string) const {
  return false;
}

int Manager::startUp() {
  if (is_started)
    LogManager::getInstance().writeLog(1, "Manager::startUp(): Warning! %s already started.",
                                       type.c_str());
  is_started = true;
  return 0;
}

void Manager::shutDown() {
  if (!is_started)
    LogManager::getInstance().writeLog(1, "Manager::shutDown(): Warning! %s not started.",
                                       type.c_str());
  is_started = false;
}

// Uses the writeLog overload without a level, so this line is written even at log level 0, where
// the level 1 warnings of startUp and shutDown are dropped.
int Manager::warnAlreadyStarted() const {
  LogManager::getInstance().writeLog("%s::startup(): Warning! %s already started.", type.c_str(),
                                     type.c_str());
  return -1;
}

int Manager::registerInterest(Object *p_o, std::string event_type) {
  if (!isValid(event_type)) {
    LogManager::getInstance().writeLog(
        "Manager(%s)::registerInterest(): Event '%s' not valid for this Manager", type.c_str(),
        event_type.c_str());
    return -1;
  }
  for (int i = 0; i < event_count; i++) {
    if (event_name[i] != event_type) continue;
    ObjectListIterator li(&obj_list[i]);
    for (li.first(); !li.isDone(); li.next()) {
      if (li.currentObject() == p_o) {
        LogManager::getInstance().writeLog(
            1, "Manager::registerInterest(): Warning! Not adding id %d (%s) twice for event %s.",
            object_access.id ? object_access.id(p_o) : -1,
            object_access.type ? object_access.type(p_o).c_str() : "", event_type.c_str());
        return 0;
      }
    }
    return obj_list[i].insert(p_o);
  }
  // Only a new type gets this far, so a full table still accepts more objects for types it already
  // has.
  if (event_count == MAX_EVENTS) return -1;
  event_name[event_count] = event_type;
  // A slot closed earlier keeps its old references. If A, B and C are in use and A is removed, B
  // and C move to slots 0 and 1 while slot 2 still holds C's objects.
  obj_list[event_count].clear();
  if (obj_list[event_count].insert(p_o) != 0) return -1;
  // Counted only after the insert succeeded, so a null object or a failed allocation leaves no
  // type with an empty list.
  event_count++;
  return 0;
}

bool Manager::hasEventType(const std::string &event_type) const {
  for (int i = 0; i < event_count; i++)
    if (event_name[i] == event_type) return true;
  return false;
}

int Manager::unregisterInterest(Object *p_o, std::string event_type) {
  for (int i = 0; i < event_count; i++) {
    if (event_name[i] != event_type) continue;
    if (obj_list[i].remove(p_o) != 0) return -1;
    if (obj_list[i].isEmpty()) {
      for (int j = i; j < event_count - 1; j++) {
        event_name[j] = event_name[j + 1];
        obj_list[j] = obj_list[j + 1];
      }
      event_count--;
    }
    return 0;
  }
  return -1;
}

int Manager::onEvent(const Event *p_event) const {
  const std::string &event_type = p_event->getType();
  if (event_type == UNDEFINED_EVENT) {
    LogManager::getInstance().writeLog(
        1, "Manager(%s)::onEvent(): Warning! Event type %s is undefined.", type.c_str(),
        event_type.c_str());
    return 0;
  }
  if (!isValid(event_type)) {
    LogManager::getInstance().writeLog(1, "Manager(%s)::onEvent(): Error! Event type %s not valid.",
                                       type.c_str(), event_type.c_str());
    return 0;
  }
  int count = 0;
  for (int i = 0; i < event_count; i++) {
    if (event_name[i] != event_type) continue;
    // A handler may register or unregister objects, which changes these lists or shifts the slots.
    // The copy fixes who is visited: objects added during the walk wait for the next event.
    const ObjectList copy = obj_list[i];
    ObjectListIterator li(&copy);
    for (li.first(); !li.isDone(); li.next()) {
      if (object_access.deliver && object_access.deliver(li.currentObject(), p_event)) count++;
    }
  }
  return count;
}

}  // namespace kx
