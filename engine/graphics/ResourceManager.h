#pragma once
/// \file
/// ResourceManager: loads and owns sprites, sounds and music, found later by label.

#include <string>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "core/Manager.h"

namespace kx {

class Sprite;

/// The most sprites, sounds and musics the manager holds.
const int MAX_SPRITES = 1000;
const int MAX_SOUNDS = 100;
const int MAX_MUSICS = 50;

/// Owns every loaded resource until shut-down. Resources are loaded once under a label
/// and found by that label (exact, case-sensitive; the first loaded wins). There is no
/// unloading one by one: shut-down deletes the sprites and stops the sounds and music.
class ResourceManager : public Manager {
 public:
  static ResourceManager &getInstance();
  ~ResourceManager() override;
  ResourceManager(const ResourceManager &) = delete;
  void operator=(const ResourceManager &) = delete;

  /// Clears the counts. Returns 0, or -1 when already started.
  int startUp() override;
  /// Deletes every sprite and stops every sound and music.
  void shutDown() override;

  /// Reads a sprite file (simple or robust format) and registers the sprite under the
  /// label. Returns 0, or -1 after the log lines that say why.
  int loadSprite(std::string filename, std::string label);
  /// The first sprite loaded under the label, or none after a warning.
  Sprite *getSprite(std::string label) const;

  /// Loads a sound effect into the next slot under the label (empty allowed).
  /// Returns 0, or -1 after a log line.
  int loadSound(std::string filename, std::string label);
  /// The first sound loaded under the label, or none after a warning.
  Sound *getSound(std::string label);

  /// Opens a music file for streaming under the label (must not be empty).
  /// Returns 0, or -1 after a log line.
  int loadMusic(std::string filename, std::string label);
  /// The first music loaded under the label, or none after a warning.
  Music *getMusic(std::string label);

  int getSpriteCount() const { return sprite_count; }
  int getSoundCount() const { return sound_count; }
  int getMusicCount() const { return music_count; }

 private:
  ResourceManager();
  void deleteSprites();

  Sprite *sprite[MAX_SPRITES];
  int sprite_count;
  Sound sound[MAX_SOUNDS];
  int sound_count;
  Music music[MAX_MUSICS];
  int music_count;
};

}  // namespace kx
