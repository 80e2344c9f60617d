#pragma once
// kx-layers: forwarding header. Replay lives in the input layer now;
// this path keeps the old includes compiling.
#include "input/Replay.h"
