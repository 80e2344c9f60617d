#pragma once
/// \file
/// Kept for games that include the screen of cells from its earlier place; it lives in
/// core/Screen.h.
#include "core/Screen.h"
