#include "game.h"

void loadResources() {}

void populateWorld() {}
