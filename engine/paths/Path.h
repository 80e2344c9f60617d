#pragma once
// kx-layers: forwarding header. Path lives in the world layer now;
// this path keeps the old includes compiling.
#include "world/Path.h"
