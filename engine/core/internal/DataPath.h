#pragma once
/// \file
/// Where a game's data files are found: the font, sprites, sounds and the configuration
/// are looked for in the working directory first, then beside the program, so a game
/// runs from any directory. Internal to the engine.

#include <string>
#include <vector>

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

/// True when the working directory is the game's own folder: its data is found there
/// first, that is one of `data_files` (relative names such as the configuration file and
/// the font) is a regular file in it. False for any other folder, even the program's.
bool workingDirectoryHoldsData(const std::vector<std::string> &data_files);

/// The folder where the game `game` keeps what it writes for the player:
/// $XDG_STATE_HOME/`game` when that variable holds an absolute path, else
/// $HOME/.local/state/`game` when HOME is absolute; empty otherwise. Only computed: nothing is
/// made.
std::string stateFolder(const std::string &game);

}  // namespace kx
