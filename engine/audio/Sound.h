#pragma once
/// \file
/// Sound: a short sound effect held in memory, played by label.

#include <memory>
#include <string>

namespace kx {

/// One slot of the resource manager's sounds: the decoded samples and a player for them.
/// The audio objects are made on the first load, so an unused slot opens no audio device.
class Sound {
 public:
  Sound();
  ~Sound();
  Sound(const Sound &) = delete;
  Sound &operator=(const Sound &) = delete;

  /// Loads the samples from a file in any format the audio library reads.
  /// Returns 0, or -1 when the file cannot be read (the slot's player is untouched).
  int loadSound(std::string filename);
  void setLabel(std::string new_label) { label = new_label; }
  std::string getLabel() const { return label; }
  /// Starts the sound, repeating until `stop` when `loop` is true. A slot that was
  /// never loaded plays nothing.
  void play(bool loop = false);
  /// Stops the sound.
  void stop();
  /// True while the sound is playing.
  bool isPlaying() const;

 private:
  struct Player;
  std::unique_ptr<Player> p_player;
  std::string label;
};

}  // namespace kx
