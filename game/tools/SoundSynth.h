#pragma once
/// \file
/// Skyraid's sound synthesizer, used by the build (tools/sound_synth.cpp) and, in the
/// browser, by the game itself at start-up (Sounds.cpp).

#include <string>

/// Writes the game's sound effects and title music as WAV files into the folder `dir`
/// (which must exist). Returns false, after a message on the standard error, when a file
/// cannot be written.
bool writeGameSounds(const std::string &dir);
