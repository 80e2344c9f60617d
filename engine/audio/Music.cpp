#include "audio/Music.h"

#include <SFML/Audio/Music.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "audio/internal/SoundFile.h"
#include "core/LogManager.h"

namespace kx {

/// The SFML stream of a slot. Stopping a stream, or starting one that plays, waits for
/// SFML's streaming thread, which sleeps 10 ms between refills: a game frame must not.
/// So play and stop are carried out in order by a thread of the stream's own, started
/// on the first of them; what the game asks for is what `isPlaying` answers until
/// they are done.
struct Music::Stream {
  enum class Command { PLAY_ONCE, PLAY_LOOP, STOP };

  sf::Music music;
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
    return music.getStatus() == sf::SoundSource::Playing;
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
        music.stop();
      } else {
        // Looping is set before the stream starts: the streaming thread may reach the
        // end of a short file before a later setLoop would be seen.
        music.setLoop(command == Command::PLAY_LOOP);
        music.play();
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

int Music::loadMusic(std::string filename) {
  if (p_stream) p_stream->settle();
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
  p_stream->post(loop ? Stream::Command::PLAY_LOOP : Stream::Command::PLAY_ONCE);
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  if (p_stream && p_stream->is_open) p_stream->post(Stream::Command::STOP);
}

void Music::finish() {
  if (p_stream) p_stream->settle();
}

bool Music::isPlaying() const {
  return p_stream && p_stream->playing();
}

}  // namespace kx
