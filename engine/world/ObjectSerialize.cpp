// The byte stream of an object's attributes: a 4-byte attribute mask, then each
// selected attribute in a fixed order (not the order of the bits: DIRECTION comes
// before SPEED and FOLLOW_PATH before PATH). See core/internal/SerializeBytes.h for the widths.

#include <cstdint>

#include "core/LogManager.h"
#include "core/internal/SerializeBytes.h"
#include "core/utility.h"
#include "world/Object.h"

namespace kx {

int Object::serialize(std::stringstream *p_ss, unsigned int attr) {
  LogManager &lm = LogManager::getInstance();
  lm.writeLog(20, "Object::serialize(): attr is %u, modified is %u (%s)", attr, modified,
              bytes::boolText(modified != 0));
  lm.writeLog(25, "\t%s", toBitString(attr).c_str());

  const unsigned int mask = attr != 0 ? attr : modified;
  bytes::writeU32(p_ss, mask);

  if (bytes::selected(attr, modified, ID)) {
    bytes::writeInt(p_ss, id);
    modified &= ~ID;
    lm.writeLog(25, "\tID: %d", id);
  }
  if (bytes::selected(attr, modified, ACTIVE)) {
    bytes::writeBool(p_ss, is_active);
    modified &= ~ACTIVE;
    lm.writeLog(25, "\tACTIVE: %s", bytes::boolText(is_active));
  }
  if (bytes::selected(attr, modified, VISIBLE)) {
    bytes::writeBool(p_ss, is_visible);
    modified &= ~VISIBLE;
    lm.writeLog(25, "\tVISIBLE: %s", bytes::boolText(is_visible));
  }
  if (bytes::selected(attr, modified, EVENTS)) {
    const int count = static_cast<int>(event_names.size());
    bytes::writeInt(p_ss, count);
    lm.writeLog(25, "\tEVENTS: %d", count);
    for (const std::string &name : event_names) {
      bytes::writeString(p_ss, name);
      lm.writeLog(25, "\t\t%s (size %d)", name.c_str(), static_cast<int>(name.size()));
    }
    modified &= ~EVENTS;
  }
  if (bytes::selected(attr, modified, BOX)) {
    box.serialize(p_ss);
    modified &= ~BOX;
    lm.writeLog(25, "\tBOX: %s", box.toString().c_str());
  }
  if (bytes::selected(attr, modified, POSITION)) {
    position.serialize(p_ss);
    modified &= ~POSITION;
    lm.writeLog(25, "\tPOSITION: %s", position.toString().c_str());
  }
  if (bytes::selected(attr, modified, TYPE)) {
    bytes::writeString(p_ss, type);
    modified &= ~TYPE;
    lm.writeLog(25, "\tTYPE: %s", type.c_str());
  }
  if (bytes::selected(attr, modified, ANIMATION)) {
    animation.serialize(p_ss);
    modified &= ~ANIMATION;
    lm.writeLog(25, "\tANIMATION: %s", animation.toString().c_str());
  }
  if (bytes::selected(attr, modified, ALTITUDE)) {
    bytes::writeInt(p_ss, altitude);
    modified &= ~ALTITUDE;
    lm.writeLog(25, "\tALTITUDE: %d", altitude);
  }
  if (bytes::selected(attr, modified, SOLIDNESS)) {
    bytes::writeInt(p_ss, static_cast<int>(solidness));
    modified &= ~SOLIDNESS;
    lm.writeLog(25, "\tSOLIDNESS: %s", toString(solidness).c_str());
  }
  if (bytes::selected(attr, modified, NO_SOFT)) {
    bytes::writeBool(p_ss, no_soft);
    modified &= ~NO_SOFT;
    lm.writeLog(25, "\tNO_SOFT: %s", bytes::boolText(no_soft));
  }
  if (bytes::selected(attr, modified, DIRECTION)) {
    direction.serialize(p_ss);
    modified &= ~DIRECTION;
    lm.writeLog(25, "\tDIRECTION: %s", direction.toString().c_str());
  }
  if (bytes::selected(attr, modified, SPEED)) {
    bytes::writeFloat(p_ss, speed);
    modified &= ~SPEED;
    lm.writeLog(25, "\tSPEED: %f", static_cast<double>(speed));
  }
  if (bytes::selected(attr, modified, ACCELERATION)) {
    acceleration.serialize(p_ss);
    modified &= ~ACCELERATION;
    lm.writeLog(25, "\tACCELERATION: %s", acceleration.toString().c_str());
  }
  if (bytes::selected(attr, modified, SHAPE)) {
    shape.serialize(p_ss);
    modified &= ~SHAPE;
    lm.writeLog(25, "\tSHAPE: %s", shape.toString().c_str());
  }
  if (bytes::selected(attr, modified, FOLLOW_PATH)) {
    bytes::writeBool(p_ss, follow_path);
    modified &= ~FOLLOW_PATH;
    lm.writeLog(25, "\tFOLLOW_PATH: %s", bytes::boolText(follow_path));
  }
  if (bytes::selected(attr, modified, PATH)) {
    path.serialize(p_ss);
    modified &= ~PATH;
    // The text of a long path costs more than the rest of the stream: only when logged.
    if (lm.getLogLevel() >= 25) lm.writeLog(25, "\tPATH: %s", path.toString().c_str());
  }
  if (bytes::selected(attr, modified, AVOID_COLLISIONS)) {
    bytes::writeBool(p_ss, avoid_collisions);
    modified &= ~AVOID_COLLISIONS;
    lm.writeLog(25, "\tAVOID_COLLISIONS: %s", bytes::boolText(avoid_collisions));
  }
  return checkStream("Object::serialize()", *p_ss);
}

int Object::deserialize(std::stringstream *p_ss, unsigned int *p_a) {
  LogManager &lm = LogManager::getInstance();
  unsigned int local_mask = 0;
  unsigned int &mask = p_a != nullptr ? *p_a : local_mask;
  mask = 0;
  std::uint32_t read_mask = 0;
  bytes::readU32(p_ss, read_mask);
  mask = read_mask;
  lm.writeLog(20, "Object::deserialize(): attr %u (%s)", mask, toBitString(mask).c_str());

  // Every value starts as the current one, so a read that fails changes nothing.
  if (mask & ID) {
    int new_id = id;
    bytes::readInt(p_ss, new_id);
    setId(new_id);
    lm.writeLog(25, "\tID: %d", id);
  }
  if (mask & ACTIVE) {
    bool b = is_active;
    bytes::readBool(p_ss, b);
    setActive(b);
    lm.writeLog(25, "\tACTIVE: %s", bytes::boolText(is_active));
  }
  if (mask & VISIBLE) {
    bool b = is_visible;
    bytes::readBool(p_ss, b);
    setVisible(b);
    lm.writeLog(25, "\tVISIBLE: %s", bytes::boolText(is_visible));
  }
  if (mask & EVENTS) {
    for (int i = static_cast<int>(event_names.size()) - 1; i >= 0; i--) {
      if (i >= static_cast<int>(event_names.size())) continue;
      const std::string name = event_names[static_cast<std::size_t>(i)];
      unregisterInterest(name);
    }
    int count = 0;
    bytes::readInt(p_ss, count);
    lm.writeLog(25, "\tEVENTS: %d", count);
    if (count > MAX_OBJ_EVENTS) {
      // More names than an object can hold: the rest of the stream cannot be trusted.
      lm.writeLog("Object::deserialize(): Error! %d interests, more than %d.", count,
                  MAX_OBJ_EVENTS);
      p_ss->setstate(std::ios::failbit);
      count = 0;
    }
    for (int i = 0; i < count; i++) {
      std::uint64_t length = 0;
      if (!bytes::readLength(p_ss, length)) break;
      lm.writeLog(25, "\t\tsize %d", static_cast<int>(length));
      std::string name;
      if (!bytes::readChars(p_ss, length, name)) break;
      if (!streamMayRegister(name) || registerInterest(name) != 0)
        lm.writeLog("Object::deserialize(): Error! Register interest: %s", name.c_str());
    }
  }
  Box received_box = box;
  if (mask & BOX) {
    received_box.deserialize(p_ss);
    setBox(received_box);
    lm.writeLog(25, "\tBOX: %s", box.toString().c_str());
  }
  if (mask & POSITION) {
    Vector v = position;
    v.deserialize(p_ss);
    setPosition(v);
    lm.writeLog(25, "\tPOSITION: %s", position.toString().c_str());
  }
  if (mask & TYPE) {
    std::string new_type;
    if (bytes::readString(p_ss, new_type)) setType(new_type);
    lm.writeLog(25, "\tTYPE: %s", type.c_str());
  }
  if (mask & ANIMATION) {
    Animation a;
    if (a.deserialize(p_ss) == 0) {
      setAnimation(a, true);
      if (!a.getName().empty()) {
        const int index = a.getIndex();
        setSprite(a.getName());
        Animation rebuilt = getAnimation();
        rebuilt.setIndex(index);
        setAnimation(rebuilt, true);
      }
      // Taking the animation's box must not undo a box that arrived in the same
      // stream: without a sprite it would fall back to one cell.
      if (mask & BOX) setBox(received_box);
    }
    lm.writeLog(25, "\tANIMATION: %s", animation.toString().c_str());
  }
  if (mask & ALTITUDE) {
    int a = altitude;
    bytes::readInt(p_ss, a);
    setAltitude(a);
    lm.writeLog(25, "\tALTITUDE: %d", altitude);
  }
  if (mask & SOLIDNESS) {
    int s = static_cast<int>(solidness);
    bytes::readInt(p_ss, s);
    // setSolidness refuses anything but HARD, SOFT and SPECTRAL.
    setSolidness(static_cast<Solidness>(s));
    lm.writeLog(25, "\tSOLIDNESS: %s", toString(solidness).c_str());
  }
  if (mask & NO_SOFT) {
    bool b = no_soft;
    bytes::readBool(p_ss, b);
    no_soft = b;
    lm.writeLog(25, "\tNO_SOFT: %s", bytes::boolText(no_soft));
  }
  if (mask & DIRECTION) {
    Vector v = direction;
    v.deserialize(p_ss);
    setDirection(v);
    lm.writeLog(25, "\tDIRECTION: %s", direction.toString().c_str());
  }
  if (mask & SPEED) {
    bytes::readFloat(p_ss, speed);
    lm.writeLog(25, "\tSPEED: %f", static_cast<double>(speed));
  }
  if (mask & ACCELERATION) {
    Vector v = acceleration;
    v.deserialize(p_ss);
    setAcceleration(v);
    lm.writeLog(25, "\tACCELERATION: %s", acceleration.toString().c_str());
  }
  if (mask & SHAPE) {
    Shape s;
    s.deserialize(p_ss);
    setShape(s);
    lm.writeLog(25, "\tSHAPE: %s", shape.toString().c_str());
  }
  if (mask & FOLLOW_PATH) {
    bool b = follow_path;
    bytes::readBool(p_ss, b);
    setFollowPath(b);  // turns toward the old path's current waypoint
    lm.writeLog(25, "\tFOLLOW_PATH: %s", bytes::boolText(follow_path));
  }
  if (mask & PATH) {
    Path p;
    if (p.deserialize(p_ss) == 0) setPath(p);
    // The text of a long path costs more than the rest of the stream: only when logged.
    if (lm.getLogLevel() >= 25) lm.writeLog(25, "\tPATH: %s", path.toString().c_str());
  }
  if (mask & AVOID_COLLISIONS) {
    bool b = avoid_collisions;
    bytes::readBool(p_ss, b);
    setAvoidCollisions(b);
    lm.writeLog(25, "\tAVOID_COLLISIONS: %s", bytes::boolText(avoid_collisions));
  }

  modified = 0;  // what just arrived is not a change to report
  lm.writeLog(20, "Object::deserialize(): done checking all types.");
  return checkStream("Object::deserialize()", *p_ss);
}

}  // namespace kx
