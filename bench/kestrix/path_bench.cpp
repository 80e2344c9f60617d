// Path search from corner to corner of square worlds of side W, empty and with a HARD
// wall across three quarters of the width that forces a detour.
//   BM_PathFind/W          the engine's incremental search, stepped to its end
//   BM_PathFindHeap/W      a plain A* with a binary heap, same neighbours, same collision test
// The argument is W; the wall variants are BM_PathFindWall and BM_PathFindHeapWall.
//   BM_PathFindShort/W     a search of ten diagonal steps from the middle of a world of
//                          side W: its cost must not follow the world's area

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <queue>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ObjectList.h"
#include "core/utility.h"
#include "paths/EventPath.h"
#include "paths/PathFind.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

// Starts the engine once, headless, in a scratch directory.
void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  char dir[] = "/tmp/kestrix-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::perror("bench directory");
  std::FILE *f = std::fopen("kx-config.txt", "w");
  if (f) {
    std::fputs("headless:true,networking:false,\n", f);
    std::fclose(f);
  }
  setenv("KESTRIX_LOG", "bench.log", 1);
  unsetenv("KESTRIX_CONFIG");
  if (kx::GameManager::getInstance().startUp() != 0) std::fprintf(stderr, "engine did not start\n");
}

// A world of side w; with_wall puts HARD cells on row w/2 from column 0 to 3w/4 - 1.
struct World {
  kx::Object *p_mover = nullptr;
  std::vector<kx::Object *> walls;

  World(int w, bool with_wall) {
    startEngine();
    kx::WorldManager::getInstance().setBoundary(
        kx::Box(kx::Vector(0, 0), static_cast<float>(w), static_cast<float>(w)));
    if (with_wall)
      for (int x = 0; x < w * 3 / 4; x++) {
        auto *p_o = new kx::Object;
        p_o->setPosition(kx::Vector(static_cast<float>(x), static_cast<float>(w / 2)));
        walls.push_back(p_o);
      }
    p_mover = new kx::Object;
    p_mover->setSolidness(kx::SPECTRAL);
    p_mover->setPosition(kx::Vector(0, 0));
  }
  ~World() {
    delete p_mover;
    for (kx::Object *p_o : walls) delete p_o;
  }
};

// The same blocked test the engine's search uses.
bool blocked(const kx::Object *p_mover, int x, int y, kx::Cell goal) {
  const kx::ObjectList l = kx::WorldManager::getInstance().getCollisions(
      p_mover, kx::Vector(static_cast<float>(x), static_cast<float>(y)));
  kx::ObjectListIterator li(&l);
  for (li.first(); !li.isDone(); li.next()) {
    if (li.currentObject()->getSolidness() != kx::HARD) continue;
    return !kx::boxContainsPosition(
        kx::getWorldBox(li.currentObject()),
        kx::Vector(static_cast<float>(goal.x), static_cast<float>(goal.y)));
  }
  return false;
}

// Plain A*: binary heap with lazy deletion, closed flags, eight neighbours.
int heapAStar(const kx::Object *p_mover, int w, kx::Cell start, kx::Cell goal) {
  struct Entry {
    float f;
    int x, y;
    bool operator<(const Entry &o) const { return f > o.f; }
  };
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(w);
  std::vector<float> g(n, 1e30f);
  std::vector<char> closed(n, 0);
  std::vector<int> parent(n, -1);
  std::priority_queue<Entry> open;
  auto at = [w](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  };
  g[at(start.x, start.y)] = 0;
  open.push({0, start.x, start.y});
  while (!open.empty()) {
    const Entry e = open.top();
    open.pop();
    const std::size_t i = at(e.x, e.y);
    if (closed[i]) continue;
    closed[i] = 1;
    if (e.x == goal.x && e.y == goal.y) {
      int length = 0;
      for (int p = static_cast<int>(i); p != -1; p = parent[static_cast<std::size_t>(p)]) length++;
      return length;
    }
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        if (dx == 0 && dy == 0) continue;
        const int nx = e.x + dx, ny = e.y + dy;
        if (nx < 0 || nx >= w || ny < 0 || ny >= w) continue;
        const std::size_t j = at(nx, ny);
        if (closed[j] || blocked(p_mover, nx, ny, goal)) continue;
        if (dx != 0 && dy != 0 && blocked(p_mover, e.x + dx, e.y, goal) &&
            blocked(p_mover, e.x, e.y + dy, goal))
          continue;
        const float g_new =
            g[i] + static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (g_new >= g[j]) continue;
        g[j] = g_new;
        parent[j] = static_cast<int>(i);
        const double ex = goal.x - nx, ey = goal.y - ny;
        open.push({g_new + static_cast<float>(std::sqrt(ex * ex + ey * ey)), nx, ny});
      }
  }
  return 0;
}

void runEngineSearch(benchmark::State &state, bool with_wall) {
  const int w = static_cast<int>(state.range(0));
  World world(w, with_wall);
  std::size_t waypoints = 0, expansions = 0;
  for (auto _ : state) {
    kx::PathFind search(world.p_mover, kx::Cell{0, 0}, kx::Cell{w - 1, w - 1});
    int result = kx::PATH_SEARCHING;
    while (result == kx::PATH_SEARCHING) result = search.cycleOnce();
    waypoints = search.getPath().getWaypoints().size();
    expansions = search.getClosed().size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["waypoints"] = static_cast<double>(waypoints);
  state.counters["expansions"] = static_cast<double>(expansions);
}

void runHeapSearch(benchmark::State &state, bool with_wall) {
  const int w = static_cast<int>(state.range(0));
  World world(w, with_wall);
  int waypoints = 0;
  for (auto _ : state) {
    waypoints = heapAStar(world.p_mover, w, kx::Cell{0, 0}, kx::Cell{w - 1, w - 1});
    benchmark::DoNotOptimize(waypoints);
  }
  state.counters["waypoints"] = waypoints;
}

void BM_PathFindShort(benchmark::State &state) {
  const int w = static_cast<int>(state.range(0));
  World world(w, false);
  const kx::Cell start{w / 2 - 5, w / 2 - 5};
  const kx::Cell goal{w / 2 + 5, w / 2 + 5};
  std::size_t expansions = 0;
  for (auto _ : state) {
    kx::PathFind search(world.p_mover, start, goal);
    int result = kx::PATH_SEARCHING;
    while (result == kx::PATH_SEARCHING) result = search.cycleOnce();
    expansions = search.getClosed().size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["expansions"] = static_cast<double>(expansions);
}

void BM_PathFind(benchmark::State &state) {
  runEngineSearch(state, false);
}
void BM_PathFindWall(benchmark::State &state) {
  runEngineSearch(state, true);
}
void BM_PathFindHeap(benchmark::State &state) {
  runHeapSearch(state, false);
}
void BM_PathFindHeapWall(benchmark::State &state) {
  runHeapSearch(state, true);
}

}  // namespace

BENCHMARK(BM_PathFind)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFindHeap)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFindWall)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFindShort)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFindHeapWall)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond);
