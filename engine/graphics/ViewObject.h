#pragma once
// kx-layers: forwarding header. ViewObject lives in the world layer now;
// this path keeps the old includes compiling.
#include "world/ViewObject.h"
