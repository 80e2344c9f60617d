#pragma once
/// \file
/// Path: a list of waypoints an object can follow, with the index of the current one.

#include <iosfwd>
#include <string>
#include <vector>

#include "core/Vector.h"

namespace kx {

/// Waypoints in world cells, visited in order. The index names the current waypoint;
/// the path is done once the index has passed the last one.
class Path {
 public:
  /// No waypoints, index 0.
  Path() : index(0) {}

  /// True when the index is at or past the number of waypoints.
  bool isDone() const;
  /// The waypoint at the index, or (0, 0) when the path is done.
  Vector getCurrent() const;
  /// Moves to the next waypoint (never beyond the end) and returns a copy of the path.
  Path next();
  /// Moves to the next waypoint (never beyond the end), copying nothing.
  void advance() {
    if (index < getCount()) index++;
  }
  /// Moves past the last waypoint: the path is done.
  void finish() { index = getCount(); }
  /// Each waypoint's text followed by "|"; empty for an empty path.
  std::string toString() const;

  /// Appends a waypoint.
  void addWaypoint(Vector waypoint) { waypoints.push_back(waypoint); }
  /// Removes every waypoint and resets the index.
  void clear();
  const std::vector<Vector> &getWaypoints() const { return waypoints; }
  int getCount() const { return static_cast<int>(waypoints.size()); }
  int getIndex() const { return index; }
  void setIndex(int new_index) { index = new_index; }

  bool operator==(const Path &other) const {
    return index == other.index && waypoints == other.waypoints;
  }
  bool operator!=(const Path &other) const { return !(*this == other); }

  /// Writes the number of waypoints (8 bytes) and each waypoint; the index is not
  /// written. Returns 0, or -1 when the stream is bad afterwards.
  int serialize(std::stringstream *p_ss) const;
  /// Replaces the waypoints with those read; the index starts at 0. A count larger
  /// than the stream can hold fails the stream before anything is allocated.
  /// Returns 0, or -1 when the stream is bad.
  int deserialize(std::stringstream *p_ss);

 private:
  std::vector<Vector> waypoints;
  int index;
};

}  // namespace kx
