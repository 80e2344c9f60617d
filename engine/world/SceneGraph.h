#pragma once
/// \file
/// SceneGraph: the world's index of all objects.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ObjectList.h"
#include "core/Vector.h"
#include "world/DrawIndex.h"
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

  /// Appends the visible objects at the altitude that may lie in `view` and every view
  /// object there, in the order of the altitude's visible list, each once. Returns false
  /// (and appends nothing) when the draw index cannot answer: the caller then walks the
  /// visible list.
  bool drawnObjects(int altitude, const Box &view, std::vector<Object *> &out);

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
  /// The object is a view object from now on (its constructor says so).
  void updateViewObject(Object *p_o);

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

  // The draw index mirrors the visible lists while each object is filed at most once;
  // after a double filing or a drop it is left alone until the world is empty again.
  DrawIndex draw_index;
  std::uint32_t next_draw_order = 0;
  bool indexUsable() const { return draw_index.isStarted() && grid.isStarted() && !exact_removal; }
  /// Whether a drawn object is filed in the draw index: view objects, those that are not
  /// solid and those whose box has a negative (or no number for an) extent, which the
  /// grid files in no cell; the grid holds the others. A box changes only by leaving
  /// every list and coming back.
  static bool inDrawIndex(const Object *p_o) {
    return p_o->view_kind == 1 || !p_o->isSolid() || !(p_o->box.getHorizontal() >= 0) ||
           !(p_o->box.getVertical() >= 0);
  }
  /// Appends the object to the visible list of the altitude and files it in the draw
  /// index; returns what the list's insert returns.
  int joinVisible(int altitude, Object *p_o);
  /// Takes the object out of the visible list of the altitude and out of the draw index;
  /// returns what take returns.
  int leaveVisible(int altitude, Object *p_o);
  /// Files every object of the visible lists in the draw index again.
  void reindex();
  // The candidates of the last drawing, kept for their storage.
  std::vector<Object *> gathered;
};

}  // namespace kx
