#pragma once
/// \file
/// SceneGraph: the world's index of all objects.

#include <map>
#include <string>

#include "core/ObjectList.h"
#include "core/Vector.h"
#include "world/Grid.h"
#include "world/Object.h"

namespace kx {

/// Keeps every object in the lists the world walks: active objects (movement), active
/// objects by type (queries), active solid objects and their grid cells (collisions),
/// active visible objects per altitude (drawing order) and inactive objects.
/// The object setters call the update operations before they change their own field,
/// so the scene graph sees the old value on the object and the new one as argument.
/// Every list handed out is a copy. A game reads the indexes through the queries; the
/// operations that change them are the world manager's and the object setters' alone.
class SceneGraph {
 public:
  SceneGraph();

  ObjectList activeObjects() const { return objects; }
  ObjectList inactiveObjects() const { return inactive_objects; }
  /// The active objects of exactly that type; leaves an empty entry for an unknown type.
  ObjectList objectsOfType(std::string type);
  ObjectList solidObjects() const { return solid_objects; }
  /// The active visible objects at the altitude, or an empty list (logged) outside 0..4.
  ObjectList visibleObjects(int altitude) const;
  /// The number of types in the type map (entries for unknown types included).
  int typeCount() const { return static_cast<int>(type_map.size()); }
  /// True when the object is in the active or the inactive list.
  bool contains(const Object *p_o) const;

  /// The collision grid, for queries; only the scene graph changes it.
  const Grid &getGrid() const { return grid; }

 private:
  // The bookkeeping below changes the indexes. Only the world manager and the object
  // setters call it, in the order that keeps every list in step with the objects.
  friend class WorldManager;
  friend class Object;

  /// Empties the type map and starts the grid for the current boundary. Returns 0, or -1.
  int startUp();
  /// Empties the type map and frees the grid. The object lists are left alone.
  void shutDown();

  int insertObject(Object *p_o);
  int removeObject(Object *p_o);
  /// removeObject's work on the lists, once the object is no longer counted as filed.
  int removeFiled(Object *p_o);

  int updateActive(Object *p_o, bool new_active);
  int updateVisible(Object *p_o, bool new_visible);
  int updateAltitude(Object *p_o, int new_altitude);
  int updateSolidness(Object *p_o, Solidness new_solidness);
  int updatePosition(Object *p_o, Vector new_position);
  int updateType(Object *p_o, std::string new_type);

  /// The first active object, else the first inactive one, else none (for tearing the
  /// world down one object at a time).
  Object *firstObject() const;
  /// Files every active object again in the type map and the grid (after a restart,
  /// which empties both while the object lists stay).
  void refile();
  /// Removes every reference to the object from every list, without reading the object
  /// (it may be gone already).
  void drop(Object *p_o);
  /// Empties every list without touching the objects.
  void forgetAll();

  ObjectList objects;
  ObjectList solid_objects;
  ObjectList visible_objects[MAX_ALTITUDE + 1];
  ObjectList inactive_objects;
  std::map<std::string, ObjectList> type_map;
  Grid grid;
  // Each object is normally in each list at most once, so removal may search from both
  // ends. An object filed twice (inserted again without leaving) makes removal take the
  // first occurrence again, until the world is empty.
  bool exact_removal = false;
  int take(ObjectList &list, Object *p_o) const {
    return exact_removal ? list.remove(p_o) : list.removeOnce(p_o);
  }
};

}  // namespace kx
