#pragma once
// kx-layers: forwarding header. The ANSI screen lives in the graphics layer now;
// this path keeps the old includes compiling.
#include "graphics/internal/AnsiScreen.h"
