#pragma once
/// \file
/// ResourceManager: loads and owns sprites, sounds and music.

#include "core/Manager.h"

namespace kx {

class ResourceManager : public Manager {
 public:
  static ResourceManager &getInstance();
  ResourceManager(const ResourceManager &) = delete;
  void operator=(const ResourceManager &) = delete;

  int startUp() override;
  void shutDown() override;

 private:
  ResourceManager();
};

}  // namespace kx
