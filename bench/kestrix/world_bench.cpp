// The world's per-step cost with the grid against testing every pair, and the memory
// one plain Object costs.
//
// BM_WorldUpdateGrid/N runs WorldManager::update for N moving SOFT objects spread at one
// object per 16 world cells over a boundary that grows with N (8 sqrt(N) x 2 sqrt(N)).
// BM_WorldUpdateBruteForce/N moves the same world but finds collisions by testing every
// pair. Both report time_per_object.
// BM_PlainObjectBytes builds 100,000 plain objects in a child process and reports the
// object's size, the bytes it allocates itself (counted by operator new) and the heap it
// costs including the world's lists (malloc statistics).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "core/Config.h"
#include "core/EventCollision.h"
#include "core/EventOut.h"
#include "core/GameManager.h"
#include "core/utility.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

std::atomic<long long> new_bytes{0};
std::atomic<long long> new_calls{0};

}  // namespace

// Counts what the program allocates through operator new. The blocks come from malloc
// and go back to free; the compiler cannot see that the pair matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t n) {
  new_bytes += static_cast<long long>(n);
  new_calls++;
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t n) { return operator new(n); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

// Starts the engine headless once, in a directory of its own, logging nowhere.
void ensureEngine() {
  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.isStarted()) return;
  char dir[] = "/tmp/kestrix-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  std::ofstream("kx-config.txt") << "headless:true,";
  setenv("KESTRIX_LOG", "/dev/null", 1);
  unsetenv("KESTRIX_CONFIG");
  if (game_manager.startUp() != 0) std::abort();
}

// A SOFT object that turns back when it leaves the world, so the density stays constant.
class Mover : public kx::Object {
 public:
  Mover() {
    setType("Mover");
    setSolidness(kx::SOFT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::OUT_EVENT) {
      setVelocity(kx::Vector(-getVelocity().getX(), -getVelocity().getY()));
      return 1;
    }
    if (p_e->getType() == kx::COLLISION_EVENT) {
      collisions++;
      return 1;
    }
    return 0;
  }
  long collisions = 0;
};

// N movers at one per 16 cells over a 4:1 boundary that grows with N.
void buildWorld(int n) {
  ensureEngine();
  kx::WorldManager &world = kx::WorldManager::getInstance();
  const float height = 2.0f * std::sqrt(static_cast<float>(n));
  const float width = 4.0f * height;
  world.setBoundary(kx::Box(kx::Vector(0, 0), width, height));
  world.setView(kx::Box(kx::Vector(0, 0), width, height));
  std::srand(12345);
  for (int i = 0; i < n; i++) {
    Mover *m = new Mover;
    m->setPosition(kx::Vector(static_cast<float>(std::rand() % 100000) / 100000.0f * width,
                              static_cast<float>(std::rand() % 100000) / 100000.0f * height));
    const float angle = static_cast<float>(std::rand() % 3600) / 10.0f * 3.14159265f / 180.0f;
    m->setVelocity(kx::Vector(0.5f * std::cos(angle), 0.5f * std::sin(angle)));
  }
}

void clearWorld() {
  kx::WorldManager &world = kx::WorldManager::getInstance();
  const kx::ObjectList all = world.getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) world.markForDelete(all[i]);
  world.update();
}

// One step of the same world without the grid: every object is tested against every
// solid object, then moved with the same events as the world manager sends.
void bruteForceUpdate() {
  kx::WorldManager &world = kx::WorldManager::getInstance();
  const kx::ObjectList active = world.getAllObjects();
  const kx::ObjectList solid = world.getSceneGraph().solidObjects();
  const kx::Box boundary = world.getBoundary();
  const int n = active.getCount();
  const int m = solid.getCount();
  for (int i = 0; i < n; i++) {
    kx::Object *p_o = active[i];
    const kx::Vector where = p_o->predictPosition();
    if (where == p_o->getPosition()) continue;
    const kx::Box moved = kx::getWorldBox(p_o, where);
    for (int j = 0; j < m; j++) {
      kx::Object *p_c = solid[j];
      if (p_c == p_o || !kx::boxIntersectsBox(kx::getWorldBox(p_c), moved)) continue;
      const kx::EventCollision c(p_o, p_c, where);
      p_o->eventHandler(&c);
      p_c->eventHandler(&c);
    }
    const kx::Box old_box = kx::getWorldBox(p_o);
    p_o->setPosition(where);
    if (kx::boxIntersectsBox(old_box, boundary) && !kx::boxIntersectsBox(moved, boundary)) {
      const kx::EventOut out;
      p_o->eventHandler(&out);
    }
  }
}

// Time per object and step, shown in seconds (e.g. "250n" is 250 ns).
void reportPerObject(benchmark::State &state, int n) {
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["time_per_object"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WorldUpdateGrid(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  buildWorld(n);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  for (auto _ : state) world.update();
  reportPerObject(state, n);
  clearWorld();
}

void BM_WorldUpdateBruteForce(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  buildWorld(n);
  for (auto _ : state) bruteForceUpdate();
  reportPerObject(state, n);
  clearWorld();
}

BENCHMARK(BM_WorldUpdateGrid)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldUpdateBruteForce)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Measured in a child process that exits without tearing the 100,000 objects down (the
// world's lists make a teardown of that size slow, and it is not what is measured).
struct ObjectCost {
  double size;           // sizeof(Object)
  double own_bytes;      // bytes allocated through operator new per object, itself included
  double heap_bytes;     // heap growth per object, the world's lists included
  double total_mb;       // heap growth for all of them, in MB
};

ObjectCost measureObjects(int count) {
  int fds[2];
  ObjectCost cost{};
  if (pipe(fds) != 0) return cost;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    ensureEngine();
    kx::WorldManager &world = kx::WorldManager::getInstance();
    world.setBoundary(kx::Box(kx::Vector(0, 0), 80, 24));
    const std::size_t heap_before = mallinfo2().uordblks;
    const long long new_before = new_bytes;
    for (int i = 0; i < count; i++) {
      kx::Object *o = new kx::Object;
      o->setPosition(kx::Vector(static_cast<float>(i % 80), static_cast<float>((i / 80) % 24)));
    }
    const std::size_t heap_after = mallinfo2().uordblks;
    ObjectCost c;
    c.size = sizeof(kx::Object);
    c.own_bytes = static_cast<double>(new_bytes - new_before) / count;
    c.heap_bytes = static_cast<double>(heap_after - heap_before) / count;
    c.total_mb = static_cast<double>(heap_after - heap_before) / (1024.0 * 1024.0);
    if (write(fds[1], &c, sizeof(c)) != static_cast<ssize_t>(sizeof(c))) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  if (pid > 0) {
    if (read(fds[0], &cost, sizeof(cost)) != static_cast<ssize_t>(sizeof(cost))) cost = ObjectCost{};
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  return cost;
}

void BM_PlainObjectBytes(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  ObjectCost cost{};
  for (auto _ : state) cost = measureObjects(count);
  state.counters["object_size"] = cost.size;
  state.counters["own_bytes_per_object"] = cost.own_bytes;
  state.counters["heap_bytes_per_object"] = cost.heap_bytes;
  state.counters["total_MB"] = cost.total_mb;
}

BENCHMARK(BM_PlainObjectBytes)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
