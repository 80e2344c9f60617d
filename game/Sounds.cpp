/*
 * Writes the sound files at start-up only in builds with SKYRAID_SOUNDS_AT_START set; otherwise it
 * just reports success.
 */
#include "Sounds.h"

#include <sys/stat.h>

#include "tools/SoundSynth.h"

bool prepareSounds() {
#if SKYRAID_SOUNDS_AT_START
  mkdir("sounds", 0755);
  return writeGameSounds("sounds");
#else
  return true;
#endif
}
