#pragma once
/// \file
/// Music: a piece streamed from its file while it plays.

#include <memory>
#include <string>

namespace kx {

/// One slot of the resource manager's music. The stream object is made on the first
/// load, so an unused slot opens no audio device.
class Music {
 public:
  Music();
  ~Music();
  Music(const Music &) = delete;
  Music &operator=(const Music &) = delete;

  /// Opens the file for streaming. Returns 0, or -1 when it cannot be opened.
  int loadMusic(std::string filename);
  void setLabel(std::string new_label) { label = new_label; }
  std::string getLabel() const { return label; }
  /// Starts the music, repeating until `stop` when `loop` is true. Returns at once:
  /// plays and stops are carried out in order on a thread of the music's own, because
  /// the audio library may wait up to 10 ms for its streaming thread.
  void play(bool loop = true);
  /// Stops the music (and rewinds it). Returns at once, like `play`.
  void stop();
  /// True while the music is playing, or has been asked to play and not yet started.
  bool isPlaying() const;
  /// Waits until the plays and stops asked for so far have been carried out (before a
  /// music file is changed or removed, say; the resource manager's shut-down does).
  void finish();

 private:
  struct Stream;
  std::unique_ptr<Stream> p_stream;
  std::string label;
};

}  // namespace kx
