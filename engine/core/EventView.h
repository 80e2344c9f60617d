#pragma once
/// \file
/// EventView: tells heads-up view objects with a matching tag to show or add a value.

#include <string>
#include <utility>

#include "core/Event.h"

namespace kx {

const std::string VIEW_EVENT = "kx-view";

class EventView : public Event {
 public:
  EventView(std::string new_tag, int new_value, bool new_delta)
      : tag(std::move(new_tag)), value(new_value), delta(new_delta) {
    setType(VIEW_EVENT);
  }
  std::string getTag() const { return tag; }
  int getValue() const { return value; }
  /// True: add the value to the shown one; false: replace it.
  bool getDelta() const { return delta; }
  void setTag(std::string new_tag) { tag = new_tag; }
  void setValue(int new_value) { value = new_value; }
  void setDelta(bool new_delta) { delta = new_delta; }

 private:
  std::string tag;
  int value;
  bool delta;
};

}  // namespace kx
