// The byte stream of an object's attributes: a 4-byte attribute mask, then each
// selected attribute in a fixed order (not the order of the bits: DIRECTION comes
// before SPEED and FOLLOW_PATH before PATH). See core/internal/SerializeBytes.h for the widths.
//
// One table lists the attributes in stream order; each row knows how to write its
// attribute, read it back through the object's setters, and show it in the log.

#include <cstdint>
#include <cstdio>

#include "core/LogManager.h"
#include "core/internal/SerializeBytes.h"
#include "core/utility.h"
#include "world/Object.h"

namespace kx {

struct ObjectCodec {
  /// What a read carries from one attribute to the next.
  struct Reading {
    unsigned int mask;
    Box received_box;
  };
  using Write = void (*)(Object &, std::stringstream *);
  using Read = void (*)(Object &, std::stringstream *, Reading &);
  using Text = std::string (*)(const Object &);
  struct Entry {
    unsigned int bit;
    const char *name;
    Write write;
    Read read;
    Text text;  // the value for the log line; none where the row logs for itself
  };
  static const Entry TABLE[];

  static std::string intText(int value) { return std::to_string(value); }
  static std::string boolText(bool value) { return bytes::boolText(value); }

  // Every read starts from the current value, so a read that fails changes nothing.
  static void readBool(std::stringstream *p_ss, bool current, void (*apply)(Object &, bool),
                       Object &o) {
    bool b = current;
    bytes::readBool(p_ss, b);
    apply(o, b);
  }
  static void readInt(std::stringstream *p_ss, int current, void (*apply)(Object &, int),
                      Object &o) {
    int value = current;
    bytes::readInt(p_ss, value);
    apply(o, value);
  }
  static Vector readVector(std::stringstream *p_ss, Vector current) {
    current.deserialize(p_ss);
    return current;
  }

  static void writeEvents(Object &o, std::stringstream *p_ss);
  static void readEvents(Object &o, std::stringstream *p_ss, Reading &);
  static void readAnimation(Object &o, std::stringstream *p_ss, Reading &r);
};

void ObjectCodec::writeEvents(Object &o, std::stringstream *p_ss) {
  const LogManager &lm = LogManager::getInstance();
  const std::vector<std::string> &event_names = o.getEventNames();
  const int count = static_cast<int>(event_names.size());
  bytes::writeInt(p_ss, count);
  lm.writeLog(25, "\tEVENTS: %d", count);
  for (const std::string &name : event_names) {
    bytes::writeString(p_ss, name);
    lm.writeLog(25, "\t\t%s (size %d)", name.c_str(), static_cast<int>(name.size()));
  }
}

void ObjectCodec::readEvents(Object &o, std::stringstream *p_ss, Reading &) {
  const LogManager &lm = LogManager::getInstance();
  for (int i = o.getEventCount() - 1; i >= 0; i--) {
    if (i >= o.getEventCount()) continue;
    const std::string name = o.getEventNames()[static_cast<std::size_t>(i)];
    o.unregisterInterest(name);
  }
  int count = 0;
  bytes::readInt(p_ss, count);
  lm.writeLog(25, "\tEVENTS: %d", count);
  if (count > MAX_OBJ_EVENTS) {
    // More names than an object can hold: the rest of the stream cannot be trusted.
    lm.writeLog("Object::deserialize(): Error! %d interests, more than %d.", count, MAX_OBJ_EVENTS);
    p_ss->setstate(std::ios::failbit);
    count = 0;
  }
  for (int i = 0; i < count; i++) {
    std::uint64_t length = 0;
    if (!bytes::readLength(p_ss, length)) break;
    lm.writeLog(25, "\t\tsize %d", static_cast<int>(length));
    std::string name;
    if (!bytes::readChars(p_ss, length, name)) break;
    if (!o.streamMayRegister(name) || o.registerInterest(name) != 0)
      lm.writeLog("Object::deserialize(): Error! Register interest: %s", name.c_str());
  }
}

void ObjectCodec::readAnimation(Object &o, std::stringstream *p_ss, Reading &r) {
  Animation a;
  if (a.deserialize(p_ss) != 0) return;
  o.setAnimation(a, true);
  if (!a.getName().empty()) {
    const int index = a.getIndex();
    o.setSprite(a.getName());
    Animation rebuilt = o.getAnimation();
    rebuilt.setIndex(index);
    o.setAnimation(rebuilt, true);
  }
  // Taking the animation's box must not undo a box that arrived in the same
  // stream: without a sprite it would fall back to one cell.
  if (r.mask & BOX) o.setBox(r.received_box);
}

// In stream order. A pure table: one row per attribute.
const ObjectCodec::Entry ObjectCodec::TABLE[] = {
    {ID, "ID", [](Object &o, std::stringstream *s) { bytes::writeInt(s, o.id); },
     [](Object &o, std::stringstream *s, Reading &) {
       readInt(
           s, o.id, [](Object &t, int v) { t.setId(v); }, o);
     },
     [](const Object &o) { return intText(o.id); }},
    {ACTIVE, "ACTIVE", [](Object &o, std::stringstream *s) { bytes::writeBool(s, o.isActive()); },
     [](Object &o, std::stringstream *s, Reading &) {
       readBool(
           s, o.isActive(), [](Object &t, bool v) { t.setActive(v); }, o);
     },
     [](const Object &o) { return boolText(o.isActive()); }},
    {VISIBLE, "VISIBLE",
     [](Object &o, std::stringstream *s) { bytes::writeBool(s, o.is_visible != 0); },
     [](Object &o, std::stringstream *s, Reading &) {
       readBool(
           s, o.is_visible != 0, [](Object &t, bool v) { t.setVisible(v); }, o);
     },
     [](const Object &o) { return boolText(o.is_visible != 0); }},
    {EVENTS, "EVENTS", writeEvents, readEvents, nullptr},
    {BOX, "BOX", [](Object &o, std::stringstream *s) { o.box.serialize(s); },
     [](Object &o, std::stringstream *s, Reading &r) {
       r.received_box.deserialize(s);
       o.setBox(r.received_box);
     },
     [](const Object &o) { return o.box.toString(); }},
    {POSITION, "POSITION", [](Object &o, std::stringstream *s) { o.position.serialize(s); },
     [](Object &o, std::stringstream *s, Reading &) { o.setPosition(readVector(s, o.position)); },
     [](const Object &o) { return o.position.toString(); }},
    {TYPE, "TYPE", [](Object &o, std::stringstream *s) { bytes::writeString(s, o.type->first); },
     [](Object &o, std::stringstream *s, Reading &) {
       std::string new_type;
       if (bytes::readString(s, new_type)) o.setType(new_type);
     },
     [](const Object &o) { return o.type->first; }},
    {ANIMATION, "ANIMATION", [](Object &o, std::stringstream *s) { o.getAnimation().serialize(s); },
     readAnimation, [](const Object &o) { return o.getAnimation().toString(); }},
    {ALTITUDE, "ALTITUDE",
     [](Object &o, std::stringstream *s) { bytes::writeInt(s, o.getAltitude()); },
     [](Object &o, std::stringstream *s, Reading &) {
       readInt(
           s, o.getAltitude(), [](Object &t, int v) { t.setAltitude(v); }, o);
     },
     [](const Object &o) { return intText(o.getAltitude()); }},
    {SOLIDNESS, "SOLIDNESS",
     [](Object &o, std::stringstream *s) {
       bytes::writeInt(s, static_cast<int>(o.getSolidness()));
     },
     [](Object &o, std::stringstream *s, Reading &) {
       // setSolidness refuses anything but HARD, SOFT and SPECTRAL.
       readInt(
           s, static_cast<int>(o.getSolidness()),
           [](Object &t, int v) { t.setSolidness(static_cast<Solidness>(v)); }, o);
     },
     [](const Object &o) { return toString(o.getSolidness()); }},
    {NO_SOFT, "NO_SOFT",
     [](Object &o, std::stringstream *s) { bytes::writeBool(s, o.getNoSoft()); },
     [](Object &o, std::stringstream *s, Reading &) {
       readBool(
           s, o.getNoSoft(), [](Object &t, bool v) { t.no_soft = v ? 1 : 0; }, o);
     },
     [](const Object &o) { return boolText(o.getNoSoft()); }},
    {DIRECTION, "DIRECTION", [](Object &o, std::stringstream *s) { o.direction.serialize(s); },
     [](Object &o, std::stringstream *s, Reading &) { o.setDirection(readVector(s, o.direction)); },
     [](const Object &o) { return o.direction.toString(); }},
    {SPEED, "SPEED", [](Object &o, std::stringstream *s) { bytes::writeFloat(s, o.speed); },
     [](Object &o, std::stringstream *s, Reading &) { bytes::readFloat(s, o.speed); },
     [](const Object &o) {
       char text[64];
       std::snprintf(text, sizeof(text), "%f", static_cast<double>(o.speed));
       return std::string(text);
     }},
    {ACCELERATION, "ACCELERATION",
     [](Object &o, std::stringstream *s) { o.getAcceleration().serialize(s); },
     [](Object &o, std::stringstream *s, Reading &) {
       o.setAcceleration(readVector(s, o.getAcceleration()));
     },
     [](const Object &o) { return o.getAcceleration().toString(); }},
    {SHAPE, "SHAPE", [](Object &o, std::stringstream *s) { o.getShape().serialize(s); },
     [](Object &o, std::stringstream *s, Reading &) {
       Shape shape;
       shape.deserialize(s);
       o.setShape(shape);
     },
     [](const Object &o) { return o.getShape().toString(); }},
    {FOLLOW_PATH, "FOLLOW_PATH",
     [](Object &o, std::stringstream *s) { bytes::writeBool(s, o.getFollowPath()); },
     [](Object &o, std::stringstream *s, Reading &) {
       // turns toward the old path's current waypoint
       readBool(
           s, o.getFollowPath(), [](Object &t, bool v) { t.setFollowPath(v); }, o);
     },
     [](const Object &o) { return boolText(o.getFollowPath()); }},
    {PATH, "PATH", [](Object &o, std::stringstream *s) { o.getPath().serialize(s); },
     [](Object &o, std::stringstream *s, Reading &) {
       Path p;
       if (p.deserialize(s) == 0) o.setPath(p);
     },
     [](const Object &o) { return o.getPath().toString(); }},
    {AVOID_COLLISIONS, "AVOID_COLLISIONS",
     [](Object &o, std::stringstream *s) { bytes::writeBool(s, o.getAvoidCollisions()); },
     [](Object &o, std::stringstream *s, Reading &) {
       readBool(
           s, o.getAvoidCollisions(), [](Object &t, bool v) { t.setAvoidCollisions(v); }, o);
     },
     [](const Object &o) { return boolText(o.getAvoidCollisions()); }},
};

namespace {

// "\tNAME: value" at level 25. The text of some values (a long path) costs more than the
// rest of the stream, so it is made only when it will be logged.
void logValue(const ObjectCodec::Entry &entry, const Object &o) {
  const LogManager &lm = LogManager::getInstance();
  if (entry.text == nullptr || lm.getLogLevel() < 25) return;
  lm.writeLog(25, "\t%s: %s", entry.name, entry.text(o).c_str());
}

}  // namespace

int Object::serialize(std::stringstream *p_ss, unsigned int attr) {
  LogManager &lm = LogManager::getInstance();
  lm.writeLog(20, "Object::serialize(): attr is %u, modified is %u (%s)", attr, modified,
              bytes::boolText(modified != 0));
  lm.writeLog(25, "\t%s", toBitString(attr).c_str());

  const unsigned int mask = attr != 0 ? attr : modified;
  bytes::writeU32(p_ss, mask);
  for (const ObjectCodec::Entry &entry : ObjectCodec::TABLE) {
    if (!bytes::selected(attr, modified, entry.bit)) continue;
    entry.write(*this, p_ss);
    modified &= ~entry.bit;
    logValue(entry, *this);
  }
  return checkStream("Object::serialize()", *p_ss);
}

int Object::deserialize(std::stringstream *p_ss, unsigned int *p_a) {
  LogManager &lm = LogManager::getInstance();
  std::uint32_t read_mask = 0;
  bytes::readU32(p_ss, read_mask);
  if (p_a != nullptr) *p_a = read_mask;
  lm.writeLog(20, "Object::deserialize(): attr %u (%s)", read_mask, toBitString(read_mask).c_str());

  ObjectCodec::Reading reading{read_mask, box};
  for (const ObjectCodec::Entry &entry : ObjectCodec::TABLE) {
    if ((read_mask & entry.bit) == 0) continue;
    entry.read(*this, p_ss, reading);
    logValue(entry, *this);
  }

  modified = 0;  // what just arrived is not a change to report
  lm.writeLog(20, "Object::deserialize(): done checking all types.");
  return checkStream("Object::deserialize()", *p_ss);
}

}  // namespace kx
