/*
 * Keeps an object's attributes in step with the scene graph that files it by them. Setters such as
 * setPosition and setAltitude call the graph while the field still holds the old value, and only
 * then store the new one and mark its bit in modified. Event interests go to the manager that owns
 * the event type, and the object keeps the names so that its destructor can withdraw them. Less
 * common state sits in an Extra block made by getExtra, and readers treat its absence as default
 * values. A path event supplies a path, which advancePath turns into directions.
 */
#include "world/Object.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/utility.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "input/InputManager.h"
#include "world/EventPath.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

// Ids are never reused while the program runs: the counter is not reset by any
// start-up or shut-down.
int next_id = 1;

// The manager that owns an event type: input events go to the input manager, the step
// to the game manager, the network family to the network manager, everything else
// (path, view and game-defined events) to the world manager.
Object::UpperLayers upper_layers;  // set by the engine's wiring

Manager &managerFor(const std::string &event_type) {
  if (event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT) return InputManager::getInstance();
  if (event_type == STEP_EVENT) return GameManager::getInstance();
  // The hook may be unset, or return null for a type it does not own; both cases fall through to
  // the world manager.
  Manager *p_upper = upper_layers.event_manager ? upper_layers.event_manager(event_type) : nullptr;
  if (p_upper) return *p_upper;
  return WorldManager::getInstance();
}

SceneGraph &sceneGraph() {
  return WorldManager::getInstance().getSceneGraph();
}

// Type names, each held once with the number of objects of that type; a name goes when
// its last object changes type or is deleted. Never destroyed, so objects that outlive
// the program's statics can still leave their type.
using TypeName = std::pair<const std::string, long>;
// Objects hold pointers to the entries. That works because an unordered_map never moves its
// elements, even when it rehashes.
std::unordered_map<std::string, long> &typeNames() {
  static auto *p_names = new std::unordered_map<std::string, long>;
  return *p_names;
}

const std::string UNDEFINED_TYPE = "(Undefined)";

TypeName *takeTypeName(const std::string &name) {
  TypeName &entry = *typeNames().try_emplace(name, 0).first;
  entry.second++;
  return &entry;
}

// The entry is destroyed with its last count, so the caller must not use p_name afterwards.
void dropTypeName(TypeName *p_name) {
  if (--p_name->second == 0) typeNames().erase(p_name->first);
}

// The undefined type is taken once for good: most objects start with it.
TypeName *undefinedType() {
  // This count belongs to no object, so the entry never falls to zero and the cached pointer stays
  // valid.
  static TypeName *p_undefined = takeTypeName(UNDEFINED_TYPE);
  return p_undefined;
}

const std::vector<std::string> NO_EVENT_NAMES;

}  // namespace

// The default box reaches from -0.5 to 0.49 around the position, so at the initial (1, 1) it
// covers 0.5 to 1.49 on both axes.
Object::Object()
    : box(Vector(-0.5f, -0.5f), 0.99f, 0.99f),
      position(1, 1),
      speed(0),
      id(next_id < std::numeric_limits<int>::max() ? next_id++ : next_id),  // never overflows
      modified(ALL_OBJECT_ATTRIBUTES),
      altitude(MAX_ALTITUDE / 2),
      solidness(HARD),
      is_active(1),
      is_visible(1),
      no_soft(0),
      follow_path(0),
      avoid_collisions(0),
      filed(0),
      marked(0),
      view_kind(0),
      anim_wide(0),
      indexed(0),
      type(undefinedType()),
      p_anim_sprite(nullptr),
      anim_index(0),
      anim_slowdown(0),
      draw_order(0) {
  // undefinedType() does not count its caller, so the object adds its own count here; dropTypeName
  // in the destructor or in setType takes it back.
  type->second++;
  WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
  if (p_extra) {
    // Last registered first. A refused unregistration must not keep the loop going.
    std::vector<std::string> &event_names = p_extra->event_names;
    // unregisterInterest erases the name it withdraws, so walking backwards keeps the remaining
    // indices valid, and the bound is tested again in case the list has shrunk further.
    for (int i = static_cast<int>(event_names.size()) - 1; i >= 0; i--) {
      if (i >= static_cast<int>(event_names.size())) continue;
      // A copy is needed because the string in the list is destroyed when its entry is erased.
      const std::string name = event_names[static_cast<std::size_t>(i)];
      if (unregisterInterest(name) != 0) managerFor(name).unregisterInterest(this, name);
    }
    // Names whose unregistration was refused are still listed at this point.
    event_names.clear();
    setPathFind(nullptr);
  }
  WorldManager::getInstance().removeObject(this);
  // The type goes last: getType() reads the shared entry, which may vanish with this count, so it
  // has to outlast the removal from the world.
  dropTypeName(type);
}

// Creates the block on first use, so code that only reads should test p_extra instead of calling
// this. The shape is explicitly made undefined because draw() tests for that type.
Object::Extra &Object::getExtra() {
  if (!p_extra) {
    p_extra = std::make_unique<Extra>();
    p_extra->shape.setType(UNDEFINED_SHAPE);
  }
  return *p_extra;
}

std::string Object::getType() const {
  return type->first;
}

Vector Object::getAcceleration() const {
  return p_extra ? p_extra->acceleration : Vector();
}

Animation Object::getAnimation() const {
  Animation a;
  a.setSprite(p_anim_sprite);
  if (p_extra && p_extra->animation_named) a.setName(p_extra->animation_name);
  a.setIndex(animIndex());
  a.setSlowdownCount(animSlowdown());
  return a;
}

void Object::becomeViewObject() {
  if (view_kind) return;
  sceneGraph().updateViewObject(this);
  view_kind = 1;
}

// Counters from 0 to 65535 stay in the compact 16-bit fields. If either is outside, say an index
// of 70000 or -1, both go to Extra as full ints. anim_wide tells which pair is current, so values
// left in the other pair are stale.
void Object::setAnimCounters(int index, int slowdown) {
  const bool fits = index >= 0 && index <= UINT16_MAX && slowdown >= 0 && slowdown <= UINT16_MAX;
  if (fits) {
    anim_index = static_cast<std::uint16_t>(index);
    anim_slowdown = static_cast<std::uint16_t>(slowdown);
    anim_wide = 0;
    return;
  }
  Extra &extra = getExtra();
  extra.anim_index = index;
  extra.anim_slowdown = slowdown;
  anim_wide = 1;
}

void Object::storeAnimation(const Animation &new_animation) {
  p_anim_sprite = new_animation.getSprite();
  setAnimCounters(new_animation.getIndex(), new_animation.getSlowdownCount());
  const std::string name = new_animation.getName();
  // A name equal to the sprite's label need not be stored, which spares most objects an Extra
  // block. Without a sprite, any non-empty name counts as the object's own.
  const bool named = p_anim_sprite != nullptr ? name != p_anim_sprite->getLabel() : !name.empty();
  if (named) {
    getExtra().animation_name = name;
    p_extra->animation_named = true;
  } else if (p_extra) {
    p_extra->animation_name.clear();
    p_extra->animation_named = false;
  }
}

Shape Object::getShape() const {
  if (p_extra) return p_extra->shape;
  Shape none;
  none.setType(UNDEFINED_SHAPE);
  return none;
}

Path Object::getPath() const {
  return p_extra ? p_extra->path : Path();
}

// The reference is to the live list, so registering or unregistering an interest while iterating
// over it invalidates the iteration.
const std::vector<std::string> &Object::getEventNames() const {
  return p_extra ? p_extra->event_names : NO_EVENT_NAMES;
}

// Takes back one step of the counter: after id 7 was handed out, next_id goes from 8 to 7 and the
// next object gets 7. The object holding that id must give it up, or two objects share it.
void Object::releaseLastId() {
  next_id--;
}

void Object::setNoSoft(bool new_no_soft) {
  no_soft = new_no_soft ? 1 : 0;
  modified |= NO_SOFT;
}

// Adopting an id at or above the counter moves the counter past it: with next_id 8, taking 20
// makes it 21, so later objects do not get 20 again.
void Object::setId(int new_id) {
  if (new_id == id) return;
  // The largest id leaves the counter where it is rather than overflowing it.
  if (new_id >= next_id && new_id < std::numeric_limits<int>::max()) next_id = new_id + 1;
  id = new_id;
  modified |= ID;
}

void Object::setType(std::string new_type) {
  sceneGraph().updateType(this, new_type);
  if (new_type != type->first) {
    // The new name is taken before the old one is dropped, so type still points to a live entry if
    // the insertion throws.
    TypeName *p_new = takeTypeName(new_type);
    dropTypeName(type);
    type = p_new;
  }
  modified |= TYPE;
}

int Object::setPosition(Vector new_position) {
  if (new_position == position) return 0;
  // The graph must hear of the move first: Grid::updatePosition works out the cells to leave from
  // getPosition(), and with the new position already stored it would look in the wrong cells.
  sceneGraph().updatePosition(this, new_position);
  position = new_position;
  modified |= POSITION;
  return 0;
}

// Returns 1 only for a path event it could read. p_e must not be null.
int Object::eventHandler(const Event *p_e) {
  if (p_e->getType() != PATH_EVENT) return 0;
  const auto *p_path_event = dynamic_cast<const EventPath *>(p_e);
  if (p_path_event == nullptr) {
    LogManager::getInstance().writeLog(
        "Object::eventHandler(): Error! Dynamic cast to EventPath failed.");
    return 0;
  }
  if (p_path_event->getResult() == PATH_FOUND) {
    setPath(p_path_event->getPath());
    setFollowPath(true);
  }
  // Either outcome ends the search, so it is released even when no path was found; in that case
  // the object keeps its earlier path.
  setPathFind(nullptr);
  return 1;
}

// The event_manager and release_search hooks may stay null; managerFor and setPathFind test them
// before calling.
void Object::setUpperLayers(const UpperLayers &upper) {
  upper_layers = upper;
}

void Object::setPathFind(PathFind *p_new_path_find) {
  // Setting the same search again must not release it, since the object would be left with a
  // released pointer.
  if (p_new_path_find == getPathFind()) return;
  PathFind *&p_path_find = getExtra().p_path_find;
  if (p_path_find != nullptr && upper_layers.release_search)
    upper_layers.release_search(p_path_find);
  p_path_find = p_new_path_find;
}

int Object::setSolidness(Solidness new_solid) {
  if (new_solid == solidness) return 0;
  // The unsigned cast lets one comparison reject both ends: -1 becomes a huge value and fails like
  // 3 does.
  if (static_cast<unsigned int>(new_solid) > 2u) {
    LogManager::getInstance().writeLog(
        "Object::setSolidness(): Solidness %d not one of HARD, SOFT or SPECTRAL.",
        static_cast<int>(new_solid));
    return -1;
  }
  if (sceneGraph().updateSolidness(this, new_solid) != 0) return -1;
  solidness = static_cast<unsigned char>(new_solid);
  modified |= SOLIDNESS;
  return 0;
}

void Object::setAvoidCollisions(bool avoid) {
  avoid_collisions = avoid ? 1 : 0;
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
  // The range check above comes before this narrowing, which keeps the value intact as long as
  // MAX_ALTITUDE fits a signed char.
  altitude = static_cast<signed char>(new_altitude);
  modified |= ALTITUDE;
  return 0;
}

void Object::setDirection(Vector new_direction) {
  direction = new_direction;
}

void Object::setVelocity(Vector new_velocity) {
  // The magnitude has to be read before normalize() discards it. A velocity of (3, 4) gives speed
  // 5 and direction (0.6, 0.8), from which getVelocity rebuilds (3, 4).
  speed = new_velocity.getMagnitude();
  new_velocity.normalize();
  direction = new_velocity;
  modified |= SPEED | DIRECTION;
}

void Object::setAcceleration(Vector new_acceleration) {
  // A zero acceleration creates no Extra block, but it still overwrites a value in an existing
  // one. setPath follows the same rule.
  if (p_extra || new_acceleration != Vector()) getExtra().acceleration = new_acceleration;
  modified |= ACCELERATION;
}

int Object::setActive(bool active) {
  if (active == is_active) return 0;
  // Grid::removeObject does nothing for an inactive object, so is_active keeps its old value until
  // the graph has done its part.
  if (sceneGraph().updateActive(this, active) != 0) return -1;
  is_active = active ? 1 : 0;
  modified |= ACTIVE;
  return 0;
}

int Object::setVisible(bool visible) {
  if (visible == isVisible()) return 0;
  if (sceneGraph().updateVisible(this, visible) != 0) return -1;
  is_visible = visible ? 1 : 0;
  modified |= VISIBLE;
  return 0;
}

void Object::setBox(Box new_box) {
  if (new_box == box) return;
  SceneGraph &scene_graph = sceneGraph();
  // The object leaves under its old box and returns under the new one. Grid::removeObject derives
  // the cells from the current box, so changing it first could leave entries behind in cells the
  // new box does not touch.
  scene_graph.removeObject(this);
  box = new_box;
  scene_graph.insertObject(this);
  modified |= BOX;
}

int Object::setSprite(std::string sprite_label) {
  Sprite *p_new_sprite = ResourceManager::getInstance().getSprite(sprite_label);
  if (!p_new_sprite) {
    LogManager::getInstance().writeLog("Object::setSprite(): Warning! Sprite '%s' not found",
                                       sprite_label.c_str());
    return -1;
  }
  Animation a = getAnimation();
  a.setSprite(p_new_sprite);
  storeAnimation(a);
  setBox(a.getBox());
  return 0;
}

// With take_box false the object keeps its present box, and its place in the scene graph is
// untouched.
void Object::setAnimation(Animation new_animation, bool take_box) {
  storeAnimation(new_animation);
  modified |= ANIMATION;
  if (take_box) setBox(new_animation.getBox());
}

int Object::draw() {
  int result = 0;
  if (p_anim_sprite != nullptr) {
    // The animation steps its frame as it draws.
    Animation a = getAnimation();
    result = a.draw(position);
    // The animation drawn is a temporary copy; without writing its counters back, the object would
    // show the same frame forever.
    setAnimCounters(a.getIndex(), a.getSlowdownCount());
  }
  if (p_extra && p_extra->shape.getType() != UNDEFINED_SHAPE) p_extra->shape.draw(position);
  return result;
}

void Object::setShape(Shape new_shape) {
  getExtra().shape = new_shape;
  modified |= SHAPE;
}

void Object::setFollowPath(bool follow) {
  follow_path = follow ? 1 : 0;
  // The turn towards the current waypoint depends only on the path being unfinished, not on
  // follow.
  if (p_extra && !p_extra->path.isDone()) {
    Vector toward = p_extra->path.getCurrent() - position;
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
  if (p_extra || new_path != Path()) getExtra().path = new_path;
  modified |= PATH;
}

bool Object::streamMayRegister(const std::string &event_type) const {
  // A type the manager already knows is accepted whatever the count; the limit applies only to
  // types that would be new to it.
  const Manager &manager = managerFor(event_type);
  return manager.hasEventType(event_type) || manager.getEventTypeCount() < MAX_STREAM_EVENTS;
}

// The limit is tested before anything else, so a full object is refused even for a type it already
// has. The name is recorded only once the manager has accepted.
int Object::registerInterest(std::string event_type) {
  if (getEventCount() >= MAX_OBJ_EVENTS) {
    LogManager::getInstance().writeLog(
        "Object::registerInterest(): maximum (%d) reached, cannot register for event '%s'",
        MAX_OBJ_EVENTS, event_type.c_str());
    return -1;
  }
  if (managerFor(event_type).registerInterest(this, event_type) != 0) return -1;
  // A second registration for the same type is recorded once, as the manager lists it once.
  std::vector<std::string> &event_names = getExtra().event_names;
  for (const std::string &name : event_names)
    if (name == event_type) return 0;
  event_names.push_back(event_type);
  modified |= EVENTS;
  return 0;
}

int Object::unregisterInterest(std::string event_type) {
  // Stands in for the list of an object without an Extra block. The search below fails on it at
  // once, so it is never modified.
  static std::vector<std::string> none;
  std::vector<std::string> &event_names = p_extra ? p_extra->event_names : none;
  auto it = event_names.begin();
  while (it != event_names.end() && *it != event_type) ++it;
  if (it == event_names.end()) {
    LogManager::getInstance().writeLog(
        "Object::unregisterInterest(): event '%s' not previously registered", event_type.c_str());
    return -1;
  }
  // If the manager refuses, the name stays listed, so the call can be repeated.
  if (managerFor(event_type).unregisterInterest(this, event_type) != 0) return -1;
  event_names.erase(it);
  modified |= EVENTS;
  return 0;
}

void Object::advancePath() {
  if (!follow_path) return;
  Path &path = getExtra().path;
  // The reach is three quarters of the speed. At speed 1, a waypoint 0.5 away is taken at once,
  // while one 1.0 away is only steered towards. Tripling happens in float, so a finite speed above
  // about 1.1e38 also becomes infinite here.
  const double reach = static_cast<double>(speed * 3.0f) * 0.25;
  // An infinite or NaN speed reaches every waypoint at once: the object lands on the
  // last one without visiting each (a path may hold millions of them).
  const bool reaches_all = std::isnan(reach) || (std::isinf(reach) && reach > 0);
  if (reaches_all && !path.isDone() && path.getIndex() >= 0) {
    setPosition(path.getWaypoints().back());
    path.finish();
    modified |= PATH;
  }
  // One call may pass several close waypoints, jumping onto each, until one lies beyond reach.
  // This only sets the direction towards that one; it does not travel the distance.
  while (!path.isDone()) {
    const Vector waypoint = path.getCurrent();
    const float d = distance(position, waypoint);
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
  // The path is done here, so setFollowPath does not turn the object again and the zero direction
  // stands.
  setDirection(Vector(0, 0));
  setFollowPath(false);
}

void Object::applyAcceleration() {
  // Returning early for zero also keeps the direction of an object at rest, which setVelocity
  // would otherwise rebuild from a zero vector.
  if (!p_extra || p_extra->acceleration == Vector(0, 0)) return;
  setVelocity(getVelocity() + p_extra->acceleration);
}

}  // namespace kx
