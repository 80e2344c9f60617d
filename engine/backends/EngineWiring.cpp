// The engine's wiring: what the lower layers know only through interfaces they own, filled
// in by the top layer, which knows every layer. Kestrix::kestrix makes every program that
// links it keep this file (the linker is told that KX_ENGINE_WIRING is needed), and its
// one static initialiser runs the wiring before `main`: the game manager's managers, in
// start-up order, and the engine's share of every frame; how a manager hands an event to
// a world object; the world hash of the replay; the display's front ends, spectators and
// view; the objects' way to the network's events and the path searches. It only stores
// function pointers: every manager is still made when it is first used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/internal/AudioDevice.h"
#include "backends/terminal/TerminalBackend.h"
#include "backends/window/WindowBackend.h"
#include "core/Box.h"
#include "core/Clock.h"
#include "core/GameManager.h"
#include "core/Manager.h"
#include "core/Vector.h"
#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "input/InputManager.h"
#include "input/Replay.h"
#include "network/EventNetwork.h"
#include "network/NetworkManager.h"
#include "network/internal/Spectators.h"
#include "paths/PathFind.h"
#include "paths/PathManager.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

bool deliverToObject(Object *p_o, const Event *p_event) {
  if (!p_o->isActive()) return false;
  p_o->eventHandler(p_event);
  return true;
}

std::unique_ptr<FrameListener> openSpectators(const std::string &address, int port, int max_viewers,
                                              std::size_t max_pending, std::string &error) {
  return Spectators::open(address, port, max_viewers, max_pending, error);
}

// The network's events belong to the network manager.
Manager *upperEventManager(const std::string &event_type) {
  if (isNetworkEventType(event_type)) return &NetworkManager::getInstance();
  return nullptr;
}

void releaseSearch(PathFind *p_search) {
  PathManager::getInstance().removeSearch(p_search);
  delete p_search;
}

// Once every manager has started: the world is the display's size, and so is its view.
void fitWorldToDisplay() {
  const DisplayManager &display_manager = DisplayManager::getInstance();
  WorldManager &world_manager = WorldManager::getInstance();
  const Box boundary(Vector(0, 0), static_cast<float>(display_manager.getCharColumns()),
                     static_cast<float>(display_manager.getCharRows()));
  world_manager.setBoundary(boundary);
  world_manager.setView(boundary);
  world_manager.setViewSlack(Vector(1.0f / 3.0f, 1.0f / 3.0f));
}

// The network's share of a frame, when networking is on: a server takes the connections
// waiting, and each connection reads and sends what is due.
void networkStep(NetworkManager &network_manager) {
  if (network_manager.isServer()) network_manager.accept();
  if (network_manager.isConnected(-1) || network_manager.isConnecting(-1))
    network_manager.receive();
  if (network_manager.isConnected(-1)) network_manager.sendDue();
}

// Path-finding gets 95 % of what is left of the frame; a replay repeats the search steps
// that the clock allowed in the recorded run.
void pathStep(Replay &replay, int frame_time, int elapsed, int adjust) {
  PathManager &path_manager = PathManager::getInstance();
  if (replay.isPlaying()) {
    path_manager.cycleSteps(replay.pathSteps());
    return;
  }
  const float budget = (static_cast<float>(frame_time) * 1000.0f - static_cast<float>(elapsed) -
                        static_cast<float>(adjust)) *
                       0.95f / 1000.0f;
  path_manager.cycle(static_cast<int>(budget));
  if (replay.isRecording()) replay.notePathSteps(path_manager.getCycleSteps());
}

// The engine's share of a frame, in this order: the last frame to the screen, the input,
// the world moved and drawn, the network, the path searches, the replay's end of step.
void engineFrame(const FrameTime &time) {
  Replay &replay = Replay::getInstance();
  DisplayManager::getInstance().presentFrame();
  InputManager::getInstance().getInput();
  WorldManager &world_manager = WorldManager::getInstance();
  world_manager.update();
  world_manager.draw();
  if (time.networking) networkStep(NetworkManager::getInstance());

  pathStep(replay, time.frame_time, time.p_clock->split(), time.adjust);
  replay.endStep();
}

bool fastReplay() {
  return Replay::getInstance().getFast();
}

int wireEngine() {
  Manager::ObjectAccess access;
  access.deliver = &deliverToObject;
  access.id = [](const Object *p_o) { return p_o->getId(); };
  access.type = [](const Object *p_o) { return p_o->getType(); };
  Manager::setObjectAccess(access);
  Replay::setWorldHash(&worldHash);
  Object::UpperLayers upper;
  upper.event_manager = &upperEventManager;
  upper.release_search = &releaseSearch;
  Object::setUpperLayers(upper);
  DisplayManager::FrontEnds front_ends;
  front_ends.terminal = &openTerminalBackend;
  front_ends.window = &openWindowBackend;
  front_ends.spectators = &openSpectators;
  DisplayManager::setFrontEnds(front_ends);
  DisplayManager::setViewCorner([]() { return WorldManager::getInstance().getView().getCorner(); });
  EngineParts parts;
  parts.managers = {
      {[]() -> Manager & { return DisplayManager::getInstance(); },
       "GameManager::startUp(): Error! Starting display manager.", "Display manager", false},
      {[]() -> Manager & { return InputManager::getInstance(); },
       "GameManager::startUp(): Error! Starting input manager.", "Input manager", false},
      {[]() -> Manager & { return NetworkManager::getInstance(); },
       "GameManager::startUp(): Error! Starting network manager.", "Network manager", true},
      {[]() -> Manager & { return ResourceManager::getInstance(); },
       "GameManager::startUp(): Error! Starting resource manager.", "Resource manager", false},
      {[]() -> Manager & { return WorldManager::getInstance(); },
       "GameManager::startUp(): Error starting world manager.", "World manager", false},
      {[]() -> Manager & { return PathManager::getInstance(); },
       "GameManager::startUp(): Error starting path manager.", "Path manager", false},
  };
  parts.before_managers = &quietAudioLibraries;  // before anything opens a window or a device
  parts.after_managers = &fitWorldToDisplay;
  parts.frame = &engineFrame;
  parts.fast = &fastReplay;
  GameManager::setEngineParts(parts);
  return 1;
}

}  // namespace

}  // namespace kx

// The symbol Kestrix::kestrix's link option names, so that the linker keeps this file;
// `used` keeps it (and so its initialiser) through the WebAssembly linker's collection of
// unreferenced data as well.
extern "C" __attribute__((used)) const int KX_ENGINE_WIRING = kx::wireEngine();
