#pragma once
// kx-layers: forwarding header. The replay file lives in the input layer now;
// this path keeps the old includes compiling.
#include "input/internal/ReplayFile.h"
