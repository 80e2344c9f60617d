#include "paths/PathManager.h"

#include <algorithm>
#include <cmath>

#include "core/Clock.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "paths/PathFind.h"
#include "world/EventPath.h"
#include "world/Object.h"

namespace kx {

namespace {

// The cell an object at this position stands on: the default box is centred on it.
Cell cellOf(Vector v) {
  return Cell{static_cast<int>(std::floor(v.getX() + 0.5f)),
              static_cast<int>(std::floor(v.getY() + 0.5f))};
}

}  // namespace

PathManager::PathManager() : min_cycle_time(0) {
  setType("PathManager");
}

PathManager &PathManager::getInstance() {
  static PathManager path_manager;
  return path_manager;
}

int PathManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  min_cycle_time = GameManager::getInstance().getFrameTime() / 10;
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "PathManager::startUp(): successfully started.");
  return 0;
}

void PathManager::shutDown() {
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "PathManager::shutDown(): successfully stopped.");
}

void PathManager::cycle(int budget) {
  cycle_steps = 0;
  if (searches.empty()) return;
  const int limit = std::max(min_cycle_time, budget);
  Clock clock;
  auto elapsed = [&clock]() { return clock.split() / 1000; };
  bool over = false;
  while (!searches.empty() && !over) {
    if (elapsed() >= limit) break;
    // The length is read anew every time: a delivered result may remove searches.
    for (std::size_t i = 0; i < searches.size(); i++) {  // NOLINT(modernize-loop-convert)
      stepSearch(i);
      if (elapsed() > limit) {
        over = true;
        break;
      }
    }
  }
  if (elapsed() > limit)
    LogManager::getInstance().writeLog(5, "PathManager::cycle(): cycle time %d exceeded.", limit);
}

void PathManager::cycleSteps(int steps) {
  cycle_steps = 0;
  while (!searches.empty() && cycle_steps < steps)
    for (std::size_t i = 0; i < searches.size() && cycle_steps < steps; i++) stepSearch(i);
}

void PathManager::stepSearch(std::size_t i) {
  cycle_steps++;
  PathFind *p_search = searches[i];
  const int result = p_search->cycleOnce();
  if (result == PATH_NOT_FOUND || result == PATH_FOUND) {
    // A finished search leaves the list before its object hears of it, so it is
    // delivered once whether or not the handler passes the event on to
    // Object::eventHandler. The object still owns it: its next search, its own
    // handling or its deletion frees it. The next search moves into this place and
    // waits for the next pass, as it does when the object's handling removes it.
    removeSearch(p_search);
    EventPath event;
    event.setResult(result);
    event.setPath(p_search->getPath());
    p_search->getObject()->eventHandler(&event);
  }
}

int PathManager::addSearch(PathFind *p_search) {
  if (p_search == nullptr) return -1;
  searches.push_back(p_search);
  return 0;
}

int PathManager::removeSearch(PathFind *p_search) {
  if (p_search == nullptr) return -1;
  const auto end = std::remove(searches.begin(), searches.end(), p_search);
  if (end == searches.end()) return -1;
  searches.erase(end, searches.end());
  return 0;
}

int PathManager::startSearch(Object *p_o, Vector where, Object *p_target) {
  LogManager &log_manager = LogManager::getInstance();
  if (p_o == nullptr) {
    log_manager.writeLog("PathManager::findPath(): Error! No object to move.");
    return -1;
  }
  auto *p_search = new PathFind(p_o, cellOf(p_o->getPosition()), cellOf(where), p_target);
  if (!p_search->hasGraph()) {
    log_manager.writeLog(
        "PathManager::findPath(): Error! Object %d at %s is outside the world's cells.",
        p_o->getId(), p_o->getPosition().toString().c_str());
    delete p_search;
    return -1;
  }
  p_o->setPathFind(p_search);  // discards the search it held
  addSearch(p_search);
  return 0;
}

int PathManager::findPath(Object *p_o, Vector where) {
  return startSearch(p_o, where, nullptr);
}

int PathManager::findPath(Object *p_o, Object *p_target) {
  if (p_target == nullptr) {
    LogManager::getInstance().writeLog("PathManager::findPath(): Error! No target object.");
    return -1;
  }
  return startSearch(p_o, p_target->getPosition(), p_target);
}

}  // namespace kx
