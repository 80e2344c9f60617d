#pragma once
/// \file
/// WorldManager: owns the game objects, moves and draws them, and holds the boundary and view.

#include <vector>

#include "core/Box.h"
#include "core/Manager.h"
#include "core/ObjectList.h"
#include "core/Vector.h"
#include "world/SceneGraph.h"

namespace kx {

/// Keeps every game object and deletes them: after `markForDelete` at the end of
/// `update`, and at shut-down. Moves the active objects once per step, delivers
/// collision and out-of-world events, and draws the visible objects by altitude.
class WorldManager : public Manager {
 public:
  static WorldManager &getInstance();
  WorldManager(const WorldManager &) = delete;
  void operator=(const WorldManager &) = delete;

  /// Empties the world's state and starts the scene graph. Returns 0, or -1.
  int startUp() override;
  /// Deletes every remaining object, then stops the scene graph.
  void shutDown() override;
  /// Every type except the step, input, collision and out events (logged).
  bool isValid(std::string event_type) const override;

  /// Adds the object to the scene graph; refused (-1) while the manager is not started.
  int insertObject(Object *p_o);
  /// Removes the object from the scene graph (and from the deletion list).
  int removeObject(Object *p_o);
  /// Deletes the object at the end of this step's update (once, however often it is
  /// marked). Returns 0, or -1.
  int markForDelete(Object *p_o);

  /// A copy of the active objects, followed by the inactive ones when asked for.
  ObjectList getAllObjects(bool inactive = false) const;
  /// A copy of the active objects of exactly that type.
  ObjectList objectsOfType(std::string type);
  /// The active solid objects whose boxes would intersect the object's box at `where`.
  ObjectList getCollisions(const Object *p_o, Vector where) const;

  /// One step of the world: moves, path following, acceleration, then deletions.
  void update();
  /// Draws the visible objects by altitude, skipping those outside the view
  /// (view objects are always drawn).
  void draw();
  /// Moves the object with collision handling. Returns 0 when moved, -1 when blocked.
  ///
  /// Collision events are delivered during the move, before the object's position
  /// changes: for each solid object the box would meet at `where`, one "kx-collision"
  /// event goes to the moving object's `eventHandler`, then to the other's. A "kx-out"
  /// event is delivered at the end of the move, after the position has changed; its
  /// handler may move the object again (to wrap it around, for example).
  ///
  /// What a handler may do while the move runs:
  /// - change its own or the other object's fields (speed, direction, sprite, solidness,
  ///   a score), play a sound, create objects with `new`, and `markForDelete` any object;
  /// - move other objects with `moveObject`.
  ///
  /// What it must not expect:
  /// - moving the object that is being moved: a `moveObject` on an object whose
  ///   collisions are being delivered is refused with the log line
  ///   "WorldManager::moveObject(): Warning! Object N is already being moved; ..." and
  ///   returns -1 (before, it started the same move again until the stack overflowed);
  /// - a `setPosition` on the moving object from its collision handler lasts only until
  ///   the move goes on: when the move is allowed, the move then sets the position to
  ///   `where`, overwriting it.
  ///
  /// To react to a collision by moving (bounce back, teleport, push), remember what to do
  /// in the handler and act in the next step: for example set a flag or a target in
  /// the collision handler and call `moveObject` or `setPosition` from the "kx-step"
  /// handler, or change the velocity so that the next update moves the object.
  int moveObject(Object *p_o, Vector where);
  /// The unit axis or diagonal direction from which the object meets `p_other`,
  /// or (0, 0) when its box does not reach it.
  Vector getNormal(const Object *p_o, const Object *p_other) const;

  /// Stores a new boundary; a real change rebuilds the scene graph for its size.
  void setBoundary(Box new_boundary);
  Box getBoundary() const { return boundary; }
  void setView(Box new_view) { view = new_view; }
  Box getView() const { return view; }
  /// Centres the view on a world position, kept inside the boundary.
  void setViewPosition(Vector view_pos);
  /// Stored in every case; values outside [0, 1] are logged.
  void setViewSlack(Vector new_slack);
  Vector getViewSlack() const { return view_slack; }
  /// The view follows this object (none: the view stays where it is). Moving to a new
  /// object centres the view on it. Returns 0, or -1 for an object not in the world.
  int setViewFollowing(Object *p_new_view_following);
  Object *getViewFollowing() const { return p_view_following; }

  SceneGraph &getSceneGraph() { return scene_graph; }
  const SceneGraph &getSceneGraph() const { return scene_graph; }

 private:
  WorldManager();
  /// Keeps the followed object inside the view's slack box.
  void followView(const Object *p_o);
  /// True when the object left the world during the current update.
  bool removedThisUpdate(const Object *p_o) const;
  /// Whether the object is a ViewObject (asked of its class once, then remembered).
  static bool isViewObject(Object *p_o);

  SceneGraph scene_graph;
  ObjectList deletions;
  /// Objects removed from the world while an update runs: the update skips them, so an
  /// object deleted by another's handler is never touched again.
  ObjectList removed;
  /// How many world walks (update, moveObject) are running, nested in each other.
  int walk_depth;
  /// Objects inside `moveObject` right now, innermost last.
  std::vector<const Object *> moving;
  /// Collision lists kept for reuse, one taken by each move while it runs (moves nest
  /// when handlers move other objects).
  std::vector<std::vector<Object *>> spare_collisions;
  // What one altitude's drawing takes, kept for its storage.
  std::vector<Object *> draw_list;
  Object *p_view_following;
  Box boundary;
  Box view;
  Vector view_slack;
};

/// A world position relative to the view's corner, and back.
Vector worldToView(Vector world_pos);
Vector viewToWorld(Vector view_pos);

}  // namespace kx
