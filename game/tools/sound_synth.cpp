// Skyraid's sound synthesizer as a program, run at build time:
//   sound_synth <output directory>
// writes the game's sound effects and title music there (tools/SoundSynth.cpp).

#include <cstdio>
#include <string>

#include "tools/SoundSynth.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_synth <output directory>\n");
    return 2;
  }
  return writeGameSounds(argv[1]) ? 0 : 1;
}
