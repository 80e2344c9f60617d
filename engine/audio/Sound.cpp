#include "audio/Sound.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <algorithm>
#include <vector>

#include "audio/internal/AudioDevice.h"
#include "audio/internal/SilentPlayback.h"
#include "audio/internal/SoundFile.h"
#include "core/LogManager.h"

namespace kx {

namespace {

// Samples decoded per read while loading.
const std::size_t CHUNK_SAMPLES = 16384;

// Decodes the whole file. The samples grow with the data actually decoded, never with
// the count the header claims, so a header that claims gigabytes costs nothing; a file
// that holds less than its header claims, or a damaged format, is refused.
bool decodeFile(const std::string &filename, std::vector<sf::Int16> &samples,
                unsigned int &channels, unsigned int &sample_rate) {
  if (!isSafeSoundFile(filename)) return false;
  sf::InputSoundFile file;
  if (!file.openFromFile(filename)) return false;
  channels = file.getChannelCount();
  sample_rate = file.getSampleRate();
  const sf::Uint64 claimed = file.getSampleCount();
  std::vector<sf::Int16> chunk(CHUNK_SAMPLES);
  while (samples.size() < claimed) {
    const sf::Uint64 wanted = std::min<sf::Uint64>(CHUNK_SAMPLES, claimed - samples.size());
    const sf::Uint64 got = file.read(chunk.data(), wanted);
    if (got == 0) break;
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  if (samples.size() != claimed) return false;
  // Whole frames only: the audio device refuses a buffer that ends inside a frame.
  samples.resize(samples.size() - samples.size() % channels);
  return !samples.empty();
}

}  // namespace

// The samples and the player on them, made only when there is an audio device (an
// audio object opens the device). Members are destroyed in reverse order, so the player
// goes before the buffer it plays.
struct Sound::Player {
  struct Audible {
    sf::SoundBuffer buffer;
    sf::Sound sound;
  };
  std::unique_ptr<Audible> p_audible;
  SilentPlayback silent;  // without a device
  bool loaded = false;
};

Sound::Sound() : label("[Undefined]") {}

Sound::~Sound() = default;

int Sound::loadSound(std::string filename) {
  std::vector<sf::Int16> samples;
  unsigned int channels = 0, sample_rate = 0;
  if (!decodeFile(filename, samples, channels, sample_rate)) return -1;
  if (!p_player) p_player = std::make_unique<Player>();
  if (!audioDeviceAvailable()) {
    p_player->silent.stop();
    p_player->silent.setLength(std::chrono::microseconds(
        static_cast<long long>(samples.size() / channels) * 1000000 / sample_rate));
    p_player->loaded = true;
    return 0;
  }
  if (!p_player->p_audible) p_player->p_audible = std::make_unique<Player::Audible>();
  Player::Audible &audible = *p_player->p_audible;
  if (!audible.buffer.loadFromSamples(samples.data(), samples.size(), channels, sample_rate))
    return -1;
  audible.sound.setBuffer(audible.buffer);
  p_player->loaded = true;
  return 0;
}

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  if (!p_player || !p_player->loaded) return;
  if (!p_player->p_audible) {
    p_player->silent.start(loop);
    return;
  }
  // Looping is set first, so a replay of a looping sound as a single shot never repeats.
  p_player->p_audible->sound.setLoop(loop);
  p_player->p_audible->sound.play();
}

void Sound::stop() {
  if (!p_player) return;
  p_player->silent.stop();
  if (p_player->p_audible) p_player->p_audible->sound.stop();
}

bool Sound::isPlaying() const {
  if (!p_player) return false;
  if (!p_player->p_audible) return p_player->silent.playing();
  return p_player->p_audible->sound.getStatus() == sf::SoundSource::Playing;
}

}  // namespace kx
