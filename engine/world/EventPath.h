#pragma once
/// \file
/// EventPath: the outcome of a finished path search, sent to the object that owns it.

#include <string>

#include "core/Event.h"
#include "world/Path.h"

namespace kx {

const std::string PATH_EVENT = "kx-path";

/// Result codes of a path search step and of an EventPath.
enum PathResult {
  PATH_NOT_FOUND = 0,  ///< finished without a path (or no graph)
  PATH_SEARCHING = 1,  ///< still searching
  PATH_FOUND = 2,      ///< finished, path found
};

/// Sent by the path manager straight to the object whose search has finished.
class EventPath : public Event {
 public:
  EventPath() : result(PATH_NOT_FOUND) { setType(PATH_EVENT); }
  ~EventPath() override = default;

  int getResult() const { return result; }
  void setResult(int new_result) { result = new_result; }
  Path getPath() const { return path; }
  /// Takes the path over.
  void setPath(Path new_path) { path = std::move(new_path); }

 private:
  int result;
  Path path;
};

}  // namespace kx
