#pragma once
/// \file
/// PathManager: runs path searches in the time each frame leaves over.

#include <vector>

#include "core/Manager.h"
#include "core/Vector.h"

namespace kx {

class Object;
class PathFind;

/// Steps every path search in turn for the frame's spare time and hands each finished
/// search's result to its object as an EventPath. Searches belong to their objects.
class PathManager : public Manager {
 public:
  static PathManager &getInstance();
  PathManager(const PathManager &) = delete;
  void operator=(const PathManager &) = delete;

  /// min_cycle_time becomes a tenth of the frame time. Returns 0, or -1 when started.
  int startUp() override;
  void shutDown() override;

  /// Steps the searches for about `budget` milliseconds, at least min_cycle_time.
  /// A search that finishes leaves the list and its result goes once, as an EventPath,
  /// to its object's `eventHandler`; it is never stepped again, whether or not the
  /// object passes the event on to Object::eventHandler.
  void cycle(int budget);
  /// Steps the searches exactly `steps` times, in the order `cycle` would: how a replay
  /// repeats what the clock allowed when the run was recorded.
  void cycleSteps(int steps);
  /// The search steps taken by the last `cycle` or `cycleSteps`.
  int getCycleSteps() const { return cycle_steps; }

  /// Starts a search for p_o from its cell toward the cell of `where`, attaches it to
  /// p_o (which owns it, replacing any search it held) and adds it here. The object
  /// hears of the outcome through an EventPath; by default it then follows the path.
  /// Returns 0, or -1 after an error line.
  int findPath(Object *p_o, Vector where);
  /// The same toward p_target: the search ends when p_o would touch it.
  int findPath(Object *p_o, Object *p_target);

  /// Appends a search to the list (not owned). Returns 0, or -1 for none.
  int addSearch(PathFind *p_search);
  /// Removes every entry of the search, keeping the others' order. Returns 0, or -1
  /// when search is none or not in the list.
  int removeSearch(PathFind *p_search);
  /// The searches, in the order they were added.
  std::vector<PathFind *> getSearches() const { return searches; }
  int getMinCycleTime() const { return min_cycle_time; }

 private:
  PathManager();
  int startSearch(Object *p_o, Vector where, Object *p_target);
  /// One step of search i, delivering its result when it finishes.
  void stepSearch(std::size_t i);

  std::vector<PathFind *> searches;
  int min_cycle_time;
  int cycle_steps = 0;
};

}  // namespace kx
