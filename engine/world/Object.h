#pragma once
/// \file
/// Object: the base of everything that lives in the game world.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Box.h"
#include "core/Event.h"
#include "core/Vector.h"
#include "graphics/Animation.h"
#include "graphics/Shape.h"
#include "world/Path.h"

namespace kx {

class Manager;
class PathFind;
class Sprite;

/// How an object takes part in collisions.
enum Solidness : int {
  HARD = 0,      ///< collides; two HARD objects block each other
  SOFT = 1,      ///< collides but blocks only objects with the no-soft flag
  SPECTRAL = 2,  ///< never collides
};

/// Drawing layers run from 0 (drawn first) to MAX_ALTITUDE (drawn last, on top).
const int MAX_ALTITUDE = 4;
/// The most event types one object may be interested in.
const int MAX_OBJ_EVENTS = 100;

/// Bits of the modified mask: which attributes changed since the last serialization.
enum ObjectAttribute : unsigned int {
  ID = 0x1,
  ACTIVE = 0x2,
  VISIBLE = 0x4,
  EVENTS = 0x8,
  BOX = 0x10,
  POSITION = 0x20,
  TYPE = 0x40,
  ANIMATION = 0x80,
  ALTITUDE = 0x100,
  SOLIDNESS = 0x200,
  NO_SOFT = 0x400,
  SPEED = 0x800,
  DIRECTION = 0x1000,
  ACCELERATION = 0x2000,
  SHAPE = 0x4000,
  PATH = 0x8000,
  FOLLOW_PATH = 0x10000,
  AVOID_COLLISIONS = 0x20000,
};
/// Every Object attribute bit.
const unsigned int ALL_OBJECT_ATTRIBUTES = 0x3FFFF;

/// A game object. Created with `new` by game code; its constructor inserts it into the
/// world manager, which alone deletes it (after `markForDelete`, or at its shut-down).
///
/// Ownership: never make an Object a local variable, a member or a global, and never
/// `delete` one yourself while the world runs. The world deletes every object still in
/// it when it shuts down, so an object on the stack that is still alive then is deleted
/// a second time and the program aborts. Write `new Hero;` (keeping the pointer only if
/// you need it) and `WorldManager::getInstance().markForDelete(p)` to remove it.
///
/// Every setter of something the world indexes (type, position, box, activity,
/// visibility, altitude, solidness) tells the scene graph first, so the world's lists
/// always agree with the object's fields; every setter records what changed in the
/// modified mask.
///
/// Ids come from one counter for the whole process, starting at 1. It is the one piece
/// of engine state that outlasts a shut-down: ids are never reused while the program
/// runs, so a second start of the engine in the same process numbers its objects on
/// from where the first left off.
class Object {
 public:
  /// Takes the next id and enters the world: active, visible, HARD, altitude 2, at (1, 1)
  /// with a box just under one cell centred on the position.
  Object();
  /// Unregisters every interest (last first) and leaves the world.
  virtual ~Object();

  /// What objects need of the layers above the world, which the world knows only through
  /// these: the engine's wiring (backends/EngineWiring.cpp) sets them before `main`.
  struct UpperLayers {
    /// The manager that owns an event type of a layer above (the network's), or null.
    Manager *(*event_manager)(const std::string &event_type) = nullptr;
    /// Takes a path search out of the path manager and deletes it.
    void (*release_search)(PathFind *p_search) = nullptr;
  };
  static void setUpperLayers(const UpperLayers &upper);

  /// Files the object under the new type in the world's type map.
  virtual void setType(std::string new_type);
  /// Moves without any collision test (that is WorldManager::moveObject). Returns 0.
  virtual int setPosition(Vector new_position);
  /// Handles an event. Returns 1 when handled, 0 when ignored.
  /// The event is valid for the duration of the call only.
  ///
  /// The base handles "kx-path" only: on a found path it takes the path and follows it
  /// (`setPath`, then `setFollowPath(true)`), and in every case it frees the finished
  /// search. A subclass that handles "kx-path" itself and does not pass it on still gets
  /// each result once; its finished search is freed by its next search or its deletion.
  /// Pass events you do not handle on: `return Object::eventHandler(p_e);`.
  virtual int eventHandler(const Event *p_e);
  /// Returns 0, or -1 (logged) for a value that is not HARD, SOFT or SPECTRAL.
  virtual int setSolidness(Solidness new_solid);
  virtual void setAvoidCollisions(bool avoid = true);
  /// Returns 0, or -1 (logged) for an altitude outside 0..MAX_ALTITUDE.
  virtual int setAltitude(int new_altitude);
  /// Stores the vector as given (no normalisation).
  virtual void setDirection(Vector new_direction);
  /// Speed becomes the vector's length and direction the vector normalised.
  virtual void setVelocity(Vector new_velocity);
  virtual void setAcceleration(Vector new_acceleration);
  virtual bool isVisible() const { return is_visible != 0; }
  /// Returns 0, or -1 when the world refuses the change (the flag then stays).
  virtual int setActive(bool active = true);
  /// Re-files the object in the world (it moves to the end of its lists).
  virtual void setBox(Box new_box);
  /// Shows the sprite with that label from the resource manager and takes its box.
  /// Returns 0, or -1 (logged) when there is no such sprite.
  ///
  /// The sprite's box is exactly the cells it covers: a W x H sprite gets the box with
  /// corner (-W/2, -H/2) and extents W and H. Boxes that touch collide, so a 1 x 1 sprite
  /// collides with every solid object in the cells beside it, and a path search treats
  /// the cells next to a HARD wall as blocked. When that is not wanted, call `setBox`
  /// afterwards with a box a little smaller than the cells, for example
  /// `setBox(Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f))` for one cell (the box an object
  /// without a sprite has).
  virtual int setSprite(std::string sprite_label);
  /// Copies the animation in; takes its box when `take_box` is set.
  virtual void setAnimation(Animation new_animation, bool take_box = true);
  /// Draws the animation, then the shape (when it has a type), at the position.
  /// Returns the animation's result.
  virtual int draw();
  /// Writes the attributes named by `attr` (0: the modified ones) to the stream and
  /// clears their modified bits. Returns 0, or -1.
  virtual int serialize(std::stringstream *p_ss, unsigned int attr = 0);
  /// Reads attributes from the stream and applies them; the mask read goes to `p_a`
  /// when given. Returns 0, or -1.
  virtual int deserialize(std::stringstream *p_ss, unsigned int *p_a = nullptr);
  virtual void setModified(unsigned int new_modified) { modified = new_modified; }
  virtual unsigned int getModified() const { return modified; }
  /// Stores the shape; a shape of type UNDEFINED_SHAPE is not drawn.
  virtual void setShape(Shape new_shape);
  /// Stores the flag and, while the path has a current waypoint, turns toward it.
  virtual void setFollowPath(bool follow = true);

  int getId() const { return id; }
  /// Takes the id; a new id at or above the counter moves the counter past it.
  void setId(int new_id);
  std::string getType() const;
  bool isActive() const { return is_active != 0; }
  Vector getPosition() const { return position; }
  Box getBox() const { return box; }
  Vector getDirection() const { return direction; }
  float getSpeed() const { return speed; }
  void setSpeed(float new_speed);
  Vector getAcceleration() const;
  int getAltitude() const { return altitude; }
  Solidness getSolidness() const { return static_cast<Solidness>(solidness); }
  bool isSolid() const { return solidness == HARD || solidness == SOFT; }
  bool getNoSoft() const { return no_soft != 0; }
  bool getAvoidCollisions() const { return avoid_collisions != 0; }
  bool getFollowPath() const { return follow_path != 0; }
  /// Direction scaled by speed.
  Vector getVelocity() const;
  /// Position plus velocity: where the next step takes the object.
  Vector predictPosition() const;
  /// Returns 0, or -1 when the world refuses the change (the flag then stays).
  int setVisible(bool visible = true);
  Animation getAnimation() const;
  Shape getShape() const;
  bool isModified() const { return modified != 0; }
  /// Takes the waypoints and the current index of the path.
  void setPath(Path new_path);
  Path getPath() const;

  /// Asks the manager that owns the event type to deliver it to this object.
  /// Returns 0, or -1 when refused (at most MAX_OBJ_EVENTS interests).
  int registerInterest(std::string event_type);
  /// Returns 0, or -1 when the object was not registered for the type.
  int unregisterInterest(std::string event_type);
  /// The event types registered for, in registration order.
  const std::vector<std::string> &getEventNames() const;
  int getEventCount() const { return static_cast<int>(getEventNames().size()); }

  /// One step of path following (called by the world manager after the move).
  void advancePath();
  /// Adds the acceleration to the velocity (called by the world manager after
  /// `advancePath`).
  void applyAcceleration();

  /// Takes over a path search started for this object (PathManager::findPath does
  /// this); a search held before is removed from the path manager and deleted.
  void setPathFind(PathFind *p_new_path_find);
  PathFind *getPathFind() const { return p_extra ? p_extra->p_path_find : nullptr; }

 protected:
  /// Gives the most recently taken id back to the counter (for objects that use id 0).
  static void releaseLastId();
  /// Sets the no-soft flag (normally only read back from a stream): the object is then
  /// blocked by SOFT objects too.
  void setNoSoft(bool new_no_soft = true);

 private:
  /// The attribute table that writes and reads the byte stream.
  friend struct ObjectCodec;
  /// The world's bookkeeping flags below are theirs.
  friend class SceneGraph;
  friend class WorldManager;
  friend class DrawIndex;
  /// A view object says so once it is built (see becomeViewObject).
  friend class ViewObject;
  /// Files the object with the view objects, drawn wherever the view is.
  void becomeViewObject();
  /// Whether a stream may register this object for the type: always for a type the
  /// owning manager already lists, else only while that manager's table has room left
  /// for received objects (MAX_STREAM_EVENTS), so streams never fill it.
  bool streamMayRegister(const std::string &event_type) const;

  /// What few objects use: made by the first setter that stores something other than the
  /// default, and kept until the object goes. Without it every getter gives the default.
  struct Extra {
    Vector acceleration;
    Shape shape;
    Path path;
    std::vector<std::string> event_names;  // at most MAX_OBJ_EVENTS
    PathFind *p_path_find = nullptr;       // owned
    // The animation's name when it is not its sprite's label (a sprite-less animation
    // with a name, or one renamed after taking its sprite).
    std::string animation_name;
    bool animation_named = false;
    // The animation's frame and slowdown count when either is beyond what the object's
    // own 16-bit fields hold.
    int anim_index = 0;
    int anim_slowdown = 0;
  };
  /// The block of rarely used state, made on first use.
  Extra &getExtra();
  /// Stores the animation's sprite, frame and count, and its name only when it is not
  /// the sprite's label.
  void storeAnimation(const Animation &new_animation);
  /// The animation's frame and slowdown count, wherever they are kept.
  int animIndex() const { return anim_wide ? p_extra->anim_index : anim_index; }
  int animSlowdown() const { return anim_wide ? p_extra->anim_slowdown : anim_slowdown; }
  void setAnimCounters(int index, int slowdown);

  // Ordered and packed so that a plain object stays small: what every step reads first.
  Box box;
  Vector position;
  Vector direction;
  float speed;
  int id;
  unsigned int modified;
  signed char altitude;     // 0..MAX_ALTITUDE
  unsigned char solidness;  // a Solidness
  unsigned char is_active : 1;
  unsigned char is_visible : 1;
  unsigned char no_soft : 1;
  unsigned char follow_path : 1;
  unsigned char avoid_collisions : 1;
  unsigned char filed : 1;   // in the scene graph's lists (kept by the scene graph)
  unsigned char marked : 1;  // in the world's deletion list (kept by the world manager)
  // 1 for a ViewObject (set by its constructor), else 0.
  unsigned char view_kind : 1;
  unsigned char anim_wide : 1;  // the animation's counters are in the extra block
  unsigned char indexed : 1;    // in the scene graph's draw index (kept by the scene graph)
  // The type's name, shared by every object of that type (see Object.cpp).
  std::pair<const std::string, long> *type;
  // The animation, without its name (the sprite's label unless the extra block says).
  Sprite *p_anim_sprite;
  std::uint16_t anim_index;
  std::uint16_t anim_slowdown;
  // The scene graph's number for the object's place in its visible list: drawing
  // sorts by it (see DrawIndex).
  std::uint32_t draw_order;
  std::unique_ptr<Extra> p_extra;
};

}  // namespace kx
