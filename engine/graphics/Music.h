#pragma once
/// \file
/// Kept for games that include the music class from its earlier place; it lives in
/// audio/Music.h.
#include "audio/Music.h"
