/*
 * Keeps a game object's own state in step with the world's lists and with the managers that send
 * it events. Construction enters the object in the world; destruction ends its interests and path
 * search before taking it out. Setters of indexed attributes tell the scene graph while the field
 * still holds its old value, then store the new one and mark it in `modified`. A path arrives
 * through `eventHandler`, after which `advancePath` steers from waypoint to waypoint by changing
 * direction, and `applyAcceleration` adjusts the velocity.
 */
#include "world/Object.h"

#include <cmath>
#include <limits>

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/utility.h"
#include "graphics/ResourceManager.h"
#include "input/InputManager.h"
#include "network/EventNetwork.h"
#include "network/NetworkManager.h"
#include "paths/EventPath.h"
#include "paths/PathFind.h"
#include "paths/PathManager.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

// Ids are never reused while the program runs: the counter is not reset by any
// start-up or shut-down.
int next_id = 1;

// The manager that owns an event type: input events go to the input manager, the step
// to the game manager, the network family to the network manager, everything else
// (path, view and game-defined events) to the world manager.
Manager &managerFor(const std::string &event_type) {
  // Registering and unregistering both choose their manager here, so a type has to map to the same
  // manager for as long as an interest in it lasts.
  if (event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT) return InputManager::getInstance();
  if (event_type == STEP_EVENT) return GameManager::getInstance();
  if (isNetworkEventType(event_type)) return NetworkManager::getInstance();
  return WorldManager::getInstance();
}

SceneGraph &sceneGraph() {
  return WorldManager::getInstance().getSceneGraph();
}

}  // namespace

Object::Object()
    : box(Vector(-0.5f, -0.5f), 0.99f, 0.99f),
      position(1, 1),
      speed(0),
      id(next_id < std::numeric_limits<int>::max() ? next_id++ : next_id),  // never overflows
      altitude(MAX_ALTITUDE / 2),
      solidness(HARD),
      modified(ALL_OBJECT_ATTRIBUTES),
      is_active(true),
      is_visible(true),
      no_soft(false),
      follow_path(false),
      avoid_collisions(false),
      type("(Undefined)"),
      p_path_find(nullptr) {
  shape.setType(UNDEFINED_SHAPE);
  // Comes last, when every field has its starting value, because from here on the world can reach
  // the object.
  WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
  // Last registered first. A refused unregistration must not keep the loop going.
  for (int i = static_cast<int>(event_names.size()) - 1; i >= 0; i--) {
    // The list may have shrunk by more than one entry during the previous pass, so the index is
    // checked again.
    if (i >= static_cast<int>(event_names.size())) continue;
    const std::string name = event_names[static_cast<std::size_t>(i)];
    // `unregisterInterest` keeps the name when the manager refuses, so the manager is asked once
    // more directly and the loop moves on either way.
    if (unregisterInterest(name) != 0) managerFor(name).unregisterInterest(this, name);
  }
  event_names.clear();
  // Passing null makes `setPathFind` withdraw and delete the search this object owns.
  setPathFind(nullptr);
  WorldManager::getInstance().removeObject(this);
}

void Object::releaseLastId() {
  // Correct only while the id being given back is still the latest one taken; otherwise the
  // counter would hand out an id already in use.
  next_id--;
}

void Object::setNoSoft(bool new_no_soft) {
  no_soft = new_no_soft;
  modified |= NO_SOFT;
}

void Object::setId(int new_id) {
  if (new_id == id) return;
  // The largest id leaves the counter where it is rather than overflowing it.
  if (new_id >= next_id && new_id < std::numeric_limits<int>::max()) next_id = new_id + 1;
  id = new_id;
  modified |= ID;
}

void Object::setType(std::string new_type) {
  sceneGraph().updateType(this, new_type);
  type = new_type;
  modified |= TYPE;
}

int Object::setPosition(Vector new_position) {
  if (new_position == position) return 0;
  // Must precede the assignment: `Grid::updatePosition` works out the cells to leave from the
  // position the object still reports.
  sceneGraph().updatePosition(this, new_position);
  position = new_position;
  modified |= POSITION;
  return 0;
}

int Object::eventHandler(const Event *p_e) {
  if (p_e->getType() != PATH_EVENT) return 0;
  const auto *p_path_event = dynamic_cast<const EventPath *>(p_e);
  if (p_path_event == nullptr) {
    LogManager::getInstance().writeLog(
        "Object::eventHandler(): Error! Dynamic cast to EventPath failed.");
    return 0;
  }
  if (p_path_event->getResult() == PATH_FOUND) {
    // The path is stored before following is switched on, because `setFollowPath` turns the object
    // toward the current waypoint of the path it finds.
    setPath(p_path_event->getPath());
    setFollowPath(true);
  }
  // Reached for unsuccessful results as well, so a finished search does not linger.
  setPathFind(nullptr);
  return 1;
}

void Object::setPathFind(PathFind *p_new_path_find) {
  // Without this test, handing over the search already held would delete it and then keep a
  // dangling pointer.
  if (p_new_path_find == p_path_find) return;
  if (p_path_find != nullptr) {
    // The manager has to let go of the search before its memory is freed.
    PathManager::getInstance().removeSearch(p_path_find);
    delete p_path_find;
  }
  p_path_find = p_new_path_find;
}

int Object::setSolidness(Solidness new_solid) {
  if (new_solid == solidness) return 0;
  // The unsigned cast covers both ends in one comparison: -1 becomes a huge value and is rejected
  // just as 3 is.
  if (static_cast<unsigned int>(new_solid) > 2u) {
    LogManager::getInstance().writeLog(
        "Object::setSolidness(): Solidness %d not one of HARD, SOFT or SPECTRAL.",
        static_cast<int>(new_solid));
    return -1;
  }
  // On refusal the field keeps its old value, so the object and the world's lists still agree. The
  // altitude, activity and visibility setters follow the same order.
  if (sceneGraph().updateSolidness(this, new_solid) != 0) return -1;
  solidness = new_solid;
  modified |= SOLIDNESS;
  return 0;
}

void Object::setAvoidCollisions(bool avoid) {
  avoid_collisions = avoid;
  modified |= AVOID_COLLISIONS;
}

int Object::setAltitude(int new_altitude) {
  if (new_altitude == altitude) return 0;
  if (new_altitude < 0 || new_altitude > MAX_ALTITUDE) {
    LogManager::getInstance().writeLog(
        "Object::setAltitude(): Altitude %d not in range [%d,%d].  Ignored.", new_altitude, 0,
        MAX_ALTITUDE);
    return -1;
  }
  if (sceneGraph().updateAltitude(this, new_altitude) != 0) return -1;
  altitude = new_altitude;
  modified |= ALTITUDE;
  return 0;
}

void Object::setDirection(Vector new_direction) {
  direction = new_direction;
}

void Object::setVelocity(Vector new_velocity) {
  // The length must be read before `normalize` discards it: (3, 4) gives speed 5 and direction
  // (0.6, 0.8).
  speed = new_velocity.getMagnitude();
  new_velocity.normalize();
  direction = new_velocity;
  modified |= SPEED | DIRECTION;
}

void Object::setAcceleration(Vector new_acceleration) {
  acceleration = new_acceleration;
  modified |= ACCELERATION;
}

int Object::setActive(bool active) {
  if (active == is_active) return 0;
  if (sceneGraph().updateActive(this, active) != 0) return -1;
  is_active = active;
  modified |= ACTIVE;
  return 0;
}

int Object::setVisible(bool visible) {
  if (visible == isVisible()) return 0;
  if (sceneGraph().updateVisible(this, visible) != 0) return -1;
  is_visible = visible;
  modified |= VISIBLE;
  return 0;
}

void Object::setBox(Box new_box) {
  // An equal box returns early, which also spares the object from losing its place in the world's
  // lists.
  if (new_box == box) return;
  SceneGraph &scene_graph = sceneGraph();
  // The object leaves under its old box and re-enters under the new one. Changing the box first
  // would make the grid look for it in the wrong cells and leave stale entries behind.
  scene_graph.removeObject(this);
  box = new_box;
  scene_graph.insertObject(this);
  modified |= BOX;
}

int Object::setSprite(std::string sprite_label) {
  Sprite *p_sprite = ResourceManager::getInstance().getSprite(sprite_label);
  // An unknown label leaves the present animation and box untouched.
  if (!p_sprite) {
    LogManager::getInstance().writeLog("Object::setSprite(): Warning! Sprite '%s' not found",
                                       sprite_label.c_str());
    return -1;
  }
  animation.setSprite(p_sprite);
  setBox(animation.getBox());
  return 0;
}

void Object::setAnimation(Animation new_animation, bool take_box) {
  animation = new_animation;
  modified |= ANIMATION;
  if (take_box) setBox(animation.getBox());
}

int Object::draw() {
  const int result = animation.draw(position);
  if (shape.getType() != UNDEFINED_SHAPE) shape.draw(position);
  return result;
}

void Object::setShape(Shape new_shape) {
  shape = new_shape;
  modified |= SHAPE;
}

void Object::setFollowPath(bool follow) {
  follow_path = follow;
  // A finished path has no current waypoint to aim at, so the direction is then left as it is.
  if (!path.isDone()) {
    Vector toward = path.getCurrent() - position;
    toward.normalize();
    setDirection(toward);
  }
  modified |= FOLLOW_PATH;
}

void Object::setSpeed(float new_speed) {
  speed = new_speed;
  modified |= SPEED;
}

Vector Object::getVelocity() const {
  Vector v = direction;
  v.scale(speed);
  return v;
}

Vector Object::predictPosition() const {
  return position + getVelocity();
}

void Object::setPath(Path new_path) {
  path = new_path;
  modified |= PATH;
}

bool Object::streamMayRegister(const std::string &event_type) const {
  const Manager &manager = managerFor(event_type);
  // A type already listed takes no new slot in the manager's table, so it passes even when the
  // table is full.
  return manager.hasEventType(event_type) || manager.getEventTypeCount() < MAX_STREAM_EVENTS;
}

int Object::registerInterest(std::string event_type) {
  if (static_cast<int>(event_names.size()) >= MAX_OBJ_EVENTS) {
    LogManager::getInstance().writeLog(
        "Object::registerInterest(): maximum (%d) reached, cannot register for event '%s'",
        MAX_OBJ_EVENTS, event_type.c_str());
    return -1;
  }
  // The manager is asked first and the name is recorded only once it accepts, so `event_names`
  // never claims an interest that was refused.
  if (managerFor(event_type).registerInterest(this, event_type) != 0) return -1;
  // A second registration for the same type is recorded once, as the manager lists it once.
  for (const std::string &name : event_names)
    if (name == event_type) return 0;
  event_names.push_back(event_type);
  modified |= EVENTS;
  return 0;
}

int Object::unregisterInterest(std::string event_type) {
  auto it = event_names.begin();
  while (it != event_names.end() && *it != event_type) ++it;
  if (it == event_names.end()) {
    LogManager::getInstance().writeLog(
        "Object::unregisterInterest(): event '%s' not previously registered", event_type.c_str());
    return -1;
  }
  // If the manager refuses, the name stays recorded, which is what lets the destructor try again.
  if (managerFor(event_type).unregisterInterest(this, event_type) != 0) return -1;
  event_names.erase(it);
  modified |= EVENTS;
  return 0;
}

void Object::advancePath() {
  if (!follow_path) return;
  // The reach is three quarters of one step's travel. At speed 1 it is 0.75: a waypoint 0.5 away
  // is landed on at once, and if the next lies 1 further on, the object only turns toward it.
  const double reach = static_cast<double>(speed * 3.0f) * 0.25;
  // An infinite or NaN speed reaches every waypoint at once: the object lands on the
  // last one without visiting each (a path may hold millions of them).
  const bool reaches_all = std::isnan(reach) || (std::isinf(reach) && reach > 0);
  if (reaches_all && !path.isDone() && path.getIndex() >= 0) {
    setPosition(path.getWaypoints().back());
    path.finish();
    modified |= PATH;
  }
  while (!path.isDone()) {
    const Vector waypoint = path.getCurrent();
    const float d = distance(position, waypoint);
    // Too far to land on in this step, so the object is just aimed; the actual travel comes from
    // its velocity.
    if (static_cast<double>(d) > reach) {
      Vector toward = waypoint - position;
      toward.normalize();
      setDirection(toward);
      return;
    }
    setPosition(waypoint);
    path.advance();
    modified |= PATH;
  }
  // A zero direction stops the object while its speed value is kept for the next path. The path is
  // done by now, so `setFollowPath` does not turn the object again.
  setDirection(Vector(0, 0));
  setFollowPath(false);
}

void Object::applyAcceleration() {
  // Returning early keeps an unaccelerated object from being marked as changed in speed and
  // direction on every step. It also preserves the direction of an object at speed 0, which could
  // not be recovered from a zero velocity.
  if (acceleration == Vector(0, 0)) return;
  setVelocity(getVelocity() + acceleration);
}

}  // namespace kx
