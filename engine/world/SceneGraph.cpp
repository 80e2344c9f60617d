/*
 * Files objects in lists chosen by their state, with two spatial indexes beside the lists for
 * collisions and drawing. Insertion reads the object's fields to choose its lists and removal
 * reads them again to find it, so a field must not change before its update operation has run.
 * Drawing merges candidates from the draw index and the grid, then sorts them by draw_order. Once
 * a double filing or a drop sets exact_removal, the draw index goes unused until the lists are
 * emptied.
 */
#include "world/SceneGraph.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

bool validAltitude(int altitude) {
  return altitude >= 0 && altitude <= MAX_ALTITUDE;
}

// While the game is over, objects are torn down in any order: most list failures are
// then neither logged nor counted.
bool gameOver() {
  return GameManager::getInstance().getGameOver();
}

// Compares pointers only and never reads the object, so p_o may point to one that is already gone.
bool listHas(const ObjectList &list, const Object *p_o) {
  const int n = list.getCount();
  for (int i = 0; i < n; i++)
    if (list[i] == p_o) return true;
  return false;
}

}  // namespace

SceneGraph::SceneGraph() = default;

// The object lists survive a restart but the type map does not: refile() has to follow when
// objects are still filed. The boundary is read here, so the draw index covers the world as it is
// at this moment.
int SceneGraph::startUp() {
  type_map.clear();
  LogManager::getInstance().writeLog(1, "Scenegraph configuration: GRID");
  draw_index.start(WorldManager::getInstance().getBoundary());
  return grid.startUp();
}

void SceneGraph::shutDown() {
  type_map.clear();
  grid.shutDown();
  draw_index.stop();
}

int SceneGraph::joinVisible(int altitude, Object *p_o) {
  if (visible_objects[altitude].insert(p_o) != 0) return -1;
  // Without this, the next increment would wrap to 0 and a newcomer would sort before everything
  // else.
  if (next_draw_order == UINT32_MAX) {
    // The numbers have run out: number the lists afresh, in their order.
    next_draw_order = 0;
    // While exact_removal is set, drawnObjects() refuses to answer, so the old numbers are not
    // needed. Otherwise p_o, already in its list, gets a number here and a higher one below, which
    // still leaves it last.
    if (!exact_removal)
      for (const ObjectList &list : visible_objects)
        for (int i = 0; i < list.getCount(); i++) list[i]->draw_order = ++next_draw_order;
  }
  p_o->draw_order = ++next_draw_order;
  if (indexUsable()) {
    if (inDrawIndex(p_o)) draw_index.insert(p_o);
    // The mark is set for objects that only the grid holds as well: it means that drawnObjects()
    // may report the object, not that the draw index has it.
    p_o->indexed = 1;
  }
  return 0;
}

int SceneGraph::leaveVisible(int altitude, Object *p_o) {
  if (take(visible_objects[altitude], p_o) != 0) return -1;
  if (p_o->indexed) {
    // inDrawIndex() must give the same answer as when the object was filed, or a stale pointer
    // stays in the index. That is why updateSolidness() moves the object between the indexes
    // before its solidness changes.
    if (indexUsable() && inDrawIndex(p_o)) draw_index.remove(p_o);
    p_o->indexed = 0;
  }
  return 0;
}

void SceneGraph::reindex() {
  draw_index.clear();
  // The index is cleared before this test, so a call made while it is unusable still discards the
  // old entries.
  if (!indexUsable()) return;
  for (const ObjectList &list : visible_objects)
    for (int i = 0; i < list.getCount(); i++) {
      if (inDrawIndex(list[i])) draw_index.insert(list[i]);
      list[i]->indexed = 1;
    }
}

bool SceneGraph::drawnObjects(int altitude, const Box &view, std::vector<Object *> &out) {
  if (!indexUsable() || !validAltitude(altitude)) return false;
  gathered.clear();
  draw_index.gather(view, gathered);
  grid.gather(view, gathered);
  // The caller's vector may already hold objects, for instance from a lower altitude; only the
  // part from start onwards is sorted and thinned.
  const std::size_t start = out.size();
  // The grid holds solid objects that are not drawn (invisible ones), and both hold
  // every altitude.
  for (Object *p_o : gathered)
    if (p_o->indexed && p_o->altitude == altitude) out.push_back(p_o);
  const auto first = out.begin() + static_cast<std::ptrdiff_t>(start);
  // Numbers rise with each joinVisible(), so sorting by them gives the order of the visible list.
  // No two objects share a number: an object gathered from both indexes ends up beside its own
  // copy, where unique() finds it.
  std::sort(first, out.end(),
            [](const Object *a, const Object *b) { return a->draw_order < b->draw_order; });
  out.erase(std::unique(first, out.end()), out.end());
  return true;
}

void SceneGraph::updateViewObject(Object *p_o) {
  if (p_o && p_o->indexed && indexUsable()) draw_index.becomeViewObject(p_o, inDrawIndex(p_o));
}

int SceneGraph::insertObject(Object *p_o) {
  LogManager &log_manager = LogManager::getInstance();
  if (!p_o) return -1;
  // An object that is still filed is now entering the lists a second time. From here on removal
  // takes the first occurrence, and the draw index is no longer consulted.
  if (p_o->filed) exact_removal = true;
  p_o->filed = true;
  p_o->indexed = 0;
  // An inactive object goes into this one list whatever its type, solidness or visibility;
  // updateActive() files it in the others when it wakes.
  if (!p_o->isActive()) return inactive_objects.insert(p_o);
  if (objects.insert(p_o) != 0) {
    log_manager.writeLog(
        "SceneGraph::insertObject(): Error! unable to insert active Object (id %d)", p_o->getId());
    return -1;
  }
  if (type_map[p_o->getType()].insert(p_o) != 0) {
    log_manager.writeLog(
        "SceneGraph::insertObject(): Error! unable to insert Object (id %d) into type map",
        p_o->getId());
    return -1;
  }
  if (p_o->isSolid()) {
    if (solid_objects.insert(p_o) != 0) {
      log_manager.writeLog(
          "SceneGraph::insertObject(): Error! unable to insert solid Object (id %d)", p_o->getId());
      return -1;
    }
    if (grid.insertObject(p_o) != 0) {
      log_manager.writeLog("SceneGraph::insertObject(): Error! unable to add to Grid (id %d)",
                           p_o->getId());
      return -1;
    }
  }
  if (!p_o->isVisible()) return 0;
  const int altitude = p_o->getAltitude();
  // The altitude is an array index in joinVisible(), so it is checked first. By this point the
  // object is already in the active, type and, if solid, collision lists; the -1 concerns drawing
  // only.
  if (!validAltitude(altitude)) {
    log_manager.writeLog("SceneGraph::insertObject(): Warning! Altitude %d not in range [%d,%d]",
                         altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  if (joinVisible(altitude, p_o) != 0) {
    log_manager.writeLog(
        "SceneGraph::insertObject(): Error! unable to insert visible object (id %d)", p_o->getId());
    return -1;
  }
  return 0;
}

int SceneGraph::removeObject(Object *p_o) {
  if (!p_o) return -1;
  // The mark goes even if a list operation fails below, so inserting the object again later does
  // not count as a double filing.
  p_o->filed = false;
  const int result = removeFiled(p_o);
  // With both main lists empty no double filing can remain, so fast removal may resume. The draw
  // index was not maintained in the meantime and may hold old pointers, hence the clear.
  if (objects.isEmpty() && inactive_objects.isEmpty() && exact_removal) {
    exact_removal = false;
    draw_index.clear();
  }
  return result;
}

// Goes on after a failure so that the object leaves as many lists as possible, then logs once. The
// type, altitude, visibility and solidness must still be those it was filed under, since they
// decide which lists are searched.
int SceneGraph::removeFiled(Object *p_o) {
  if (!p_o->isActive()) return take(inactive_objects, p_o);
  bool failed = take(objects, p_o) != 0;
  auto entry = type_map.find(p_o->getType());
  if (entry == type_map.end() || take(entry->second, p_o) != 0) failed = true;
  if (p_o->isVisible()) {
    const int altitude = p_o->getAltitude();
    if (!validAltitude(altitude) || leaveVisible(altitude, p_o) != 0) failed = true;
  }
  if (p_o->isSolid()) {
    if (take(solid_objects, p_o) != 0) failed = true;
    if (grid.removeObject(p_o) != 0) failed = true;
  }
  if (failed) {
    LogManager::getInstance().writeLog(
        "SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.", p_o->getId(),
        static_cast<void *>(p_o));
    return -1;
  }
  return 0;
}

ObjectList SceneGraph::objectsOfType(std::string type) {
  return type_map[type];
}

ObjectList SceneGraph::visibleObjects(int altitude) const {
  if (!validAltitude(altitude)) {
    LogManager::getInstance().writeLog(
        "SceneGraph::visibleObjects(): Warning! altitude %d not in [%d,%d].", altitude, 0,
        MAX_ALTITUDE);
    return ObjectList();
  }
  return visible_objects[altitude];
}

// Runs while isActive() still gives the old value: the first branch puts the object to sleep, the
// second wakes it.
int SceneGraph::updateActive(Object *p_o, bool new_active) {
  if (!p_o) return -1;
  if (new_active == p_o->isActive()) return 0;
  LogManager &log_manager = LogManager::getInstance();
  const bool quiet = gameOver();
  bool failed = false;
  const std::string type = p_o->getType();
  // The list operation is an argument, so it has already run when quiet is looked at; a game that
  // is over hides the failure but does not skip the work.
  auto check = [&](bool ok, const char *message) {
    if (ok || quiet) return;
    log_manager.writeLog(message, type.c_str());
    failed = true;
  };
  if (p_o->isActive()) {
    check(take(objects, p_o) == 0,
          "SceneGraph::updateActive(): remove object (%s) failed for objects!");
    auto entry = type_map.find(type);
    if (entry == type_map.end() || take(entry->second, p_o) != 0) failed = true;
    if (p_o->isVisible()) {
      const int altitude = p_o->getAltitude();
      // The range test must come first, because leaveVisible() uses the altitude as an array index
      // without checking it.
      check(validAltitude(altitude) && leaveVisible(altitude, p_o) == 0,
            "SceneGraph::updateActive(): remove visible object (%s) failed for visible_objects!");
    }
    if (p_o->isSolid()) {
      check(take(solid_objects, p_o) == 0,
            "SceneGraph::updateActive(): remove object (%s) failed for solid_objects!");
      if (grid.removeObject(p_o) != 0) return -1;
    }
    check(inactive_objects.insert(p_o) == 0,
          "SceneGraph::updateActive(): insert object (%s) failed for inactive_objects!");
  } else {
    check(objects.insert(p_o) == 0,
          "SceneGraph::updateActive(): insert Object (%s) failed for objects!");
    if (type_map[type].insert(p_o) != 0) {
      log_manager.writeLog(
          "SceneGraph::updateActive(): Error! insert Object (%s) failed for type map!",
          type.c_str());
      return -1;
    }
    if (p_o->isVisible()) {
      const int altitude = p_o->getAltitude();
      check(validAltitude(altitude) && joinVisible(altitude, p_o) == 0,
            "SceneGraph::updateActive(): insert Object (%s) failed for visible_objects!");
    }
    if (p_o->isSolid()) {
      check(solid_objects.insert(p_o) == 0,
            "SceneGraph::updateActive(): insert object (%s) failed for solid_objects!");
      if (grid.insertObject(p_o) != 0) return -1;
    }
    check(take(inactive_objects, p_o) == 0,
          "SceneGraph::updateActive(): remove object (%s) failed for inactive_objects!");
  }
  return failed ? -1 : 0;
}

int SceneGraph::updateVisible(Object *p_o, bool new_visible) {
  // An inactive object is in no visible list, so there is nothing to move; updateActive() reads
  // its visibility when it wakes.
  if (!p_o || !p_o->isActive() || new_visible == p_o->isVisible()) return 0;
  const int altitude = p_o->getAltitude();
  const bool valid = validAltitude(altitude);
  if (new_visible) {
    if ((!valid || joinVisible(altitude, p_o) != 0) && !gameOver()) {
      LogManager::getInstance().writeLog(
          "SceneGraph::updateVisible(): unable to add visible object (%s)", p_o->getType().c_str());
      return -1;
    }
  } else {
    if ((!valid || leaveVisible(altitude, p_o) != 0) && !gameOver()) {
      LogManager::getInstance().writeLog(
          "SceneGraph::updateVisible(): unable to remove visible object (%s)",
          p_o->getType().c_str());
      return -1;
    }
  }
  return 0;
}

// Only an active and visible object changes lists. It joins the new altitude with a fresh
// draw_order, so it is drawn after the objects already there, even when it returns to an altitude
// it had before.
int SceneGraph::updateAltitude(Object *p_o, int new_altitude) {
  if (!p_o || !p_o->isActive()) return 0;
  LogManager &log_manager = LogManager::getInstance();
  if (!validAltitude(new_altitude)) {
    log_manager.writeLog(
        "SceneGraph::updateAltitude(): New altitude %d not in [%d,%d]!  No update.", new_altitude,
        0, MAX_ALTITUDE);
    return -1;
  }
  const int old_altitude = p_o->getAltitude();
  if (!validAltitude(old_altitude)) {
    log_manager.writeLog(
        "SceneGraph::updateAltitude(): Old altitude %d not in [%d,%d]! This is unxepected. No "
        "update.",
        old_altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  if (!p_o->isVisible()) return 0;
  // When the game is over, a failed removal does not stop the object from joining the new altitude
  // below.
  if (leaveVisible(old_altitude, p_o) != 0 && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateAltitude(): remove from old altitude (%d) failed!",
                         old_altitude);
    log_manager.writeLog("\tObject: type %s, id %d, p %p", p_o->getType().c_str(), p_o->getId(),
                         static_cast<void *>(p_o));
    return -1;
  }
  if (joinVisible(new_altitude, p_o) != 0) {
    log_manager.writeLog(
        "SceneGraph::updateAltitude()): insert visible object at altitude %d failed!",
        new_altitude);
    return -1;
  }
  return 0;
}

int SceneGraph::updateSolidness(Object *p_o, Solidness new_solidness) {
  if (!p_o || !p_o->isActive()) return 0;
  LogManager &log_manager = LogManager::getInstance();
  const bool solid_now = p_o->isSolid();
  // A drawn object leaving the grid is filed in the draw index, and one joining the grid
  // leaves it.
  if (p_o->indexed && indexUsable()) {
    const bool before = inDrawIndex(p_o);
    const auto old_solidness = p_o->solidness;
    // The new value is put in place just long enough to ask inDrawIndex() about it, then taken
    // back, because the list and grid work below expects the old one. A plain spectral object
    // turning solid gives before true and after false, so it leaves the draw index; a view object
    // gives true both times and stays.
    p_o->solidness = static_cast<unsigned char>(new_solidness);
    const bool after = inDrawIndex(p_o);
    p_o->solidness = old_solidness;
    if (!before && after) draw_index.insert(p_o);
    if (before && !after) draw_index.remove(p_o);
  }
  if (solid_now && new_solidness == SPECTRAL) {
    if (take(solid_objects, p_o) != 0 && !gameOver())
      log_manager.writeLog("SceneGraph::updateSolidness(): unable to remove solid object (%s)",
                           p_o->getType().c_str());
    if (grid.removeObject(p_o) != 0) return -1;
  }
  // A change from one solid kind to another ends here with 0: the object is already in the solid
  // list and the grid, and neither files by kind.
  if (solid_now || new_solidness == SPECTRAL) return 0;
  if (solid_objects.insert(p_o) == 0 || gameOver()) {
    log_manager.writeLog(20, "SceneGraph::updateSolidness(): Adding to grid.");
    if (grid.insertObject(p_o) != 0) {
      log_manager.writeLog(
          "SceneGraph::updateSolidness(): Error! unable to insert solid object (%d) into grid",
          p_o->getId());
      return -1;
    }
    return 0;
  }
  log_manager.writeLog("SceneGraph::updateSolidness(): Error! unable to insert solid object");
  return -1;
}

int SceneGraph::updatePosition(Object *p_o, Vector new_position) {
  if (!p_o) return 0;
  // The object still holds its old position, so the index can be given both places. A solid view
  // object is in both indexes and is moved in the grid as well.
  if (p_o->indexed && indexUsable() && inDrawIndex(p_o)) draw_index.move(p_o, new_position);
  if (!p_o->isSolid() || !p_o->isActive()) return 0;
  if (grid.updatePosition(p_o, new_position) != 0) {
    LogManager::getInstance().writeLog(
        "SceneGraph::updatePosition(): Error! Calling grid updatePosition (Object %d).",
        p_o->getId());
    return -1;
  }
  return 0;
}

int SceneGraph::updateType(Object *p_o, std::string new_type) {
  if (!p_o) return -1;
  LogManager &log_manager = LogManager::getInstance();
  const std::string old_type = p_o->getType();
  auto entry = type_map.find(old_type);
  // The old type keeps its map entry even when its list becomes empty, so typeCount() does not
  // fall.
  const bool removed = entry != type_map.end() && take(entry->second, p_o) == 0;
  if (!removed && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateType(): Error! Unable to remove Object (%d) type %s",
                         p_o->getId(), old_type.c_str());
    return -1;
  }
  // An inactive object is in no type list; it joins the map under its type when it is
  // activated, never before (the map must only hold active objects).
  if (!p_o->isActive()) return -1;
  if (type_map[new_type].insert(p_o) != 0 && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateType(): Error! Unable to insert Object (%d) type %s",
                         p_o->getId(), old_type.c_str());
    return -1;
  }
  return 0;
}

Object *SceneGraph::firstObject() const {
  if (!objects.isEmpty()) return objects[0];
  if (!inactive_objects.isEmpty()) return inactive_objects[0];
  return nullptr;
}

bool SceneGraph::contains(const Object *p_o) const {
  return listHas(objects, p_o) || listHas(inactive_objects, p_o);
}

// Expects startUp() to have emptied the type map and the grid, since it inserts without looking
// for an earlier entry. The visible lists were kept, so reindex() only has to file their objects
// again, and their draw_order still holds.
void SceneGraph::refile() {
  const int n = objects.getCount();
  for (int i = 0; i < n; i++) {
    Object *p_o = objects[i];
    type_map[p_o->getType()].insert(p_o);
    if (p_o->isSolid() && grid.isStarted()) grid.insertObject(p_o);
  }
  reindex();
}

void SceneGraph::drop(Object *p_o) {
  // The draw index is not searched and may still hold the pointer. Setting this makes
  // indexUsable() false, so drawnObjects() cannot hand the pointer out.
  exact_removal = true;
  auto all = [p_o](ObjectList &list) {
    // An object filed twice is in a list more than once, so removal repeats until the list reports
    // that it has no more.
    while (list.remove(p_o) == 0) {
    }
  };
  all(objects);
  all(solid_objects);
  for (ObjectList &list : visible_objects) all(list);
  all(inactive_objects);
  for (auto &entry : type_map) all(entry.second);
  grid.drop(p_o);
}

void SceneGraph::forgetAll() {
  objects.clear();
  solid_objects.clear();
  for (ObjectList &list : visible_objects) list.clear();
  inactive_objects.clear();
  type_map.clear();
  grid.shutDown();
  draw_index.stop();
  // No list holds a double any longer, so fast removal is correct again.
  exact_removal = false;
}

}  // namespace kx
