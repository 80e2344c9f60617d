#pragma once
// kx-layers: forwarding header. The splash lives in the world layer now;
// this path keeps the old includes compiling.
#include "world/Splash.h"
