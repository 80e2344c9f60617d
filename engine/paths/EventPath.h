#pragma once
// kx-layers: forwarding header. EventPath lives in the world layer now;
// this path keeps the old includes compiling.
#include "world/EventPath.h"
