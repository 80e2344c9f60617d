#include "audio/internal/AudioDevice.h"

namespace kx {

// In the browser the page's Web Audio plays everything: no library writes to a standard
// error stream, and whether sound is heard is the page's business (it starts at the
// player's first key or click).
void quietAudioLibraries() {}

bool audioDeviceAvailable() {
  return true;
}

}  // namespace kx
