#include "audio/Music.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "audio/internal/AudioDevice.h"
#include "audio/internal/SilentPlayback.h"
#include "audio/internal/SoundFile.h"
#include "core/LogManager.h"

namespace kx {

/// The SFML stream of a slot. Stopping a stream, or starting one that plays, waits for
/// SFML's streaming thread, which sleeps 10 ms between refills: a game frame must not.
/// So play and stop are carried out in order by a thread of the stream's own, started
/// on the first of them; what the game asks for is what `isPlaying` answers until
/// they are done. Without an audio device there is no SFML stream (it would open the
/// device) and no thread: the music plays silently, as long as it lasts.
struct Music::Stream {
  enum class Command { PLAY_ONCE, PLAY_LOOP, STOP };

  std::unique_ptr<sf::Music> p_music;  // with a device only
  SilentPlayback silent;               // without one
  bool is_open = false;

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable settled;
  std::deque<Command> commands;  // guarded by `mutex`, as are the three below
  bool busy = false;             // a command is being carried out
  bool quitting = false;
  bool requested_playing = false;
  std::thread worker;

  Stream() = default;
  Stream(const Stream &) = delete;
  void operator=(const Stream &) = delete;
  ~Stream() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      quitting = true;  // what is left undone is moot: the music stops with the stream
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
  }

  void post(Command command) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      commands.push_back(command);
      requested_playing = command != Command::STOP;
    }
    if (!worker.joinable()) worker = std::thread(&Stream::run, this);
    wake.notify_one();
  }

  /// Waits until every command posted so far has been carried out.
  void settle() {
    std::unique_lock<std::mutex> lock(mutex);
    settled.wait(lock, [this] { return commands.empty() && !busy; });
  }

  bool playing() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!commands.empty() || busy) return requested_playing;
    return p_music->getStatus() == sf::SoundSource::Playing;
  }

  void run() {
    for (;;) {
      Command command;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return quitting || !commands.empty(); });
        if (quitting) return;
        command = commands.front();
        commands.pop_front();
        busy = true;
      }
      if (command == Command::STOP) {
        p_music->stop();
      } else {
        // Looping is set before the stream starts: the streaming thread may reach the
        // end of a short file before a later setLoop would be seen.
        p_music->setLoop(command == Command::PLAY_LOOP);
        p_music->play();
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        busy = false;
      }
      settled.notify_all();
    }
  }
};

Music::Music() : label("[Undefined]") {}

Music::~Music() = default;

namespace {

// Opens the file without a device: only its length is needed.
bool openSilent(const std::string &filename, SilentPlayback &silent) {
  sf::InputSoundFile file;
  if (!file.openFromFile(filename)) return false;
  silent.setLength(std::chrono::microseconds(file.getDuration().asMicroseconds()));
  return true;
}

}  // namespace

int Music::loadMusic(std::string filename) {
  if (p_stream) p_stream->settle();
  if (!isSafeSoundFile(filename)) {
    if (p_stream) {
      if (p_stream->p_music) p_stream->p_music->stop();
      p_stream->silent.stop();
      p_stream->is_open = false;
    }
    return -1;
  }
  if (!p_stream) p_stream = std::make_unique<Stream>();
  // A failed open leaves the slot with no file, whatever it held before.
  if (!audioDeviceAvailable()) {
    p_stream->silent.stop();
    p_stream->is_open = openSilent(filename, p_stream->silent);
    return p_stream->is_open ? 0 : -1;
  }
  if (!p_stream->p_music) p_stream->p_music = std::make_unique<sf::Music>();
  p_stream->is_open = p_stream->p_music->openFromFile(filename);
  return p_stream->is_open ? 0 : -1;
}

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  // A slot that never opened a file has nothing to stream.
  if (!p_stream || !p_stream->is_open) return;
  if (!p_stream->p_music) {
    p_stream->silent.start(loop);
    return;
  }
  p_stream->post(loop ? Stream::Command::PLAY_LOOP : Stream::Command::PLAY_ONCE);
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  if (!p_stream || !p_stream->is_open) return;
  if (!p_stream->p_music) {
    p_stream->silent.stop();
    return;
  }
  p_stream->post(Stream::Command::STOP);
}

void Music::finish() {
  if (p_stream) p_stream->settle();
}

bool Music::isPlaying() const {
  if (!p_stream) return false;
  if (!p_stream->p_music) return p_stream->is_open && p_stream->silent.playing();
  return p_stream->playing();
}

}  // namespace kx
