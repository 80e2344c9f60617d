#pragma once
/// \file
/// INTERNAL: not installed. The browser front end's keys: KeyboardEvent.code values to
/// engine keys, with the names the window front end gives the same keys, as the key
/// table (core/internal/KeyTable.h) holds them.

#include "core/internal/KeyTable.h"

namespace kx {

/// The key of a KeyboardEvent.code value; an UNDEFINED_KEY named "Unknown" for codes
/// outside the table.
const KeyInfo &webKey(const char *code);

}  // namespace kx
