// Sound in the browser build: the samples are a Web Audio buffer of the page.

#include "audio/Sound.h"
#include "audio/internal/WebAudio.h"
#include "core/LogManager.h"

namespace kx {

struct Sound::Player : webaudio::Slot {};

Sound::Sound() : label("[Undefined]") {}

Sound::~Sound() = default;

int Sound::loadSound(std::string filename) {
  if (!p_player) p_player = std::make_unique<Player>();
  if (webaudio::load(p_player->id, filename) != 0) return -1;
  p_player->loaded = true;
  return 0;
}

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  if (!p_player || !p_player->loaded) return;
  webaudio::play(p_player->id, loop, false);
}

void Sound::stop() {
  if (p_player) webaudio::stop(p_player->id);
}

bool Sound::isPlaying() const {
  return p_player && webaudio::isPlaying(p_player->id);
}

}  // namespace kx
