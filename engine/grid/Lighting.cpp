/*
 * Starts each cell at the ambient colour, then adds the lights one after another, using a single
 * field of view recomputed per light to decide which cells each reaches. Changes to lights or
 * ambient show only after the next compute.
 */
#include "grid/Lighting.h"

#include <algorithm>

namespace kx {

namespace {

const long long LONGEST_RADIUS = 65536;

// Adds to each channel, stopping at 255.
void add(LightColour *p_colour, long long red, long long green, long long blue) {
  // The sum is taken in long long before the cap, so 200 + 100 gives 255 instead of wrapping to
  // 44.
  p_colour->red = static_cast<std::uint8_t>(std::min<long long>(p_colour->red + red, 255));
  p_colour->green = static_cast<std::uint8_t>(std::min<long long>(p_colour->green + green, 255));
  p_colour->blue = static_cast<std::uint8_t>(std::min<long long>(p_colour->blue + blue, 255));
}

}  // namespace

int Lighting::addLight(const LightSource &light) {
  lights.push_back(light);
  return static_cast<int>(lights.size()) - 1;
}

void Lighting::setLight(int number, const LightSource &light) {
  if (number < 0 || static_cast<std::size_t>(number) >= lights.size()) return;
  lights[static_cast<std::size_t>(number)] = light;
}

void Lighting::compute(const GridMap &map) {
  width = map.getWidth();
  height = map.getHeight();
  // Refilling the whole buffer keeps repeated calls from piling light upon light.
  colours.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), ambient);
  for (const LightSource &light : lights) {
    if (light.radius < 0 || !map.inside(light.position)) continue;
    const GridPoint at = light.position;
    // Radius 0 would make the divisor below zero, so it is handled apart.
    if (light.radius == 0) {
      add(&colours[static_cast<std::size_t>(map.index(at.x, at.y))], light.colour.red,
          light.colour.green, light.colour.blue);
      continue;
    }
    const long long r = std::min<long long>(light.radius, LONGEST_RADIUS);
    view.compute(map, at, static_cast<int>(r));
    // The extra r keeps the edge lit: for r = 2 full is 6, and at distance 2 part is 2, so 255
    // becomes 85.
    const long long full = r * r + r;
    const int x0 = static_cast<int>(std::max<long long>(0, at.x - r));
    const int x1 = static_cast<int>(std::min<long long>(width - 1, at.x + r));
    const int y0 = static_cast<int>(std::max<long long>(0, at.y - r));
    const int y1 = static_cast<int>(std::min<long long>(height - 1, at.y + r));
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        if (!view.isVisible(x, y)) continue;  // the view keeps to the radius
        const long long dx = x - at.x, dy = y - at.y;
        const long long part = full - dx * dx - dy * dy;
        // Multiplies before dividing, as part / full alone would truncate to 0 everywhere but the
        // light's own cell.
        add(&colours[static_cast<std::size_t>(map.index(x, y))], light.colour.red * part / full,
            light.colour.green * part / full, light.colour.blue * part / full);
      }
  }
}

}  // namespace kx
