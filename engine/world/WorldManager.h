#pragma once
/// \file
/// WorldManager: owns the game objects, moves and draws them, and holds the boundary and view.

#include "core/Box.h"
#include "core/Manager.h"
#include "core/ObjectList.h"
#include "core/Vector.h"

namespace kx {

/// Keeps every game object and deletes them: after `markForDelete` at the end of
/// `update`, and at shut-down.
class WorldManager : public Manager {
 public:
  static WorldManager &getInstance();
  WorldManager(const WorldManager &) = delete;
  void operator=(const WorldManager &) = delete;

  int startUp() override;
  /// Deletes every remaining object.
  void shutDown() override;
  bool isValid(std::string event_type) const override;

  int insertObject(Object *p_o);
  int removeObject(Object *p_o);
  /// Deletes the object at the end of this step's update. Returns 0, or -1.
  int markForDelete(Object *p_o);
  ObjectList getAllObjects() const { return updates; }

  void update();
  void draw();

  void setBoundary(Box new_boundary) { boundary = new_boundary; }
  Box getBoundary() const { return boundary; }
  void setView(Box new_view) { view = new_view; }
  Box getView() const { return view; }
  void setViewSlack(Vector new_slack) { view_slack = new_slack; }
  Vector getViewSlack() const { return view_slack; }

 private:
  WorldManager();

  ObjectList updates;
  ObjectList deletions;
  Box boundary;
  Box view;
  Vector view_slack;
};

/// A world position relative to the view's corner, and back.
Vector worldToView(Vector world_pos);
Vector viewToWorld(Vector view_pos);

}  // namespace kx
