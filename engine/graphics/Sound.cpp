#include "graphics/Sound.h"

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include "core/LogManager.h"

namespace kx {

// The samples and, once they have been loaded, the player on them.
struct Sound::Player {
  sf::SoundBuffer buffer;
  std::unique_ptr<sf::Sound> sound;
};

Sound::Sound() : label("[Undefined]") {}

Sound::~Sound() {
  // The player goes before the buffer it plays.
  if (p_player) p_player->sound.reset();
}

int Sound::loadSound(std::string filename) {
  if (!p_player) p_player = std::make_unique<Player>();
  if (!p_player->buffer.loadFromFile(filename)) return -1;
  if (p_player->sound)
    p_player->sound->setBuffer(p_player->buffer);
  else
    p_player->sound = std::make_unique<sf::Sound>(p_player->buffer);
  return 0;
}

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  if (!p_player || !p_player->sound) return;
  p_player->sound->setLoop(loop);
  p_player->sound->play();
}

void Sound::stop() {
  if (p_player && p_player->sound) p_player->sound->stop();
}

bool Sound::isPlaying() const {
  return p_player && p_player->sound && p_player->sound->getStatus() == sf::SoundSource::Playing;
}

}  // namespace kx
