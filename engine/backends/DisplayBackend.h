#pragma once
// kx-layers: forwarding header. The front-end interface lives in the graphics layer now;
// this path keeps the old includes compiling.
#include "graphics/internal/DisplayBackend.h"
