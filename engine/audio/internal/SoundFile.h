#pragma once
/// \file
/// Checks a sound file before the audio library decodes it.

#include <string>

namespace kx {

/// True when the file may be handed to the audio library: it opens as a sound file, a
/// WAV file gives its format before its samples (the library's WAV reader divides by
/// the sample size taken from the format), and the channel count (1 to 8) and sample
/// rate (1 to 384000) are plausible (the library sizes buffers from them).
bool isSafeSoundFile(const std::string &filename);

}  // namespace kx
