#pragma once
// kx-layers: forwarding header. The headless front end lives in the graphics layer now;
// this path keeps the old includes compiling.
#include "graphics/internal/HeadlessBackend.h"
