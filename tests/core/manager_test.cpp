// Manager: start/stop flags, interest registration and event dispatch.

#include "core/Manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "input/InputManager.h"
#include "support/engine_fixture.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

// A manager that accepts every event type but the bare one.
class OpenManager : public kx::Manager {
 public:
  // One refused name is enough to reach the failure path of registerInterest(); all others go
  // through.
  bool isValid(std::string event_type) const override { return event_type != "refused"; }
};

// Records the events it receives and runs an optional action on each.
class Listener : public kx::Object {
 public:
  // The log is borrowed, not owned, so the vector must outlive the listener.
  explicit Listener(std::vector<std::string> *log_in) : p_log(log_in) {}
  int eventHandler(const kx::Event *p_e) override {
    // Recorded before the action runs, so the entry exists whatever the action does to the
    // registrations. An entry looks like "12:tick", the object's id and the event's type.
    p_log->push_back(std::to_string(getId()) + ":" + p_e->getType());
    if (on_event) on_event(this);
    return 1;
  }
  std::function<void(Listener *)> on_event;

 private:
  std::vector<std::string> *p_log;
};

// Objects live in a started (headless) engine, whose world deletes them at shut-down.
class ManagerTest : public kxtest::EngineFixture {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no listener is made without a
  // running engine.
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
  Listener *make() { return new Listener(&received); }
  std::string tag(Listener *p, const std::string &type) {
    return std::to_string(p->getId()) + ":" + type;
  }
  OpenManager manager;
  std::vector<std::string> received;
};

// onEvent() returns how many objects were given the event, so a type that nobody registered for
// gives 0, as does an event still carrying its default type.
TEST_F(ManagerTest, NewManagerDispatchesToNobody) {
  EXPECT_EQ(manager.getType(), "Manager");
  EXPECT_FALSE(manager.isStarted());
  kx::Event e;
  e.setType("anything");
  EXPECT_EQ(manager.onEvent(&e), 0);
  kx::Event bare;
  EXPECT_EQ(bare.getType(), "kx-undefined");
  EXPECT_EQ(manager.onEvent(&bare), 0);
}

// Both calls can be repeated: a second start still returns 0, and stopping a stopped manager
// leaves the flag off. LogManager differs here, as its second start returns -1.
TEST_F(ManagerTest, StartAndStopFlags) {
  EXPECT_EQ(manager.startUp(), 0);
  EXPECT_TRUE(manager.isStarted());
  EXPECT_EQ(manager.startUp(), 0) << "the base start-up only warns";
  manager.shutDown();
  EXPECT_FALSE(manager.isStarted());
  manager.shutDown();
  EXPECT_FALSE(manager.isStarted());
}

// The repeated registration reports success but adds nothing. One event therefore gives a count of
// 1 and a single record, not two.
TEST_F(ManagerTest, RegisteringTwiceKeepsOneEntry) {
  Listener *a = make();
  EXPECT_EQ(manager.registerInterest(a, "ping"), 0);
  EXPECT_EQ(manager.registerInterest(a, "ping"), 0);
  kx::Event e;
  e.setType("ping");
  EXPECT_EQ(manager.onEvent(&e), 1);
  EXPECT_EQ(received, std::vector<std::string>{tag(a, "ping")});
}

// The refusal shows up twice: as -1 for the caller and as exactly one log message naming the type.
TEST_F(ManagerTest, RefusedTypeIsNotRegistered) {
  Listener *a = make();
  EXPECT_EQ(manager.registerInterest(a, "refused"), -1);
  EXPECT_EQ(kxtest::countMessages(
                messages(),
                "Manager(Manager)::registerInterest(): Event 'refused' not valid for this Manager"),
            1);
}

// The limit is on distinct types, so a single object can fill the table. It is the only one
// registered for "type50"; removing it empties that type's list and frees the slot for the name
// just turned away.
TEST_F(ManagerTest, HundredTypesAtMostAndFreedSlotsAreReused) {
  Listener *a = make();
  for (int i = 0; i < kx::MAX_EVENTS; i++)
    ASSERT_EQ(manager.registerInterest(a, "type" + std::to_string(i)), 0) << i;
  EXPECT_EQ(manager.registerInterest(a, "one-too-many"), -1);
  EXPECT_EQ(manager.unregisterInterest(a, "type50"), 0);
  EXPECT_EQ(manager.registerInterest(a, "one-too-many"), 0);
}

// Three failures return -1: a type never registered, an object missing from an existing type's
// list, and a type whose entry went away with its last object.
TEST_F(ManagerTest, UnregisterFailuresAndEntryCompaction) {
  Listener *a = make(), *b = make(), *c = make();
  EXPECT_EQ(manager.unregisterInterest(a, "nothing"), -1);
  manager.registerInterest(a, "first");
  manager.registerInterest(b, "middle");
  manager.registerInterest(c, "last");
  EXPECT_EQ(manager.unregisterInterest(c, "middle"), -1) << "not in that list";
  EXPECT_EQ(manager.unregisterInterest(b, "middle"), 0);
  EXPECT_EQ(manager.unregisterInterest(b, "middle"), -1) << "the entry is gone";
  // Removing the middle entry must not break the pairing of the remaining types with their lists:
  // "first" still reaches a, "last" still reaches c, and "middle" reaches nobody.
  for (const char *type : {"first", "middle", "last"}) {
    kx::Event e;
    e.setType(type);
    manager.onEvent(&e);
  }
  EXPECT_EQ(received, (std::vector<std::string>{tag(a, "first"), tag(c, "last")}));
}

TEST_F(ManagerTest, DispatchWalksACopyOfTheList) {
  Listener *a = make(), *b = make(), *c = make(), *late = make();
  for (Listener *p : {a, b, c}) manager.registerInterest(p, "tick");
  // a unregisters itself and registers `late` during the dispatch: b and c still get
  // this event, `late` only the next one.
  a->on_event = [&](Listener *self) {
    manager.unregisterInterest(self, "tick");
    manager.registerInterest(late, "tick");
    self->on_event = nullptr;
  };
  kx::Event e;
  e.setType("tick");
  // Both dispatches return 3, so the count alone would not show the change. The recorded tags do:
  // a, b, c the first time, then b, c, late, with the new object at the end of the list.
  EXPECT_EQ(manager.onEvent(&e), 3);
  EXPECT_EQ(received, (std::vector<std::string>{tag(a, "tick"), tag(b, "tick"), tag(c, "tick")}));
  received.clear();
  EXPECT_EQ(manager.onEvent(&e), 3);
  EXPECT_EQ(received,
            (std::vector<std::string>{tag(b, "tick"), tag(c, "tick"), tag(late, "tick")}));
}

// An inactive object is left out of the returned count as well as the delivery. Switching it back
// on is enough to be served again, so the count goes from 1 to 2 without a new registration.
TEST_F(ManagerTest, InactiveObjectsAreSkippedButStayRegistered) {
  Listener *a = make(), *b = make();
  manager.registerInterest(a, "tick");
  manager.registerInterest(b, "tick");
  a->setActive(false);
  kx::Event e;
  e.setType("tick");
  EXPECT_EQ(manager.onEvent(&e), 1);
  a->setActive(true);
  EXPECT_EQ(manager.onEvent(&e), 2);
}

// Which manager accepts which event type, game-defined types included.
TEST(ManagerValidity, EachManagerAcceptsItsOwnTypes) {
  struct Case {
    const kx::Manager *manager;
    const char *type;
    bool valid;
  };
  // Of the managers tried with it, only the world manager takes the game-defined "BombEvent". It
  // is no catch-all, though: it refuses the step, keyboard, collision and out types.
  const Case cases[] = {
      {&kx::GameManager::getInstance(), "kx-step", true},
      {&kx::GameManager::getInstance(), "kx-keyboard", false},
      {&kx::GameManager::getInstance(), "BombEvent", false},
      {&kx::InputManager::getInstance(), "kx-keyboard", true},
      {&kx::InputManager::getInstance(), "kx-mouse", true},
      {&kx::InputManager::getInstance(), "BombEvent", false},
      {&kx::WorldManager::getInstance(), "BombEvent", true},
      {&kx::WorldManager::getInstance(), "kx-view", true},
      {&kx::WorldManager::getInstance(), "kx-step", false},
      {&kx::WorldManager::getInstance(), "kx-keyboard", false},
      {&kx::WorldManager::getInstance(), "kx-collision", false},
      {&kx::WorldManager::getInstance(), "kx-out", false},
      {&kx::LogManager::getInstance(), "kx-step", false},
  };
  // This is a plain TEST that starts no engine, and a log manager that is not started writes to
  // standard error. The capture keeps such messages out of the test output; GoogleTest reports
  // failures on standard output, so those still show.
  testing::internal::CaptureStderr();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.manager->getType() + " " + c.type);
    EXPECT_EQ(c.manager->isValid(c.type), c.valid);
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
