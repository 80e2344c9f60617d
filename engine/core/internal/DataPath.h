#pragma once
/// \file
/// Where a game's data files are found: the font, sprites, sounds and the configuration
/// are looked for in the working directory first, then beside the program, so a game
/// runs from any directory. Internal to the engine.

#include <string>

namespace kx {

/// The installed monospaced font used when the configured one is found nowhere.
const char *const SYSTEM_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

/// The file to open for a data file named `path`: `path` itself when it exists (an
/// absolute path, or one relative to the working directory); else, for a relative
/// path, the first that exists of the program's folder/`path`, then
/// folder/../share/games/PROGRAM/`path` and folder/../share/PROGRAM/`path` (an installed
/// game, PROGRAM being the program file's name); else `path` unchanged.
std::string dataPath(const std::string &path);

/// `dataPath` for a font; when that finds nothing, the system's DejaVu Sans Mono if it is
/// installed; else `path` unchanged.
std::string fontPath(const std::string &path);

}  // namespace kx
