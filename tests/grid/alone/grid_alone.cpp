// The grid toolkit on its own: this program includes nothing but grid headers and links
// Kestrix::grid alone (and through it Kestrix::core), as a game that only wants maps,
// field of view and paths would. It sees, measures and walks a small hand-drawn map and
// exits 1 naming the first answer that differs.

#include <cstdio>
#include <string>
#include <vector>

#include "grid/DistanceMap.h"
#include "grid/FieldOfView.h"
#include "grid/GridMap.h"

namespace {

int failures = 0;

void expect(bool ok, const char *what) {
  if (ok) return;
  std::printf("FAIL %s\n", what);
  failures++;
}

// Two rooms joined by a door in the wall between them.
const char *const MAP_TEXT =
    "#########\n"
    "#...#...#\n"
    "#...+...#\n"
    "#...#...#\n"
    "#########\n";

}  // namespace

int main() {
  kx::GridLegend legend;  // every other character is a wall
  legend.set('.', kx::GridCell{true, true, 1.0f});
  legend.set('+', kx::GridCell{true, true, 1.0f});
  kx::GridMap map;
  expect(kx::GridMap::fromText(MAP_TEXT, legend, &map) == 0, "the map reads");
  expect(map.getWidth() == 9 && map.getHeight() == 5, "the map is 9 x 5");

  // From the left room's corner the door is seen, the far room's back wall corner not.
  kx::FieldOfView fov;
  fov.compute(map, kx::GridPoint(1, 1));
  expect(fov.isVisible(1, 1), "the viewer sees its own cell");
  expect(fov.isVisible(3, 3), "the viewer sees across its room");
  expect(fov.isVisible(4, 2), "the viewer sees the door");
  expect(!fov.isVisible(7, 1), "the wall hides the far room's corner");

  // Steps from the far room's corner: four-way, so the door is the one way through.
  kx::DistanceMap distances;
  distances.compute(map, {kx::GridPoint(7, 1)}, kx::FOUR);
  expect(distances.get(7, 1) == 0.0f, "the source is at 0");
  expect(distances.get(4, 2) == 4.0f, "the door is 4 steps away");
  expect(distances.get(1, 1) == 8.0f, "the near corner is 8 steps away");
  expect(!distances.isReached(0, 0), "a wall is never reached");

  // A* from corner to corner goes through the door.
  kx::GridPathFinder finder;
  std::vector<kx::GridPoint> path;
  expect(finder.search(map, kx::GridPoint(1, 1), kx::GridPoint(7, 3), path, kx::FOUR),
         "a path is found");
  expect(path.size() == 8, "the path takes 8 steps");
  bool through_door = false;
  for (const kx::GridPoint &p : path) through_door = through_door || (p.x == 4 && p.y == 2);
  expect(through_door, "the path goes through the door");
  expect(!finder.search(map, kx::GridPoint(1, 1), kx::GridPoint(0, 0), path, kx::FOUR),
         "no path leads into a wall");

  std::printf("%s\n", failures == 0 ? "grid alone: ok" : "grid alone: failed");
  return failures == 0 ? 0 : 1;
}
