// GridMap::fromWorld, declared with the map in grid/GridMap.h: the grid toolkit itself
// knows no world.
#include "core/ObjectList.h"
#include "grid/GridMap.h"
#include "grid/internal/GridMapArea.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace kx {

GridMap GridMap::fromWorld(const Box &area, bool soft_blocks) {
  long long first_x = 0, first_y = 0, w = 0, h = 0;
  // coveredCells works in 64-bit values, so sizeAccepted can refuse an oversized area before the
  // casts to int below narrow it.
  gridmap::coveredCells(area.getCorner().getX() - 0.5f, area.getHorizontal(), first_x, w);
  gridmap::coveredCells(area.getCorner().getY() - 0.5f, area.getVertical(), first_y, h);
  if (!gridmap::sizeAccepted(w, h)) return GridMap();
  GridMap map(static_cast<int>(w), static_cast<int>(h));
  map.fill(GridCell{true, true, 1.0f});
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  for (int i = 0; i < objects.getCount(); i++) {
    const Object *p_o = objects[i];
    const Solidness solid = p_o->getSolidness();
    // Spectral objects never make walls; soft ones do only when soft_blocks is set.
    if (solid == SPECTRAL || (solid == SOFT && !soft_blocks)) continue;
    const Box box = p_o->getBox();
    long long bx = 0, by = 0, bw = 0, bh = 0;
    gridmap::coveredCells(p_o->getPosition().getX() + box.getCorner().getX(), box.getHorizontal(),
                          bx, bw);
    gridmap::coveredCells(p_o->getPosition().getY() + box.getCorner().getY(), box.getVertical(), by,
                          bh);
    // Moves the object's cells into map coordinates and clips them to the map. With first_x 10, w
    // 5, bx 8 and bw 4, x0 is max(-2, 0) = 0 and x1 is min(2, 5) = 2, so columns 0 and 1 become
    // walls. An object wholly outside gets x1 <= x0 or y1 <= y0, and the loops do nothing.
    const long long x0 = std::max(bx - first_x, 0LL), x1 = std::min(bx + bw - first_x, w);
    const long long y0 = std::max(by - first_y, 0LL), y1 = std::min(by + bh - first_y, h);
    for (long long y = y0; y < y1; y++)
      for (long long x = x0; x < x1; x++) map.setWall(static_cast<int>(x), static_cast<int>(y));
  }
  return map;
}

}  // namespace kx
