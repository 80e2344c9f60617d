#pragma once
// A second look at a sprite file that the engine's loader refused: the loader stops at
// the first error, this goes on through the whole file and lists every error it finds,
// each with its line.

#include <string>
#include <vector>

#include "SpriteText.h"

namespace kxkit {

/// Every error in the text of a sprite file (either format), in line order.
std::vector<LoaderMessage> lintSpriteText(const std::string &text);

}  // namespace kxkit
