#pragma once
/// \file
/// Kept for games that include the sound class from its earlier place; it lives in
/// audio/Sound.h.
#include "audio/Sound.h"
