// The maps the grid benchmarks measure on, and the same cells as a libtcod map for the
// peer's side of a comparison.
#ifndef KX_BENCH_GRID_MAPS_H
#define KX_BENCH_GRID_MAPS_H

#include <benchmark/benchmark.h>

#include <string>

#include "grid/FieldOfView.h"
#include "grid/GridMap.h"
#include "grid/MapGenerator.h"
#include "grid/Random.h"

#ifdef KX_HAVE_LIBTCOD
#include <libtcod/fov.h>
#endif

namespace gridbench {

enum MapKind { OPEN = 0, CAVE = 1, ROOMS = 2 };

/// A map of the kind: open (floor inside a border of walls), caves or rooms from seed 2024.
/// A side of 80 gives 80 x 50 cells; any other side a square.
inline kx::GridMap makeMap(int kind, int side) {
  const int w = side == 80 ? 80 : side, h = side == 80 ? 50 : side;
  kx::Random random(2024);
  if (kind == CAVE) return kx::generateCaves(w, h, random);
  if (kind == ROOMS) return kx::generateRooms(w, h, random);
  kx::GridMap map(w, h);
  for (int y = 1; y < h - 1; y++)
    for (int x = 1; x < w - 1; x++) map.setFloor(x, y);
  return map;
}

/// The floor cell nearest to (x, y), searched outward ring by ring.
inline kx::GridPoint floorNear(const kx::GridMap &map, int x, int y) {
  for (int r = 0; r < map.getWidth() + map.getHeight(); r++)
    for (int dy = -r; dy <= r; dy++)
      for (int dx = -r; dx <= r; dx++)
        if (map.isWalkable(x + dx, y + dy)) return kx::GridPoint(x + dx, y + dy);
  return kx::GridPoint(x, y);
}

/// The floor cell nearest to the map's middle.
inline kx::GridPoint middle(const kx::GridMap &map) {
  return floorNear(map, map.getWidth() / 2, map.getHeight() / 2);
}

/// "open/80", "cave/200": the label of a case of mapArgs.
inline void setLabel(benchmark::State &state) {
  state.SetLabel(std::string(state.range(0) == CAVE ? "cave" : "open") + "/" +
                 std::to_string(state.range(1)));
}

/// The cases of the benchmarks that run on every map kind and size: open floor and caves,
/// 80 x 50 and 200 x 200.
inline void mapArgs(benchmark::internal::Benchmark *b) {
  for (int kind : {OPEN, CAVE})
    for (int side : {80, 200}) b->Args({kind, side});
}

#ifdef KX_HAVE_LIBTCOD
/// A libtcod map with the same cells; the caller deletes it (TCOD_map_delete).
inline TCOD_Map *tcodMap(const kx::GridMap &map) {
  TCOD_Map *p_map = TCOD_map_new(map.getWidth(), map.getHeight());
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++)
      TCOD_map_set_properties(p_map, x, y, map.isTransparent(x, y), map.isWalkable(x, y));
  return p_map;
}

/// The counters "lit" (the cells libtcod's last field of view on `p_map` sees) and
/// "differ" (those where it and `fov` disagree).
inline void countFovAgainstTcod(benchmark::State &state, TCOD_Map *p_map,
                                const kx::FieldOfView &fov, const kx::GridMap &map) {
  int lit = 0, differ = 0;
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) {
      const bool seen = TCOD_map_is_in_fov(p_map, x, y);
      lit += seen ? 1 : 0;
      differ += seen != fov.isVisible(x, y) ? 1 : 0;
    }
  state.counters["lit"] = lit;
  state.counters["differ"] = differ;
}
#endif

}  // namespace gridbench

#endif  // KX_BENCH_GRID_MAPS_H
