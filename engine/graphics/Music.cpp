#include "graphics/Music.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>

#include "core/LogManager.h"

namespace kx {

namespace {

// Formats beyond these are damaged headers, not music: the stream sizes its buffer
// from the sample rate and the channel count.
const unsigned int MAX_CHANNELS = 8;
const unsigned int MAX_SAMPLE_RATE = 384000;

bool plausibleFile(const std::string &filename) {
  sf::InputSoundFile file;
  if (!file.openFromFile(filename)) return false;
  const unsigned int channels = file.getChannelCount();
  const unsigned int sample_rate = file.getSampleRate();
  return channels >= 1 && channels <= MAX_CHANNELS && sample_rate >= 1 &&
         sample_rate <= MAX_SAMPLE_RATE;
}

}  // namespace

struct Music::Stream {
  sf::Music music;
  bool is_open = false;
};

Music::Music() : label("[Undefined]") {}

Music::~Music() = default;

int Music::loadMusic(std::string filename) {
  if (!plausibleFile(filename)) {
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
