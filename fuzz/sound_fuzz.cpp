// libFuzzer target for sound and music files: every input is written to a file and
// loaded both as a sound and as a music by the resource manager of an engine started
// headless once per process, with OpenAL's null output. A loaded sound is played and
// stopped; a loaded music is opened only (streaming runs on its own thread).

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "audio/Sound.h"
#include "core/GameManager.h"
#include "graphics/ResourceManager.h"

namespace {

std::string work_dir;
std::string sound_path;

void removeWorkDir() {
  if (work_dir.empty()) return;
  std::remove(sound_path.c_str());
  std::remove((work_dir + "/kx-config.txt").c_str());
  rmdir(work_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char name[] = "/tmp/kestrix-fuzz-XXXXXX";
  if (!mkdtemp(name)) return 0;
  work_dir = name;
  sound_path = work_dir + "/input.wav";
  const std::string config = work_dir + "/kx-config.txt";
  std::ofstream(config) << "headless:true,";
  setenv("KESTRIX_CONFIG", config.c_str(), 1);
  setenv("KESTRIX_LOG", "/dev/null", 1);
  // No sound card: mix into nothing.
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (kx::GameManager::getInstance().startUp() != 0) {
    std::fprintf(stderr, "sound_fuzz: the engine did not start\n");
    std::abort();
  }
  std::atexit(removeWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  {
    std::ofstream out(sound_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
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
