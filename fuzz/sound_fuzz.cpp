// libFuzzer target for sound and music files: every input is written to a file and
// loaded both as a sound and as a music by the resource manager of an engine started
// headless once per process, with OpenAL's null output. A loaded sound is played and
// stopped; a loaded music is opened only (streaming runs on its own thread).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHarness.h"
#include "audio/Sound.h"
#include "graphics/ResourceManager.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kxfuzz::startEngine("sound_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string sound_path = kxfuzz::inputFile(data, size, "input.wav");
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  if (rm.loadSound(sound_path, "fuzz") == 0) {
    kx::Sound *p_sound = rm.getSound("fuzz");
    if (!p_sound) std::abort();
    p_sound->play(false);
    p_sound->stop();
  }
  rm.loadMusic(sound_path, "fuzz");
  // Start again empty, so the slot limits never stop the loaders.
  rm.shutDown();
  rm.startUp();
  return 0;
}
