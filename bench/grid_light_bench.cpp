// Lines, line of sight and light beside libtcod (its C API, when the library is present),
// on the same maps:
//   BM_Line{Kx,KxCover,Tcod}           lines from the middle of a 200 x 200 square to each of
//                                      the 796 cells of its border (Kestrix's two shapes,
//                                      libtcod's Bresenham line)
//   BM_Sight{Kx,TcodLine}/<map>        line of sight from the middle to 200 cells within 15
//                                      of it; libtcod has no check of its own, so its case is
//                                      what a libtcod game writes: walk its line and stop at
//                                      the first opaque cell ("differ" counts the answers
//                                      that disagree with Kestrix's, which follows the field
//                                      of view)
//   BM_SightByFov{Kx,Tcod}/<map>       the same answers from a whole field of view of radius 15
//                                      and a look-up per cell
//   BM_Lighting{Kx,Tcod}/<map>         20 coloured lights of radius 10 summed over the map;
//                                      libtcod has no lights, so its case is the same sum
//                                      written over its symmetric shadowcasting
// "open" is a 200 x 200 floor with a wall border, "cave" a generated 200 x 200 cave.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grid/FieldOfView.h"
#include "grid/Lighting.h"
#include "grid/Line.h"
#include "grid/MapGenerator.h"
#include "grid/Random.h"
#include "grid_maps.h"

#ifdef KX_HAVE_LIBTCOD
#include <libtcod/bresenham.h>
#include <libtcod/fov.h>
#endif

namespace {

using gridbench::CAVE;
using gridbench::floorNear;
using gridbench::OPEN;
#ifdef KX_HAVE_LIBTCOD
using gridbench::tcodMap;
#endif

const int kSide = 200;
const int kReach = 15;

kx::GridMap makeMap(int kind) {
  return gridbench::makeMap(kind, kSide);
}

const char *mapName(const benchmark::State &state) {
  return state.range(0) == CAVE ? "cave" : "open";
}

std::vector<kx::GridPoint> borderCells() {
  std::vector<kx::GridPoint> cells;
  for (int i = 0; i < kSide - 1; i++) {
    cells.emplace_back(i, 0);
    cells.emplace_back(kSide - 1, i);
    cells.emplace_back(kSide - 1 - i, kSide - 1);
    cells.emplace_back(0, kSide - 1 - i);
  }
  cells.resize(796);
  return cells;
}

// 200 cells within kReach of `origin`, the same on every run.
std::vector<kx::GridPoint> targets(const kx::GridMap &map, kx::GridPoint origin) {
  kx::Random random(7);
  std::vector<kx::GridPoint> cells;
  while (cells.size() < 200) {
    const int dx = random.range(-kReach, kReach);
    const int dy = random.range(-kReach, kReach);
    if (dx * dx + dy * dy > kReach * kReach || !map.inside(origin.x + dx, origin.y + dy)) continue;
    cells.emplace_back(origin.x + dx, origin.y + dy);
  }
  return cells;
}

std::vector<kx::LightSource> lights(const kx::GridMap &map) {
  kx::Random random(11);
  std::vector<kx::LightSource> sources;
  for (int i = 0; i < 20; i++) {
    const int x = random.range(0, kSide - 1);
    const int y = random.range(0, kSide - 1);
    const int red = random.range(0, 255);
    const int green = random.range(0, 255);
    sources.emplace_back(
        floorNear(map, x, y),
        kx::LightColour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), 128), 10);
  }
  return sources;
}

void lineKx(benchmark::State &state, kx::LineShape shape) {
  const std::vector<kx::GridPoint> ends = borderCells();
  const kx::GridPoint centre(kSide / 2, kSide / 2);
  std::vector<kx::GridPoint> cells;
  long long total = 0;
  for (auto _ : state) {
    total = 0;
    for (const kx::GridPoint &end : ends) {
      kx::gridLine(centre, end, shape, &cells);
      for (const kx::GridPoint &p : cells) total += p.x + p.y;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["sum"] = static_cast<double>(total);
}

void BM_LineKx(benchmark::State &state) {
  lineKx(state, kx::LineShape::STEPS);
}
void BM_LineKxCover(benchmark::State &state) {
  lineKx(state, kx::LineShape::COVER);
}

void BM_SightKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(static_cast<int>(state.range(0)));
  const kx::GridPoint origin = floorNear(map, kSide / 2, kSide / 2);
  const std::vector<kx::GridPoint> cells = targets(map, origin);
  int seen = 0;
  for (auto _ : state) {
    seen = 0;
    for (const kx::GridPoint &p : cells) seen += kx::lineOfSight(map, origin, p, kReach) ? 1 : 0;
    benchmark::DoNotOptimize(seen);
  }
  state.counters["seen"] = seen;
  state.SetLabel(mapName(state));
}

void BM_SightByFovKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(static_cast<int>(state.range(0)));
  const kx::GridPoint origin = floorNear(map, kSide / 2, kSide / 2);
  const std::vector<kx::GridPoint> cells = targets(map, origin);
  kx::FieldOfView fov;
  int seen = 0;
  for (auto _ : state) {
    fov.compute(map, origin, kReach);
    seen = 0;
    for (const kx::GridPoint &p : cells) seen += fov.isVisible(p) ? 1 : 0;
    benchmark::DoNotOptimize(seen);
  }
  state.counters["seen"] = seen;
  state.SetLabel(mapName(state));
}

void BM_LightingKx(benchmark::State &state) {
  const kx::GridMap map = makeMap(static_cast<int>(state.range(0)));
  kx::Lighting lighting;
  for (const kx::LightSource &light : lights(map)) lighting.addLight(light);
  for (auto _ : state) {
    lighting.compute(map);
    benchmark::DoNotOptimize(lighting.getColours());
  }
  long long sum = 0;
  for (int i = 0; i < kSide * kSide; i++) sum += lighting.getColours()[i].red;
  state.counters["red"] = static_cast<double>(sum);
  state.SetLabel(mapName(state));
}

BENCHMARK(BM_LineKx);
BENCHMARK(BM_LineKxCover);
BENCHMARK(BM_SightKx)->Arg(OPEN)->Arg(CAVE);
BENCHMARK(BM_SightByFovKx)->Arg(OPEN)->Arg(CAVE);
BENCHMARK(BM_LightingKx)->Arg(OPEN)->Arg(CAVE);

#ifdef KX_HAVE_LIBTCOD
void BM_LineTcod(benchmark::State &state) {
  const std::vector<kx::GridPoint> ends = borderCells();
  const kx::GridPoint centre(kSide / 2, kSide / 2);
  std::vector<kx::GridPoint> cells;
  long long total = 0;
  for (auto _ : state) {
    total = 0;
    for (const kx::GridPoint &end : ends) {
      cells.clear();
      TCOD_bresenham_data_t data;
      int x = centre.x, y = centre.y;
      cells.emplace_back(x, y);
      TCOD_line_init_mt(centre.x, centre.y, end.x, end.y, &data);
      while (!TCOD_line_step_mt(&x, &y, &data)) cells.emplace_back(x, y);
      for (const kx::GridPoint &p : cells) total += p.x + p.y;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["sum"] = static_cast<double>(total);
}

// libtcod's line from the origin, stopped at the first opaque cell before the target.
bool tcodLineSight(TCOD_Map *p_map, kx::GridPoint from, kx::GridPoint to) {
  TCOD_bresenham_data_t data;
  int x = from.x, y = from.y;
  TCOD_line_init_mt(from.x, from.y, to.x, to.y, &data);
  while (!TCOD_line_step_mt(&x, &y, &data)) {
    if (x == to.x && y == to.y) return true;
    if (!TCOD_map_is_transparent(p_map, x, y)) return false;
  }
  return true;
}

void BM_SightTcodLine(benchmark::State &state) {
  const kx::GridMap map = makeMap(static_cast<int>(state.range(0)));
  const kx::GridPoint origin = floorNear(map, kSide / 2, kSide / 2);
  const std::vector<kx::GridPoint> cells = targets(map, origin);
  TCOD_Map *p_map = tcodMap(map);
  int seen = 0;
  for (auto _ : state) {
    seen = 0;
    for (const kx::GridPoint &p : cells) seen += tcodLineSight(p_map, origin, p) ? 1 : 0;
    benchmark::DoNotOptimize(seen);
  }
  int differ = 0;
  for (const kx::GridPoint &p : cells)
    differ += tcodLineSight(p_map, origin, p) != kx::lineOfSight(map, origin, p) ? 1 : 0;
  state.counters["seen"] = seen;
  state.counters["differ"] = differ;
  state.SetLabel(mapName(state));
  TCOD_map_delete(p_map);
}

void BM_SightByFovTcod(benchmark::State &state) {
  const kx::GridMap map = makeMap(static_cast<int>(state.range(0)));
  const kx::GridPoint origin = floorNear(map, kSide / 2, kSide / 2);
  const std::vector<kx::GridPoint> cells = targets(map, origin);
  TCOD_Map *p_map = tcodMap(map);
  int seen = 0;
  for (auto _ : state) {
    // libtcod leaves the edge of its radius out: one more takes in the same circle.
    TCOD_map_compute_fov(p_map, origin.x, origin.y, kReach + 1, true, FOV_SYMMETRIC_SHADOWCAST);
    seen = 0;
    for (const kx::GridPoint &p : cells) seen += TCOD_map_is_in_fov(p_map, p.x, p.y) ? 1 : 0;
    benchmark::DoNotOptimize(seen);
  }
  state.counters["seen"] = seen;
  state.SetLabel(mapName(state));
  TCOD_map_delete(p_map);
}

// The lighting's sum, written over libtcod's field of view.
void BM_LightingTcod(benchmark::State &state) {
  const kx::GridMap map = makeMap(static_cast<int>(state.range(0)));
  const std::vector<kx::LightSource> sources = lights(map);
  TCOD_Map *p_map = tcodMap(map);
  std::vector<kx::LightColour> colours(static_cast<std::size_t>(kSide * kSide));
  auto add = [](std::uint8_t *p_channel, long long value) {
    *p_channel = static_cast<std::uint8_t>(std::min<long long>(*p_channel + value, 255));
  };
  for (auto _ : state) {
    std::fill(colours.begin(), colours.end(), kx::LightColour());
    for (const kx::LightSource &light : sources) {
      const long long r = light.radius, full = r * r + r;
      TCOD_map_compute_fov(p_map, light.position.x, light.position.y, light.radius + 1, true,
                           FOV_SYMMETRIC_SHADOWCAST);
      for (int y = std::max(0, light.position.y - light.radius);
           y <= std::min(kSide - 1, light.position.y + light.radius); y++)
        for (int x = std::max(0, light.position.x - light.radius);
             x <= std::min(kSide - 1, light.position.x + light.radius); x++) {
          const long long dx = x - light.position.x, dy = y - light.position.y;
          const long long part = full - dx * dx - dy * dy;
          if (part < r || !TCOD_map_is_in_fov(p_map, x, y)) continue;
          kx::LightColour &c = colours[static_cast<std::size_t>(y * kSide + x)];
          add(&c.red, light.colour.red * part / full);
          add(&c.green, light.colour.green * part / full);
          add(&c.blue, light.colour.blue * part / full);
        }
    }
    benchmark::DoNotOptimize(colours.data());
  }
  long long sum = 0;
  for (const kx::LightColour &c : colours) sum += c.red;
  state.counters["red"] = static_cast<double>(sum);
  state.SetLabel(mapName(state));
  TCOD_map_delete(p_map);
}

BENCHMARK(BM_LineTcod);
BENCHMARK(BM_SightTcodLine)->Arg(OPEN)->Arg(CAVE);
BENCHMARK(BM_SightByFovTcod)->Arg(OPEN)->Arg(CAVE);
BENCHMARK(BM_LightingTcod)->Arg(OPEN)->Arg(CAVE);
#endif

}  // namespace

BENCHMARK_MAIN();
