#pragma once
/// \file
/// Skyraid's start-up: its resources and its first world.

/// Loads the game's sprites, sounds and music.
void loadResources();
/// Creates the objects the game starts with.
void populateWorld();
