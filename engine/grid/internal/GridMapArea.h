#pragma once
// What GridMap's constructors from other layers share with it: the sizes a map accepts and
// the cells that a box edge covers.

#include <algorithm>
#include <cmath>

#include "grid/GridMap.h"

namespace kx {
namespace gridmap {

inline bool sizeAccepted(long long width, long long height) {
  return width >= 0 && height >= 0 && width <= GridMap::MAX_SIDE && height <= GridMap::MAX_SIDE &&
         width * height <= GridMap::MAX_CELLS;
}

// The first cell and the number of cells that a box edge from `low` over `extent` covers,
// matching the cells a frame of that size is drawn into.
inline void coveredCells(float low, float extent, long long &first, long long &count) {
  first = static_cast<long long>(std::floor(static_cast<double>(low) + 1.0));
  count = std::max(1LL, static_cast<long long>(std::lround(static_cast<double>(extent))));
}

}  // namespace gridmap
}  // namespace kx
