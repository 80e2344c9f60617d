#pragma once
/// \file
/// InputManager: turns window events and held keys and buttons into engine events.

#include "core/Manager.h"

namespace kx {

class InputManager : public Manager {
 public:
  static InputManager &getInstance();
  InputManager(const InputManager &) = delete;
  void operator=(const InputManager &) = delete;

  int startUp() override;
  void shutDown() override;
  /// "kx-keyboard" and "kx-mouse".
  bool isValid(std::string event_type) const override;
  /// Reads and dispatches this frame's input.
  void getInput();

 private:
  InputManager();
};

}  // namespace kx
