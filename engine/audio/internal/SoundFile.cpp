#include "audio/internal/SoundFile.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "core/internal/FileCheck.h"

namespace kx {

namespace {

const unsigned int MAX_CHANNELS = 8;
const unsigned int MAX_SAMPLE_RATE = 384000;

std::uint32_t littleEndian32(const unsigned char *bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Walks a RIFF/WAVE file's chunks the way the WAV reader does, up to the first format
// chunk. False when a "data" chunk comes first (the reader would divide by a sample
// size of 0) or the format's sample size is not 8, 16, 24 or 32 bits. Files that are
// not RIFF/WAVE, and files that end before either chunk, are left to the library.
bool wavFormatComesFirst(const std::string &filename) {
  std::ifstream in(filename, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char *>(riff), sizeof riff)) return true;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return true;
  std::streamoff offset = 12;
  for (;;) {
    unsigned char chunk[8];
    in.seekg(offset);
    if (!in.read(reinterpret_cast<char *>(chunk), sizeof chunk)) return true;
    const std::uint32_t size = littleEndian32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char format[16];
      if (!in.read(reinterpret_cast<char *>(format), sizeof format)) return true;
      const unsigned bits = format[14] | format[15] << 8;
      return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }
    offset += 8 + static_cast<std::streamoff>(size);
  }
}

}  // namespace

bool isSafeSoundFile(const std::string &filename) {
  // A FIFO would block the open and a directory or device would keep the decoder busy.
  if (!isRegularFile(filename)) return false;
  if (!wavFormatComesFirst(filename)) return false;
  sf::InputSoundFile file;
  if (!file.openFromFile(filename)) return false;
  const unsigned int channels = file.getChannelCount();
  const unsigned int sample_rate = file.getSampleRate();
  return channels >= 1 && channels <= MAX_CHANNELS && sample_rate >= 1 &&
         sample_rate <= MAX_SAMPLE_RATE;
}

}  // namespace kx
