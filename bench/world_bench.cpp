// The world's own costs with many objects, beside two references doing the same motion:
//   BM_WorldUpdate/<n>        WorldManager::update over n moving SOFT boxes, per object
//   BM_PlainGridLoop/<n>      a plain loop over flat arrays with a uniform grid of 20 x 8
//                             cells: move, gather candidates, test boxes, re-file
//   BM_Box2DBroadPhase/<n>/<s> Box2D's broad phase (when the library is there) at scale
//                             s/100, used as its world does: move every proxy, take the
//                             new pairs, keep them, test the kept pairs exactly
//   BM_WorldCreate/<n>        creating n boxes (type, solidness, box, position, velocity)
//   BM_WorldDelete/<n>        marking n boxes for deletion and the update that deletes them
//   BM_WorldBytesPerObject    heap bytes per object of a world of 100,000 boxes
//   BM_WorldDraw/<n>          WorldManager::draw of an 80 x 24 view over n boxes
// Every case builds the same world: one box per 20 cells, sizes 1-3 x 1-2, speeds below
// one cell per step in every direction, from one fixed seed. Motion runs in rounds of
// ROUND_STEPS steps from the starting positions, so the density stays that of the start;
// the boundary leaves a margin of ROUND_STEPS cells around them, so no box leaves it.
// "pairs" counts the overlapping pairs found per step (the three sides agree on it).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Box.h"
#include "core/EventCollision.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Vector.h"
#include "world/Object.h"
#include "world/WorldManager.h"

#if KX_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

const int ROUND_STEPS = 50;
#ifndef KX_BUILD_ITERATIONS
#define KX_BUILD_ITERATIONS 3
#endif
const int CELL_W = 20;
const int CELL_H = 8;

// One box of the shared world: where it starts, its box and its velocity per step.
struct Spec {
  float x, y;
  float w, h;
  float vx, vy;
};

struct WorldSpec {
  float width = 0, height = 0;
  std::vector<Spec> boxes;
};

// A small generator of our own, so that every run and every library builds the same world.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24); }
};

WorldSpec makeWorld(int n) {
  WorldSpec world;
  const float area = 20.0f * static_cast<float>(n);
  const float inner_w = std::ceil(std::sqrt(area * 3.0f));
  const float inner_h = std::ceil(area / inner_w);
  const float margin = static_cast<float>(ROUND_STEPS);
  world.width = inner_w + 2 * margin;
  world.height = inner_h + 2 * margin;
  SplitMix random{20270104u + static_cast<std::uint64_t>(n)};
  world.boxes.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; i++) {
    Spec s{};
    s.x = margin + random.unit() * inner_w;
    s.y = margin + random.unit() * inner_h;
    s.w = static_cast<float>(1 + static_cast<int>(random.next() % 3));
    s.h = static_cast<float>(1 + static_cast<int>(random.next() % 2));
    const float speed = 0.05f + 0.9f * random.unit();
    const float angle = random.unit() * 6.2831853f;
    // The velocity as the world applies it (a unit direction scaled by the speed), so
    // that the references make exactly the same moves.
    kx::Vector v(speed * std::cos(angle), speed * std::sin(angle));
    const float length = v.getMagnitude();
    v.normalize();
    v.scale(length);
    s.vx = v.getX();
    s.vy = v.getY();
    world.boxes.push_back(s);
  }
  return world;
}

// The boxes of a world as flat arrays, for the two references.
struct Boxes {
  std::vector<float> x, y, w, h, vx, vy;
  explicit Boxes(const WorldSpec &spec) {
    for (const Spec &b : spec.boxes) {
      x.push_back(b.x);
      y.push_back(b.y);
      w.push_back(b.w);
      h.push_back(b.h);
      vx.push_back(b.vx);
      vy.push_back(b.vy);
    }
  }
};

// Runs one step a timed iteration, in rounds of ROUND_STEPS steps with `restart` between
// them (not timed), and reports ns/object and the pairs found per step. Returns the steps.
template <class Restart, class Step>
long long runRounds(benchmark::State &state, int n, Restart restart, Step step) {
  int in_round = 0;
  long long pairs = 0, steps = 0;
  for (auto _ : state) {
    if (in_round == ROUND_STEPS) {
      state.PauseTiming();
      restart();
      in_round = 0;
      state.ResumeTiming();
    }
    pairs += step();
    in_round++;
    steps++;
  }
  state.counters["ns/object"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pairs"] = static_cast<double>(pairs) / static_cast<double>(steps);
  return steps;
}

// ---------------------------------------------------------------------------------------
// Kestrix

long long g_pairs = 0;

class Mover : public kx::Object {
 public:
  explicit Mover(const Spec &s, bool moving = true) {
    setType("Mover");
    setSolidness(kx::SOFT);
    setBox(kx::Box(kx::Vector(-s.w * 0.5f, -s.h * 0.5f), s.w, s.h));
    setPosition(kx::Vector(s.x, s.y));
    if (moving) setVelocity(kx::Vector(s.vx, s.vy));
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::COLLISION_EVENT &&
        static_cast<const kx::EventCollision *>(p_e)->getObject1() == this)
      g_pairs++;
    return Object::eventHandler(p_e);
  }
};

// Runs the engine's log and world only, in a directory of their own.
struct WorldEngine {
  explicit WorldEngine(const WorldSpec &spec) {
    char dir_template[] = "/tmp/kestrix-world-bench-XXXXXX";
    if (mkdtemp(dir_template) && chdir(dir_template) == 0) dir = dir_template;
    kx::LogManager::getInstance().startUp();
    kx::WorldManager &world = kx::WorldManager::getInstance();
    world.startUp();
    world.setBoundary(kx::Box(kx::Vector(0, 0), spec.width, spec.height));
    world.setView(kx::Box(kx::Vector(0, 0), 80, 24));
  }
  ~WorldEngine() {
    kx::WorldManager::getInstance().shutDown();
    kx::LogManager::getInstance().shutDown();
    if (!dir.empty()) {
      std::remove((dir + "/kx.log").c_str());
      rmdir(dir.c_str());
    }
  }
  WorldEngine(const WorldEngine &) = delete;
  void operator=(const WorldEngine &) = delete;
  std::string dir;
};

void BM_WorldUpdate(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const WorldSpec spec = makeWorld(n);
  WorldEngine engine(spec);
  std::vector<Mover *> movers;
  for (const Spec &s : spec.boxes) movers.push_back(new Mover(s));
  kx::WorldManager &world = kx::WorldManager::getInstance();
  runRounds(
      state, n,
      [&] {
        for (std::size_t i = 0; i < movers.size(); i++)
          movers[i]->setPosition(kx::Vector(spec.boxes[i].x, spec.boxes[i].y));
      },
      [&] {
        const long long before = g_pairs;
        world.update();
        return g_pairs - before;
      });
}

// ---------------------------------------------------------------------------------------
// A plain loop: flat arrays and a uniform grid whose cells hold each box's index and its
// box as it stands, so a query reads one cell's entries one after another.

struct PlainWorld : Boxes {
  struct Entry {
    int index;
    float x0, y0, x1, y1;
  };
  struct Range {
    int c0, r0, c1, r1;
    bool operator==(const Range &o) const {
      return c0 == o.c0 && r0 == o.r0 && c1 == o.c1 && r1 == o.r1;
    }
  };
  int cols = 0, rows = 0;
  std::vector<Range> range;
  std::vector<std::vector<Entry>> cells;
  std::vector<int> stamp;
  int query = 0;

  static int clampIndex(float v, float inverse, int limit) {
    const float f = v * inverse;
    int i = static_cast<int>(f);
    if (static_cast<float>(i) > f) i--;
    return std::min(std::max(i, 0), limit - 1);
  }
  Range rangeAt(std::size_t k, float px, float py) const {
    const float cx = px - w[k] * 0.5f, cy = py - h[k] * 0.5f;
    const float iw = 1.0f / CELL_W, ih = 1.0f / CELL_H;
    return Range{clampIndex(cx, iw, cols), clampIndex(cy, ih, rows),
                 clampIndex(cx + w[k], iw, cols), clampIndex(cy + h[k], ih, rows)};
  }
  std::vector<Entry> &cell(int c, int r) { return cells[static_cast<std::size_t>(r * cols + c)]; }
  Entry entryAt(std::size_t k, float px, float py) const {
    const float cx = px - w[k] * 0.5f, cy = py - h[k] * 0.5f;
    return Entry{static_cast<int>(k), cx, cy, cx + w[k], cy + h[k]};
  }

  explicit PlainWorld(const WorldSpec &spec) : Boxes(spec) {
    cols = static_cast<int>(std::ceil(spec.width / CELL_W));
    rows = static_cast<int>(std::ceil(spec.height / CELL_H));
    cells.resize(static_cast<std::size_t>(cols * rows));
    stamp.assign(x.size(), 0);
    for (std::size_t k = 0; k < x.size(); k++) {
      range.push_back(rangeAt(k, x[k], y[k]));
      const Entry e = entryAt(k, x[k], y[k]);
      const Range &r = range[k];
      for (int row = r.r0; row <= r.r1; row++)
        for (int col = r.c0; col <= r.c1; col++) cell(col, row).push_back(e);
    }
  }
  void reset(const WorldSpec &spec) {
    for (std::size_t k = 0; k < x.size(); k++) moveTo(k, spec.boxes[k].x, spec.boxes[k].y);
  }
  void moveTo(std::size_t k, float nx, float ny) {
    const Range old_r = range[k];
    const Range new_r = rangeAt(k, nx, ny);
    const Entry e = entryAt(k, nx, ny);
    const int i = static_cast<int>(k);
    for (int row = old_r.r0; row <= old_r.r1; row++)
      for (int col = old_r.c0; col <= old_r.c1; col++) {
        std::vector<Entry> &list = cell(col, row);
        for (std::size_t j = 0; j < list.size(); j++)
          if (list[j].index == i) {
            if (new_r.c0 <= col && col <= new_r.c1 && new_r.r0 <= row && row <= new_r.r1) {
              list[j] = e;
            } else {
              list[j] = list.back();
              list.pop_back();
            }
            break;
          }
      }
    if (!(old_r == new_r))
      for (int row = new_r.r0; row <= new_r.r1; row++)
        for (int col = new_r.c0; col <= new_r.c1; col++)
          if (!(old_r.c0 <= col && col <= old_r.c1 && old_r.r0 <= row && row <= old_r.r1))
            cell(col, row).push_back(e);
    range[k] = new_r;
    x[k] = nx;
    y[k] = ny;
  }
  long long step() {
    long long pairs = 0;
    for (std::size_t k = 0; k < x.size(); k++) {
      const float nx = x[k] + vx[k], ny = y[k] + vy[k];
      const Entry a = entryAt(k, nx, ny);
      const Range r = rangeAt(k, nx, ny);
      const bool single = r.c0 == r.c1 && r.r0 == r.r1;
      query++;
      for (int row = r.r0; row <= r.r1; row++)
        for (int col = r.c0; col <= r.c1; col++)
          for (const Entry &b : cell(col, row)) {
            if (b.index == a.index) continue;
            if ((b.x0 <= a.x1) & (a.x0 <= b.x1) & (b.y0 <= a.y1) & (a.y0 <= b.y1)) {
              if (!single) {
                int &seen = stamp[static_cast<std::size_t>(b.index)];
                if (seen == query) continue;
                seen = query;
              }
              pairs++;
            }
          }
      moveTo(k, nx, ny);
    }
    return pairs;
  }
};

void BM_PlainGridLoop(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const WorldSpec spec = makeWorld(n);
  PlainWorld plain(spec);
  runRounds(
      state, n, [&] { plain.reset(spec); }, [&] { return plain.step(); });
}

// ---------------------------------------------------------------------------------------
// Box2D's broad phase, used the way its own world uses it: every proxy moved with its
// displacement (the tree keeps a fattened box and re-files only a proxy that leaves it),
// the new pairs of fattened boxes taken from UpdatePairs into a kept pair list, and every
// kept pair checked each step: dropped when the fattened boxes part, else tested exactly.

#if KX_HAVE_BOX2D
struct BroadPhaseWorld : Boxes {
  b2BroadPhase broad;
  std::vector<int> proxy;
  float scale;
  // The kept pairs, and per proxy the pairs it is in (as Box2D's bodies keep their
  // contact edges), so that a pair reported again is found without a search of all.
  struct Pair {
    int a, b;
  };
  std::vector<Pair> pairs;
  std::vector<std::vector<int>> pairs_of;
  long long candidates = 0;

  b2AABB boxAt(std::size_t k, float px, float py) const {
    b2AABB box;
    box.lowerBound.Set((px - w[k] * 0.5f) * scale, (py - h[k] * 0.5f) * scale);
    box.upperBound.Set((px + w[k] * 0.5f) * scale, (py + h[k] * 0.5f) * scale);
    return box;
  }
  BroadPhaseWorld(const WorldSpec &spec, float s) : Boxes(spec), scale(s) {
    pairs_of.resize(x.size());
    for (std::size_t k = 0; k < x.size(); k++)
      proxy.push_back(broad.CreateProxy(boxAt(k, x[k], y[k]), reinterpret_cast<void *>(k)));
    broad.UpdatePairs(this);
  }
  // A step's move passes its displacement, so the tree fattens the box along it; the
  // jump back to the start of a round passes none.
  void moveTo(std::size_t k, float nx, float ny, bool step_move = true) {
    const b2Vec2 d = step_move ? b2Vec2((nx - x[k]) * scale, (ny - y[k]) * scale) : b2Vec2(0, 0);
    broad.MoveProxy(proxy[k], boxAt(k, nx, ny), d);
    x[k] = nx;
    y[k] = ny;
  }
  bool paired(int a, int b) const {
    for (int p : pairs_of[static_cast<std::size_t>(a)]) {
      const Pair &q = pairs[static_cast<std::size_t>(p)];
      if ((q.a == a && q.b == b) || (q.a == b && q.b == a)) return true;
    }
    return false;
  }
  // Called by UpdatePairs for each new overlap of fattened boxes.
  void AddPair(void *user_a, void *user_b) {
    candidates++;
    const int a = static_cast<int>(reinterpret_cast<std::size_t>(user_a));
    const int b = static_cast<int>(reinterpret_cast<std::size_t>(user_b));
    if (a == b || paired(a, b)) return;
    const int index = static_cast<int>(pairs.size());
    pairs.push_back(Pair{a, b});
    pairs_of[static_cast<std::size_t>(a)].push_back(index);
    pairs_of[static_cast<std::size_t>(b)].push_back(index);
  }
  static void replaceIn(std::vector<int> &list, int from, int to) {
    for (int &p : list)
      if (p == from) {
        p = to;
        return;
      }
  }
  static void eraseFrom(std::vector<int> &list, int p) {
    for (std::size_t i = 0; i < list.size(); i++)
      if (list[i] == p) {
        list[i] = list.back();
        list.pop_back();
        return;
      }
  }
  // Removes pair p by moving the last pair into its place.
  void dropPair(int p) {
    const Pair gone = pairs[static_cast<std::size_t>(p)];
    eraseFrom(pairs_of[static_cast<std::size_t>(gone.a)], p);
    eraseFrom(pairs_of[static_cast<std::size_t>(gone.b)], p);
    const int last = static_cast<int>(pairs.size()) - 1;
    if (p != last) {
      const Pair moved = pairs[static_cast<std::size_t>(last)];
      replaceIn(pairs_of[static_cast<std::size_t>(moved.a)], last, p);
      replaceIn(pairs_of[static_cast<std::size_t>(moved.b)], last, p);
      pairs[static_cast<std::size_t>(p)] = moved;
    }
    pairs.pop_back();
  }
  bool overlaps(int a, int b) const {
    const std::size_t i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b);
    const float ax = x[i] - w[i] * 0.5f, ay = y[i] - h[i] * 0.5f;
    const float bx = x[j] - w[j] * 0.5f, by = y[j] - h[j] * 0.5f;
    const bool x_overlap = (bx <= ax && ax <= bx + w[j]) || (ax <= bx && bx <= ax + w[i]);
    const bool y_overlap = (by <= ay && ay <= by + h[j]) || (ay <= by && by <= ay + h[i]);
    return x_overlap && y_overlap;
  }
  long long step() {
    for (std::size_t k = 0; k < x.size(); k++) moveTo(k, x[k] + vx[k], y[k] + vy[k]);
    broad.UpdatePairs(this);
    long long touching = 0;
    for (std::size_t p = 0; p < pairs.size();) {
      const Pair q = pairs[p];
      if (!broad.TestOverlap(proxy[static_cast<std::size_t>(q.a)],
                             proxy[static_cast<std::size_t>(q.b)])) {
        dropPair(static_cast<int>(p));
        continue;
      }
      if (overlaps(q.a, q.b)) touching += 2;  // seen from each side, as the others count
      p++;
    }
    return touching;
  }
};

void BM_Box2DBroadPhase(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const float scale = static_cast<float>(state.range(1)) / 100.0f;
  const WorldSpec spec = makeWorld(n);
  BroadPhaseWorld world(spec, scale);
  const long long steps = runRounds(
      state, n,
      [&] {
        for (std::size_t k = 0; k < spec.boxes.size(); k++)
          world.moveTo(k, spec.boxes[k].x, spec.boxes[k].y, false);
        world.broad.UpdatePairs(&world);
      },
      [&] { return world.step(); });
  state.counters["new pairs"] =
      static_cast<double>(world.candidates) / static_cast<double>(steps) / static_cast<double>(n);
  state.counters["kept pairs"] = static_cast<double>(world.pairs.size());
}
#endif

// ---------------------------------------------------------------------------------------
// Building and tearing down.

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WorldCreate(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const WorldSpec spec = makeWorld(n);
  WorldEngine engine(spec);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const Spec &s : spec.boxes) new Mover(s);
    state.SetIterationTime(secondsSince(start));
    const kx::ObjectList all = world.getAllObjects(true);
    for (int i = 0; i < all.getCount(); i++) world.markForDelete(all[i]);
    world.update();
  }
}

void BM_WorldDelete(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const WorldSpec spec = makeWorld(n);
  WorldEngine engine(spec);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  for (auto _ : state) {
    std::vector<Mover *> movers;
    for (const Spec &s : spec.boxes) movers.push_back(new Mover(s, false));
    const auto start = std::chrono::steady_clock::now();
    for (Mover *p_m : movers) world.markForDelete(p_m);
    world.update();
    state.SetIterationTime(secondsSince(start));
  }
}

// Bytes the heap has handed out, large blocks (served by mmap) included.
std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_WorldBytesPerObject(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const WorldSpec spec = makeWorld(n);
  WorldEngine engine(spec);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  double bytes = 0;
  for (auto _ : state) {
    malloc_trim(0);
    std::vector<Mover *> movers;
    movers.reserve(spec.boxes.size());
    const std::size_t before = heapInUse();
    for (const Spec &s : spec.boxes) movers.push_back(new Mover(s));
    const std::size_t after = heapInUse();
    bytes = static_cast<double>(after - before) / static_cast<double>(n);
    for (Mover *p_m : movers) world.markForDelete(p_m);
    world.update();
  }
  state.counters["bytes/object"] = bytes;
  state.counters["sizeof(Object)"] = static_cast<double>(sizeof(kx::Object));
}

void BM_WorldDraw(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const WorldSpec spec = makeWorld(n);
  WorldEngine engine(spec);
  kx::WorldManager &world = kx::WorldManager::getInstance();
  for (const Spec &s : spec.boxes) new Mover(s, false);
  world.setView(kx::Box(kx::Vector(spec.width * 0.5f, spec.height * 0.5f), 80, 24));
  for (auto _ : state) world.draw();
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int n : {100, 1000, 10000, 100000}) b->Arg(n);
}

}  // namespace

BENCHMARK(BM_WorldUpdate)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGridLoop)->Apply(sizes)->Unit(benchmark::kMicrosecond);
#if KX_HAVE_BOX2D
// The tree's margins are fixed in its own units: the scale (in hundredths) maps cells to
// them, and the best of these is the one to compare with.
BENCHMARK(BM_Box2DBroadPhase)
    ->ArgsProduct({{100, 1000, 10000, 100000}, {2, 5, 10, 25, 50, 100}})
    ->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_WorldCreate)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(KX_BUILD_ITERATIONS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldDelete)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(KX_BUILD_ITERATIONS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldBytesPerObject)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldDraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
