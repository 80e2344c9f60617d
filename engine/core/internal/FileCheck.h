#pragma once
/// \file
/// Checks on files read from outside: only regular files are opened, and lines are read
/// with a length cap, so that a FIFO, a device or a directory in place of a data file
/// neither blocks nor grows memory without bound. Internal to the engine.

#include <cstddef>
#include <istream>
#include <string>

#include "core/internal/DataPath.h"  // every reader of data files finds them through it

namespace kx {

/// The longest line the engine's text readers accept, in bytes.
const std::size_t MAX_LINE_LENGTH = std::size_t{64} * 1024;

/// True when `filename` names a regular file (after following symbolic links).
bool isRegularFile(const std::string &filename);

/// Reads one line like std::getline, but stops storing after `cap` bytes: the rest of an
/// overlong line is skipped up to its end and `too_long` is set. Returns false at the end
/// of the input when nothing was read (as std::getline fails).
bool getBoundedLine(std::istream &in, std::string &line, bool &too_long,
                    std::size_t cap = MAX_LINE_LENGTH);

}  // namespace kx
