#pragma once
/// \file
/// Where the game's sound files come from.

/// Makes sure the sound files the game loads (sounds/*.wav) are there. The build makes them
/// beside the game (tools/sound_synth); the browser's page is not given them at all: the
/// game synthesizes them into the page's memory at start-up, which costs a few milliseconds
/// and no download. Returns false when they could not be made.
bool prepareSounds();
