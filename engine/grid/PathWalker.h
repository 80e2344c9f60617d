#pragma once
/// \file
/// PathWalker: follows a path across a grid map toward a goal, and searches again when the
/// next cell of its path is blocked.

#include <cstddef>
#include <vector>

#include "grid/DistanceMap.h"
#include "grid/GridMap.h"

namespace kx {

/// A walk to a goal that copes with a changing map: a door shut, a monster in the way.
///
/// The walker keeps a reference to the map (which must outlive it and may change between
/// calls), its position, its goal and the path found from there. Each `next()` gives the
/// cell to step onto and takes it as the new position. When the path's next cell cannot be
/// stepped onto now (not walkable, a corner the options forbid, a step their `step_cost`
/// forbids), or the path is used up short of the goal, the walker searches again from
/// where it stands; at most `getMaxResearches()` times for one goal, so that a goal walled
/// off for good costs a bounded amount of work. Once they are spent, a blocked step ends
/// the walk: `next()` fails (even if the way opens again) until a new `setGoal`.
class PathWalker {
 public:
  /// The number of searches after the first that a goal allows unless changed.
  static constexpr int DEFAULT_MAX_RESEARCHES = 16;

  /// A walker over `map` (kept by reference) that steps as `options` say.
  explicit PathWalker(const GridMap &map, PathOptions options = PathOptions());

  /// Stands on `from`, aims at `goal` and searches a path: true when one was found (or
  /// `from` is `goal`). A walker whose search failed tries again on `next()`.
  bool setGoal(GridPoint from, GridPoint goal);
  /// The next cell to step onto, taken as the new position: true with it in `*p_to`. False,
  /// with `*p_to` unchanged and the position kept, when the walker stands on its goal, no
  /// path is left to it, or the searches this goal allows are spent.
  bool next(GridPoint *p_to);

  /// Where the walker stands.
  GridPoint getPosition() const { return position; }
  /// Where it goes.
  GridPoint getGoal() const { return goal; }
  /// True on the goal.
  bool isArrived() const { return position == goal; }
  /// The cells still ahead on the current path, the next one first (empty when none).
  std::vector<GridPoint> getRemainingPath() const;
  /// The searches made for the current goal, the first included.
  int getSearches() const { return searches; }
  /// How many searches after the first a goal allows (0: none; below 0 counts as 0).
  void setMaxResearches(int count) { max_researches = count < 0 ? 0 : count; }
  /// The searches after the first that a goal allows.
  int getMaxResearches() const { return max_researches; }
  /// The options it steps with.
  const PathOptions &getOptions() const { return options; }

 private:
  bool canStep(GridPoint from, GridPoint to) const;
  bool searchFromHere();

  const GridMap &map;
  PathOptions options;
  GridPathFinder finder;
  std::vector<GridPoint> path;
  std::size_t ahead = 0;  // the index of the next cell of `path`
  GridPoint position;
  GridPoint goal;
  int searches = 0;
  int max_researches = DEFAULT_MAX_RESEARCHES;
};

}  // namespace kx
