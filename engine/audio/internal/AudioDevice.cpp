#include "audio/internal/AudioDevice.h"

#include <dlfcn.h>

#include <SFML/System/Err.hpp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <streambuf>

#include "core/LogManager.h"

namespace kx {

namespace {

// SFML's error stream, line by line into the log (at level 1: the engine logs its own
// message for each failure). SFML writes to it from its streaming
// threads as well as from the game's, so each thread gathers its own line and whole lines
// are written under a lock. The buffers are plain arrays: a line written while the
// process ends finds them still there.
class LogLineBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) put(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char *text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; i++) put(text[i]);
    return count;
  }

 private:
  static constexpr std::size_t LINE_SIZE = 1024;
  static thread_local char line[LINE_SIZE];
  static thread_local std::size_t length;

  void put(char c) {
    if (c != '\n') {
      if (length + 1 < LINE_SIZE) line[length++] = c;
      return;
    }
    std::size_t start = 0;
    while (start < length && (line[start] == ' ' || line[start] == '\t')) start++;
    if (start < length) {
      line[length] = '\0';
      const std::lock_guard<std::mutex> lock(mutex);
      LogManager::getInstance().writeLog(1, "SFML: %s", line + start);
    }
    length = 0;
  }

  std::mutex mutex;
};

thread_local char LogLineBuffer::line[LogLineBuffer::LINE_SIZE];
thread_local std::size_t LogLineBuffer::length = 0;

// ALSA reports through a handler of its own, to standard error unless told otherwise.
// Its lines say why a device did not open: the log keeps them at a detail level.
void onAlsaMessage(const char *file, int line, const char *function, int error, const char *format,
                   ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogManager::getInstance().writeLog(5, "ALSA: %s:%d:(%s) %s (error %d)", file, line, function,
                                     text, error);
}

using AlsaHandler = void (*)(const char *, int, const char *, int, const char *, ...);

// The audio library loads ALSA when it looks for a device; loading it first (for good:
// the handle is never closed) lets the handler be set on the same copy.
void quietAlsa() {
  void *library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;  // no ALSA on this machine: nothing to quieten
  using SetHandler = int (*)(AlsaHandler);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler) set_handler(onAlsaMessage);
}

// The OpenAL functions that tell whether a device opens. They come with the audio
// library SFML links, looked up by name so that no header of it is needed.
struct OpenAl {
  void *(*open_device)(const char *) = nullptr;
  char (*close_device)(void *) = nullptr;
  void *(*create_context)(void *, const int *) = nullptr;
  void (*destroy_context)(void *) = nullptr;

  bool find() {
    void *library = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    open_device = reinterpret_cast<decltype(open_device)>(dlsym(library, "alcOpenDevice"));
    close_device = reinterpret_cast<decltype(close_device)>(dlsym(library, "alcCloseDevice"));
    create_context = reinterpret_cast<decltype(create_context)>(dlsym(library, "alcCreateContext"));
    destroy_context =
        reinterpret_cast<decltype(destroy_context)>(dlsym(library, "alcDestroyContext"));
    return open_device && close_device && create_context && destroy_context;
  }
};

bool probeDevice() {
  OpenAl al;
  if (!al.find()) return false;
  void *device = al.open_device(nullptr);
  if (!device) return false;
  void *context = al.create_context(device, nullptr);
  if (context) al.destroy_context(context);
  al.close_device(device);
  return context != nullptr;
}

}  // namespace

void quietAudioLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    // OpenAL reads these when it first looks for a device; a level or file the user set
    // is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    quietAlsa();
    // Never freed: SFML's error stream outlives everything else in the process.
    static LogLineBuffer *p_buffer = new LogLineBuffer;
    sf::err().rdbuf(p_buffer);
  });
}

bool audioDeviceAvailable() {
  quietAudioLibraries();
  static std::once_flag once;
  static bool available = false;
  std::call_once(once, [] {
    available = probeDevice();
    if (available)
      LogManager::getInstance().writeLog(1, "Audio: the audio device is open.");
    else
      LogManager::getInstance().writeLog("Audio: no audio device; sound is off.");
  });
  return available;
}

}  // namespace kx
