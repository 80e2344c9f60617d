#pragma once
/// \file
/// PathManager: runs path searches in the time each frame leaves over.

#include "core/Manager.h"

namespace kx {

class PathManager : public Manager {
 public:
  static PathManager &getInstance();
  PathManager(const PathManager &) = delete;
  void operator=(const PathManager &) = delete;

  int startUp() override;
  void shutDown() override;
  /// Steps the searches for about `budget` milliseconds.
  void cycle(int budget);

 private:
  PathManager();
};

}  // namespace kx
