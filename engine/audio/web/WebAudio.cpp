#include "audio/internal/WebAudio.h"

#include <emscripten.h>

#include "core/internal/FileCheck.h"

// NOLINTBEGIN
// clang-format off
EM_JS(int, kx_audio_create, (), { return kxWeb.audio.create(); });
EM_JS(void, kx_audio_destroy, (int player), { kxWeb.audio.destroy(player); });
EM_ASYNC_JS(int, kx_audio_load, (int player, const char *path),
            { return await kxWeb.audio.load(player, UTF8ToString(path)); });
EM_JS(void, kx_audio_play, (int player, int loop, int music),
      { kxWeb.audio.play(player, loop != 0, music != 0); });
EM_JS(void, kx_audio_stop, (int player), { kxWeb.audio.stop(player); });
EM_JS(int, kx_audio_playing, (int player), { return kxWeb.audio.playing(player) ? 1 : 0; });
// clang-format on
// NOLINTEND

namespace kx {
namespace webaudio {

int create() {
  return kx_audio_create();
}

void destroy(int player) {
  kx_audio_destroy(player);
}

int load(int player, const std::string &filename) {
  // Only a regular file is read: a FIFO would block, a device would never end.
  if (!isRegularFile(filename)) return -1;
  return kx_audio_load(player, filename.c_str());
}

void play(int player, bool loop, bool music) {
  kx_audio_play(player, loop ? 1 : 0, music ? 1 : 0);
}

void stop(int player) {
  kx_audio_stop(player);
}

bool isPlaying(int player) {
  return kx_audio_playing(player) != 0;
}

}  // namespace webaudio
}  // namespace kx
