// Music in the browser build: decoded whole into a Web Audio buffer of the page, which
// plays it without the engine's help, so play and stop return at once.

#include "audio/Music.h"
#include "audio/internal/WebAudio.h"
#include "core/LogManager.h"

namespace kx {

struct Music::Stream : webaudio::Slot {};

Music::Music() : label("[Undefined]") {}

Music::~Music() = default;

int Music::loadMusic(std::string filename) {
  if (!p_stream) p_stream = std::make_unique<Stream>();
  webaudio::stop(p_stream->id);
  // A failed open leaves the slot with no file, whatever it held before.
  p_stream->loaded = webaudio::load(p_stream->id, filename) == 0;
  return p_stream->loaded ? 0 : -1;
}

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  if (!p_stream || !p_stream->loaded) return;
  webaudio::play(p_stream->id, loop, true);
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  if (p_stream && p_stream->loaded) webaudio::stop(p_stream->id);
}

void Music::finish() {}

bool Music::isPlaying() const {
  return p_stream && webaudio::isPlaying(p_stream->id);
}

}  // namespace kx
