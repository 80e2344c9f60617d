// Skyraid's frame budget: a scripted 60 s game at 80 × 24 cells in a real window
// (run it under Xvfb). Each frame does what the game loop does - the step event,
// present, input, world update, world draw - and is timed without its sleep; the
// frame then sleeps to the 33 ms mark like the loop. A frame whose work does not
// fit in 33 ms is one the loop could not keep up with (an overrun).
//
// Prints last, on one line: frame-work p50=<ms> p99=<ms> overruns=<count>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "Screens.h"
#include "backends/window/WindowBackend.h"
#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "game.h"
#include "graphics/DisplayManager.h"
#include "input/InputManager.h"
#include "world/WorldManager.h"

namespace {

using Clock = std::chrono::steady_clock;

void sendKey(kx::Keyboard::Key key, kx::KeyboardAction action) {
  kx::EventKeyboard event;
  event.setKey(key);
  event.setKeyboardAction(action);
  kx::InputManager::getInstance().onEvent(&event);
}

void sendMouse(kx::MouseAction action, kx::Vector where) {
  kx::EventMouse event;
  event.setMouseAction(action);
  event.setMouseButton(kx::Mouse::LEFT);
  event.setMousePosition(where);
  kx::InputManager::getInstance().onEvent(&event);
}

bool titleShown() {
  const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); ++i)
    if (all[i]->getType() == "GameStart") return all[i]->isActive();
  return false;
}

// The player of the script: starts a game whenever the title shows, weaves up and
// down while pushing ahead and falling back, fires ahead twice a second and bombs
// every second. Games end as they end: hits, the ground, or Q now and then.
void play(int frame) {
  if (titleShown()) {
    if (frame % 45 == 0) sendKey(kx::Keyboard::P, kx::KEY_PRESSED);
    return;
  }
  const int phase = frame % 240;
  sendKey(phase < 60    ? kx::Keyboard::W
          : phase < 120 ? kx::Keyboard::S
          : phase < 180 ? kx::Keyboard::W
                        : kx::Keyboard::S,
          frame % 3 == 0 ? kx::KEY_HELD : kx::KEY_RELEASED);
  sendKey(phase < 120 ? kx::Keyboard::D : kx::Keyboard::A,
          frame % 4 == 0 ? kx::KEY_HELD : kx::KEY_RELEASED);
  const kx::Vector reticle(60.0f + static_cast<float>(frame % 17),
                           3.0f + static_cast<float>(frame % 11));
  sendMouse(kx::MOUSE_MOVED, reticle);
  if (frame % 15 == 0) sendMouse(kx::MOUSE_CLICKED, reticle);
  if (frame % 30 == 0) sendKey(kx::Keyboard::SPACE, kx::KEY_PRESSED);
  if (frame % 600 == 599) sendKey(kx::Keyboard::Q, kx::KEY_PRESSED);
}

// CPU time of the whole process (every thread: the software renderer draws on its
// own threads), in milliseconds. Beside the wall-clock work it shows how much of a
// slow frame was waiting for a CPU on a busy machine.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(
      values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return values[index];
}

}  // namespace

int main() {
  if (chdir(KX_GAME_DIR) != 0) {
    std::fprintf(stderr, "game_bench: cannot enter %s\n", KX_GAME_DIR);
    return 1;
  }
  setenv("KESTRIX_LOG", "game_bench.log", 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    std::fprintf(stderr, "game_bench: the engine did not start (see %s/game_bench.log)\n",
                 KX_GAME_DIR);
    game_manager.shutDown();
    return 1;
  }
  kx::DisplayManager &display_manager = kx::DisplayManager::getInstance();
  kx::InputManager &input_manager = kx::InputManager::getInstance();
  kx::WorldManager &world_manager = kx::WorldManager::getInstance();
  // Looked at only: a window taken by the game would be painted whole every frame.
  if (!kx::peekWindowOf(display_manager.getBackend())) {
    std::fprintf(stderr, "game_bench: needs a window (run under Xvfb, not headless)\n");
    game_manager.shutDown();
    return 1;
  }
  loadResources();
  populateWorld();

  const int frame_ms = game_manager.getFrameTime();
  const int frames = 60 * 1000 / frame_ms;
  std::vector<double> work_ms;
  work_ms.reserve(frames);
  // The work split by phase, to show where a frame's time goes.
  // "input" reads the window's events and held keys; "script" is the scripted player's
  // events handled by the game, which real key presses would cost inside "input".
  const char *const phase_names[] = {"step", "present", "input", "script", "update", "draw"};
  const int phase_count = 6;
  std::vector<double> phase_ms[phase_count];
  std::vector<double> cpu_ms;
  int overruns = 0, most_objects = 0, games = 0;
  bool was_title = true;
  // The window's first two pictures come before the minute: on software GL the first
  // presents make the renderer compile its code (30-40 ms each, once per process).
  for (int i = 0; i < 2; ++i) {
    world_manager.draw();
    display_manager.presentFrame();
  }
  Clock::time_point next = Clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    const Clock::time_point start = Clock::now();
    const double cpu_start = processCpuMs();
    Clock::time_point mark = start;
    auto phase = [&](int index) {
      const Clock::time_point now = Clock::now();
      phase_ms[index].push_back(std::chrono::duration<double, std::milli>(now - mark).count());
      mark = now;
    };
    const kx::EventStep step_event(frame);
    game_manager.onEvent(&step_event);
    phase(0);
    display_manager.presentFrame();
    phase(1);
    input_manager.getInput();
    phase(2);
    play(frame);
    phase(3);
    world_manager.update();
    phase(4);
    world_manager.draw();
    phase(5);
    const double work = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    work_ms.push_back(work);
    cpu_ms.push_back(processCpuMs() - cpu_start);
    if (work > frame_ms) {
      overruns++;
      std::printf("overrun at frame %d: %.2f ms (present %.2f, script %.2f, update %.2f)\n", frame,
                  work, phase_ms[1].back(), phase_ms[3].back(), phase_ms[4].back());
    }
    most_objects = std::max(most_objects, world_manager.getAllObjects(true).getCount());
    const bool title = titleShown();
    if (was_title && !title) games++;
    was_title = title;
    next += std::chrono::milliseconds(frame_ms);
    if (next > Clock::now())
      std::this_thread::sleep_until(next);
    else
      next = Clock::now();
  }
  game_manager.shutDown();

  std::printf("frames %d of %d ms, games started %d, most objects %d, slowest frame %.2f ms\n",
              frames, frame_ms, games, most_objects, percentile(work_ms, 1.0));
  std::printf("  cpu      p50=%.2f p99=%.2f ms (all threads)\n", percentile(cpu_ms, 0.50),
              percentile(cpu_ms, 0.99));
  for (int i = 0; i < phase_count; ++i)
    std::printf("  %-8s p50=%.2f p99=%.2f ms\n", phase_names[i], percentile(phase_ms[i], 0.50),
                percentile(phase_ms[i], 0.99));
  std::printf("frame-work p50=%.2f p99=%.2f overruns=%d\n", percentile(work_ms, 0.50),
              percentile(work_ms, 0.99), overruns);
  return 0;
}
