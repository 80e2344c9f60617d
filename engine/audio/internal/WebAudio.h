#pragma once
/// \file
/// INTERNAL: not installed. Sounds and music in the browser build: Web Audio buffers
/// held by the page's script (web/kestrix.js), one per slot, known here by number.

#include <string>

namespace kx {
namespace webaudio {

/// A new, empty player; its number.
int create();
/// Lets the player go (stopping it).
void destroy(int player);
/// Decodes a sound file (WAV or Ogg Vorbis) of the page's file system into the player.
/// Returns 0, or -1 when the file is not a regular file or does not decode; the player
/// keeps what it had then.
int load(int player, const std::string &filename);
/// Starts the player from the beginning (again when it plays), repeating when `loop`.
/// Effects (`music` false) asked for before the page may make sound (the player's
/// first key or click) are left out; music starts then.
void play(int player, bool loop, bool music);
/// Stops the player (nothing when it is not playing).
void stop(int player);
/// True while the player plays, or waits for the page to allow sound to start its music.
bool isPlaying(int player);

/// A player of its own for as long as this lives, and whether a file is loaded in it.
struct Slot {
  int id = create();
  bool loaded = false;
  Slot() = default;
  Slot(const Slot &) = delete;
  void operator=(const Slot &) = delete;
  ~Slot() { destroy(id); }
};

}  // namespace webaudio
}  // namespace kx
