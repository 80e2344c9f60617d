#pragma once
// kx-layers: forwarding header. GameOptions lives in the world layer now;
// this path keeps the old includes compiling.
#include "world/GameOptions.h"
