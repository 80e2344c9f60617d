#include "graphics/Music.h"

#include <SFML/Audio/Music.hpp>

#include "core/LogManager.h"
#include "graphics/internal/SoundFile.h"

namespace kx {

struct Music::Stream {
  sf::Music music;
  bool is_open = false;
};

Music::Music() : label("[Undefined]") {}

Music::~Music() = default;

int Music::loadMusic(std::string filename) {
  if (!isSafeSoundFile(filename)) {
    if (p_stream) {
      p_stream->music.stop();
      p_stream->is_open = false;
    }
    return -1;
  }
  if (!p_stream) p_stream = std::make_unique<Stream>();
  // A failed open leaves the slot with no file, whatever it held before.
  p_stream->is_open = p_stream->music.openFromFile(filename);
  return p_stream->is_open ? 0 : -1;
}

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  // A slot that never opened a file has nothing to stream.
  if (!p_stream || !p_stream->is_open) return;
  // Looping is set before the stream starts: the streaming thread may reach the end of a
  // short file before a later setLoop would be seen, and then the music would not repeat.
  p_stream->music.setLoop(loop);
  p_stream->music.play();
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  if (p_stream) p_stream->music.stop();
}

bool Music::isPlaying() const {
  return p_stream && p_stream->music.getStatus() == sf::SoundSource::Playing;
}

}  // namespace kx
