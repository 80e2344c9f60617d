// A minimal Kestrix game: one ship, moved with W, A, S and D; Q quits.
// `minimal --help` lists the options every Kestrix game understands.

#include <kestrix/core/GameOptions.h>

#include "Ship.h"

int main(int argc, char **argv) {
  kx::GameOptions options("minimal", "1.0");
  options.setSplash(true);
  return options.main(argc, argv, [] {
    new Ship;  // the world manager owns it from here on
    return 0;
  });
}
