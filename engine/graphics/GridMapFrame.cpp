// GridMap::fromFrame, declared with the map in grid/GridMap.h: the grid toolkit itself
// knows no frames.
#include <string>

#include "core/LogManager.h"
#include "graphics/Frame.h"
#include "grid/GridMap.h"
#include "grid/internal/GridMapArea.h"

namespace kx {

// Builds the result in a local map and moves it into `p_map` only at the end, so either failure
// leaves the caller's map as it was. With a null `p_map` the call still reports whether the frame
// converts.
int GridMap::fromFrame(const Frame &frame, const GridLegend &legend, GridMap *p_map) {
  const int w = frame.getWidth(), h = frame.getHeight();
  if (!gridmap::sizeAccepted(w, h)) {
    LogManager::getInstance().writeLog("GridMap::fromFrame(): Error! A frame of %d x %d cells.", w,
                                       h);
    return -1;
  }
  const std::u32string characters = frame.getCells();
  const std::size_t needed = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Frame sets its size and its text separately, so they can disagree; the lookups below need one
  // code point per cell.
  if (characters.size() != needed) {
    LogManager::getInstance().writeLog(
        "GridMap::fromFrame(): Error! %zu characters for a frame of %d x %d cells.",
        characters.size(), w, h);
    return -1;
  }
  GridMap map(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      map.setCell(x, y, legend.get(characters[static_cast<std::size_t>(map.index(x, y))]));
  if (p_map) *p_map = std::move(map);
  return 0;
}

}  // namespace kx
