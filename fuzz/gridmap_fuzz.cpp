// libFuzzer target for the grid map readers: a frame (a signed 16-bit width and height
// from the first four bytes, the rest its characters, whether they fill it or not) read
// through a legend, and the whole input read as lines of text. A map read must match its
// source cell by cell, and field of view and distance maps must run over it safely. The
// input is also offered to a random stream as a saved state.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/Frame.h"
#include "grid/DistanceMap.h"
#include "grid/FieldOfView.h"
#include "grid/GridMap.h"
#include "grid/Random.h"

namespace {

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "gridmap_fuzz: %s\n", what);
  std::abort();
}

kx::GridLegend legend() {
  kx::GridLegend l = kx::GridLegend::standard();
  l.set('D', kx::GridCell{true, true, 3.0f});
  l.set('\0', kx::GridCell{true, false, 1.0f});
  return l;
}

// Looks and walks over a map that was read.
void exercise(const kx::GridMap &map) {
  if (map.getWidth() == 0 || map.getHeight() == 0) return;
  if (static_cast<long long>(map.getWidth()) * map.getHeight() > 20000) return;  // keep it quick
  const kx::GridPoint middle(map.getWidth() / 2, map.getHeight() / 2);
  kx::FieldOfView fov;
  fov.compute(map, middle, 6);
  check(fov.isVisible(middle), "the viewer does not see its own cell");
  kx::DistanceMap distances;
  distances.compute(map, {middle}, kx::EIGHT, 1.41f);
  distances.makeFlee(map);
  kx::GridPoint next;
  distances.nextStep(map, kx::GridPoint(0, 0), &next);
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  finder.search(map, kx::GridPoint(0, 0), middle, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const kx::GridLegend table = legend();
  if (size >= 4) {
    const auto width = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const auto height = static_cast<std::int16_t>(data[2] | (data[3] << 8));
    const kx::Frame frame(width, height, input.substr(4));
    // A cell is one code point of the UTF-8 text, broken bytes read as U+FFFD.
    const std::u32string cells = frame.getCells();
    kx::GridMap map;
    if (kx::GridMap::fromFrame(frame, table, &map) == 0) {
      check(map.getWidth() == width && map.getHeight() == height,
            "the map's size is not the frame's");
      for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
          const kx::GridCell want = table.get(cells[static_cast<std::size_t>(y * width + x)]);
          const kx::GridCell got = map.getCell(x, y);
          check(want.transparent == got.transparent && want.walkable == got.walkable &&
                    want.cost == got.cost,
                "a cell differs from its character");
        }
      exercise(map);
    } else {
      check(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) != cells.size() ||
                width < 0 || height < 0 || width > kx::GridMap::MAX_SIDE ||
                height > kx::GridMap::MAX_SIDE,
            "a frame that fills its size was refused");
    }
  }
  kx::GridMap text_map;
  if (kx::GridMap::fromText(input, table, &text_map) == 0) exercise(text_map);
  kx::Random random(1);
  const std::string before = random.getState();
  if (random.setState(input) == 0) {
    check(random.getState() == input, "a state read back differs");
  } else {
    check(random.getState() == before, "a refused state changed the stream");
  }
  return 0;
}
