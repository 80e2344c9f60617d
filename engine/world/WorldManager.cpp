#include "world/WorldManager.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/EventCollision.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/EventOut.h"
#include "core/LogManager.h"
#include "core/utility.h"
#include "world/Object.h"
#include "world/ViewObject.h"

namespace kx {

namespace {

bool listHas(const ObjectList &list, const Object *p_o) {
  const int n = list.getCount();
  for (int i = 0; i < n; i++)
    if (list[i] == p_o) return true;
  return false;
}

// Marks one world walk (update, moveObject) for its whole scope: while any walk runs,
// objects that leave the world are remembered so the walk never touches them again.
struct WalkGuard {
  int &depth;
  ObjectList &removed;
  WalkGuard(int &d, ObjectList &r) : depth(d), removed(r) { depth++; }
  ~WalkGuard() {
    if (--depth == 0) removed.clear();
  }
  WalkGuard(const WalkGuard &) = delete;
  WalkGuard &operator=(const WalkGuard &) = delete;
};

// Keeps an object in the list of objects being moved while its collisions are delivered.
struct MoveGuard {
  std::vector<const Object *> &moving;
  bool held = true;
  MoveGuard(std::vector<const Object *> &m, const Object *p_o) : moving(m) {
    moving.push_back(p_o);
  }
  ~MoveGuard() { release(); }
  void release() {
    if (held) moving.pop_back();
    held = false;
  }
  MoveGuard(const MoveGuard &) = delete;
  void operator=(const MoveGuard &) = delete;
};

// Lends one of the spare collision lists to a move for its whole scope.
struct CollisionBuffer {
  std::vector<std::vector<Object *>> &spare;
  std::vector<Object *> list;
  explicit CollisionBuffer(std::vector<std::vector<Object *>> &s) : spare(s) {
    if (!spare.empty()) {
      list = std::move(spare.back());
      spare.pop_back();
    }
    list.clear();
  }
  ~CollisionBuffer() { spare.push_back(std::move(list)); }
  CollisionBuffer(const CollisionBuffer &) = delete;
  void operator=(const CollisionBuffer &) = delete;
};

}  // namespace

WorldManager::WorldManager() : walk_depth(0), p_view_following(nullptr) {
  setType("WorldManager");
}

WorldManager &WorldManager::getInstance() {
  static WorldManager world_manager;
  return world_manager;
}

int WorldManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  for (int i = 0; i < deletions.getCount(); i++) deletions[i]->marked = false;
  deletions.clear();
  walk_depth = 0;
  removed.clear();
  moving.clear();
  boundary = Box();
  view = Box();
  view_slack = Vector(0, 0);
  p_view_following = nullptr;
  if (scene_graph.startUp() != 0) {
    LogManager::getInstance().writeLog(
        "WorldManager::startUp(): Error! Unable to startup Scenegraph");
    return -1;
  }
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "WorldManager::startUp(): successfully started.");
  return 0;
}

void WorldManager::shutDown() {
  Manager::shutDown();
  // Delete the objects one at a time, always the first one still in the world: a
  // destructor may delete other objects (a companion it owns), which then leave the
  // world themselves and are never deleted twice. Objects created meanwhile are refused
  // by the stopped manager, so the loop ends.
  int budget = getAllObjects(true).getCount();
  Object *p_o;
  while (budget-- > 0 && (p_o = scene_graph.firstObject()) != nullptr) {
    delete p_o;
    // An object whose lists disagreed with its fields may not have left them all: never
    // meet its address again.
    if (scene_graph.firstObject() == p_o) scene_graph.drop(p_o);
  }
  // Objects marked for deletion that never entered the world are the world's too.
  while (!deletions.isEmpty()) {
    p_o = deletions[0];
    deletions.remove(p_o);
    p_o->marked = false;
    delete p_o;
  }
  removed.clear();
  p_view_following = nullptr;
  scene_graph.shutDown();
  scene_graph.forgetAll();
  LogManager::getInstance().writeLog(5, "WorldManager::shutDown(): Successfully stopped.");
}

bool WorldManager::isValid(std::string event_type) const {
  if (event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT || event_type == STEP_EVENT) {
    LogManager::getInstance().writeLog("WorldManager::isValid(): WorldManager does not handle %s",
                                       event_type.c_str());
    return false;
  }
  if (event_type == OUT_EVENT || event_type == COLLISION_EVENT) {
    LogManager::getInstance().writeLog("WorldManager::isValid(): Event %s handled automatically.",
                                       event_type.c_str());
    return false;
  }
  return true;
}

int WorldManager::insertObject(Object *p_o) {
  if (!isStarted()) {
    LogManager &log_manager = LogManager::getInstance();
    log_manager.writeLog(2, "WorldManager::insertObject(): Warning! Not adding Object %d",
                         p_o ? p_o->getId() : -1);
    log_manager.writeLog(2, "                              because WorldManager not started.");
    return -1;
  }
  // A new object may reuse the address of one deleted earlier in this walk.
  if (!removed.isEmpty()) removed.remove(p_o);
  return scene_graph.insertObject(p_o);
}

int WorldManager::removeObject(Object *p_o) {
  if (!p_o) return -1;
  // A deleted object must never be deleted again by the deletion pass, nor followed.
  if (p_o->marked) {
    deletions.removeOnce(p_o);
    p_o->marked = false;
  }
  if (p_o == p_view_following) p_view_following = nullptr;
  if (walk_depth > 0) removed.insert(p_o);
  return scene_graph.removeObject(p_o);
}

bool WorldManager::removedThisUpdate(const Object *p_o) const {
  return !removed.isEmpty() && listHas(removed, p_o);
}

int WorldManager::markForDelete(Object *p_o) {
  // An object is in the deletion list exactly while it is marked.
  if (p_o && p_o->marked) return 0;
  if (deletions.insert(p_o) != 0) {
    LogManager::getInstance().writeLog(
        "WorldManager::markForDelete(): Error! unable to add Object %p to deletions list",
        static_cast<void *>(p_o));
    return -1;
  }
  p_o->marked = true;
  return 0;
}

ObjectList WorldManager::getAllObjects(bool inactive) const {
  if (inactive) return scene_graph.activeObjects() + scene_graph.inactiveObjects();
  return scene_graph.activeObjects();
}

ObjectList WorldManager::objectsOfType(std::string object_type) {
  return scene_graph.objectsOfType(object_type);
}

ObjectList WorldManager::getCollisions(const Object *p_o, Vector where) const {
  return scene_graph.getGrid().getCollisions(p_o, where);
}

void WorldManager::update() {
  WalkGuard guard(walk_depth, removed);
  const ObjectList active = scene_graph.activeObjects();
  const int n = active.getCount();
  for (int i = 0; i < n; i++) {
    Object *p_o = active[i];
    if (removedThisUpdate(p_o)) continue;
    const Vector predicted = p_o->predictPosition();
    if (predicted != p_o->getPosition()) moveObject(p_o, predicted);
    if (removedThisUpdate(p_o)) continue;
    p_o->advancePath();
    if (removedThisUpdate(p_o)) continue;
    p_o->applyAcceleration();
  }
  // The deletion list is walked live: objects marked by a destructor here are deleted in
  // the same pass. Each object leaves the list before it is deleted, and an object
  // deleted by another's destructor leaves it through removeObject.
  while (!deletions.isEmpty()) {
    Object *p_o = deletions[0];
    deletions.remove(p_o);
    p_o->marked = false;
    delete p_o;
  }
  deletions.clear();
}

int WorldManager::moveObject(Object *p_o, Vector where) {
  if (!p_o) return -1;
  // A collision handler that moves its own object would start the move again, and
  // again: refused, the outer move goes on.
  if (std::find(moving.begin(), moving.end(), p_o) != moving.end()) {
    LogManager::getInstance().writeLog(
        "WorldManager::moveObject(): Warning! Object %d is already being moved; "
        "a move from its own collision handler is refused.",
        p_o->getId());
    return -1;
  }
  MoveGuard move_guard(moving, p_o);
  WalkGuard guard(walk_depth, removed);
  if (p_o->isSolid()) {
    const Grid &grid = scene_graph.getGrid();
    CollisionBuffer buffer(spare_collisions);
    std::vector<Object *> &collisions = buffer.list;
    grid.collide(p_o, where, collisions);
    if (!collisions.empty() && p_o->getSolidness() == HARD && p_o->getAvoidCollisions()) {
      Object *p_hard = nullptr;
      for (std::size_t i = 0; i < collisions.size() && !p_hard; i++)
        if (collisions[i]->getSolidness() == HARD) p_hard = collisions[i];
      if (p_hard) {
        const Vector normal = getNormal(p_o, p_hard);
        const Vector d = p_o->getDirection();
        const float nx = std::fabs(normal.getX());
        const float ny = std::fabs(normal.getY());
        Vector slide(d.getX() * ny, d.getY() * nx);
        if (nx == 1.0f && ny == 1.0f) slide.setX(-slide.getX());
        slide.normalize();
        slide.scale(p_o->getSpeed());
        where = p_o->getPosition() + slide;
        collisions.clear();
        grid.collide(p_o, where, collisions);
        for (Object *p_c : collisions) {
          if (p_c->getSolidness() == HARD) {
            LogManager::getInstance().writeLog(5,
                                               "WorldManager::moveObject(): Double collision. "
                                               "Object (avoid obstacles) cannot move.");
            return -1;
          }
        }
      }
    }
    if (!collisions.empty()) {
      bool do_move = true;
      for (Object *p_other : collisions) {
        if (removedThisUpdate(p_o)) return -1;
        if (removedThisUpdate(p_other)) continue;
        const EventCollision collision(p_o, p_other, where);
        p_o->eventHandler(&collision);
        if (removedThisUpdate(p_other)) continue;
        p_other->eventHandler(&collision);
        if (removedThisUpdate(p_o)) return -1;
        if (p_o->getSolidness() == HARD && p_other->getSolidness() == HARD) do_move = false;
        if (p_o->getNoSoft() && p_other->getSolidness() == SOFT) do_move = false;
      }
      if (!do_move) return -1;
    }
  }

  // The object is where it goes: its out handler may move it again (wrap around).
  move_guard.release();
  const Box old_box = getWorldBox(p_o);
  p_o->setPosition(where);
  const Box new_box = getWorldBox(p_o);
  if (boxIntersectsBox(old_box, boundary) && !boxIntersectsBox(new_box, boundary)) {
    const EventOut out;
    p_o->eventHandler(&out);
    if (removedThisUpdate(p_o)) return 0;
  }
  if (p_o == p_view_following) followView(p_o);
  return 0;
}

Vector WorldManager::getNormal(const Object *p_o, const Object *p_other) const {
  const Vector v = p_o->getVelocity();
  const Vector start = p_o->getPosition();
  Vector last = start;
  const Box b = getWorldBox(p_other);
  float f = 0.5f;
  float step = 1.0f;
  for (int k = 1; k <= 7; k++) {
    step *= 0.5f;
    Vector move = v;
    move.scale(f);
    const Vector test = start + move;
    if (boxIntersectsBox(getWorldBox(p_o, test), b)) {
      f -= step;
    } else {
      last = test;
      f += step;
    }
  }
  const Box a = getWorldBox(p_o, last);
  const float w = b.getHorizontal();
  const float h = b.getVertical();
  struct Side {
    float dx, dy;
    Vector normal;
  };
  const Side sides[] = {
      {0, -h, Vector(0, -1)}, {0, h, Vector(0, 1)},     {-w, 0, Vector(-1, 0)},
      {w, 0, Vector(1, 0)},   {-w, -h, Vector(-1, -1)}, {w, -h, Vector(1, -1)},
      {-w, h, Vector(-1, 1)}, {w, h, Vector(1, 1)},
  };
  for (const Side &side : sides) {
    Box shifted = b;
    shifted.setCorner(b.getCorner() + Vector(side.dx, side.dy));
    if (boxIntersectsBox(a, shifted)) return side.normal;
  }
  LogManager::getInstance().writeLog(1, "getNormal(): No collision detected. Returning (0,0).");
  return Vector(0, 0);
}

bool WorldManager::isViewObject(Object *p_o) {
  return p_o->view_kind == 1;
}

void WorldManager::draw() {
  std::vector<Object *> &drawn = draw_list;
  for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++) {
    // The draw index gives what lies near the view in the visible list's order; when it
    // cannot, the whole list is walked.
    drawn.clear();
    if (!scene_graph.drawnObjects(altitude, view, drawn)) {
      const ObjectList visible = scene_graph.visibleObjects(altitude);
      const int n = visible.getCount();
      for (int i = 0; i < n; i++) drawn.push_back(visible[i]);
    }
    for (Object *p_o : drawn)
      // View objects are placed relative to the view and always drawn.
      if (boxIntersectsBox(getWorldBox(p_o), view) || isViewObject(p_o)) p_o->draw();
  }
}

void WorldManager::setBoundary(Box new_boundary) {
  if (new_boundary == boundary) return;
  boundary = new_boundary;
  // The grid's size follows the boundary. Objects already in the world are filed again
  // in the rebuilt type map and grid.
  scene_graph.shutDown();
  scene_graph.startUp();
  scene_graph.refile();
}

void WorldManager::setViewPosition(Vector view_pos) {
  const float view_w = view.getHorizontal();
  const float view_h = view.getVertical();
  float x = view_pos.getX() - view_w * 0.5f;
  if (view_w + x > boundary.getHorizontal()) x = boundary.getHorizontal() - view_w;
  if (x < 0) x = 0;
  float y = view_pos.getY() - view_h * 0.5f;
  if (view_h + y > boundary.getVertical()) y = boundary.getVertical() - view_h;
  if (y < 0) y = 0;
  view.setCorner(Vector(x, y));
}

void WorldManager::setViewSlack(Vector new_slack) {
  if (new_slack.getX() < 0 || new_slack.getX() > 1 || new_slack.getY() < 0 || new_slack.getY() > 1)
    LogManager::getInstance().writeLog(
        "WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]");
  view_slack = new_slack;
}

int WorldManager::setViewFollowing(Object *p_new_view_following) {
  if (!p_new_view_following) {
    p_view_following = nullptr;
    return 0;
  }
  if (!scene_graph.contains(p_new_view_following)) return -1;
  p_view_following = p_new_view_following;
  setViewPosition(p_new_view_following->getPosition());
  return 0;
}

void WorldManager::followView(const Object *p_o) {
  const float view_w = view.getHorizontal();
  const float view_h = view.getVertical();
  Vector centre = view.getCorner() + Vector(view_w * 0.5f, view_h * 0.5f);
  const float left = centre.getX() - view_w * view_slack.getX() * 0.5f;
  const float right = centre.getX() + view_w * view_slack.getX() * 0.5f;
  const float top = centre.getY() - view_h * view_slack.getY() * 0.5f;
  const float bottom = centre.getY() + view_h * view_slack.getY() * 0.5f;
  const Vector p = p_o->getPosition();
  if (left > p.getX())
    centre.setX(centre.getX() - (left - p.getX()));
  else if (p.getX() > right)
    centre.setX(centre.getX() + (p.getX() - right));
  if (top > p.getY())
    centre.setY(centre.getY() - (top - p.getY()));
  else if (p.getY() > bottom)
    centre.setY(centre.getY() + (p.getY() - bottom));
  setViewPosition(centre);
}

Vector worldToView(Vector world_pos) {
  return world_pos - WorldManager::getInstance().getView().getCorner();
}

Vector viewToWorld(Vector view_pos) {
  return view_pos + WorldManager::getInstance().getView().getCorner();
}

}  // namespace kx
