#pragma once
// Writes small WAV files for the audio tests: a sine tone generated on the spot, so no
// recording is ever shipped with the tests.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kxtest {

inline void putLittleEndian(std::string &out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

/// Writes a mono 16-bit PCM WAV file holding a sine of `frequency` Hz for `seconds`
/// at `amplitude` (0 to 1 of full scale). Returns false when the file cannot be written.
inline bool writeSineWav(const std::string &path, double frequency, double seconds,
                         double amplitude = 0.5, std::uint32_t sample_rate = 22050) {
  const std::uint32_t samples = static_cast<std::uint32_t>(seconds * sample_rate);
  const std::uint32_t data_bytes = samples * 2;
  std::string out = "RIFF";
  putLittleEndian(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  putLittleEndian(out, 16, 4);               // size of the format chunk
  putLittleEndian(out, 1, 2);                // PCM
  putLittleEndian(out, 1, 2);                // mono
  putLittleEndian(out, sample_rate, 4);      // frames per second
  putLittleEndian(out, sample_rate * 2, 4);  // bytes per second
  putLittleEndian(out, 2, 2);                // bytes per frame
  putLittleEndian(out, 16, 2);               // bits per sample
  out += "data";
  putLittleEndian(out, data_bytes, 4);
  const double pi = std::acos(-1.0);
  for (std::uint32_t i = 0; i < samples; i++) {
    const double value = amplitude * std::sin(2 * pi * frequency * i / sample_rate);
    const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
    putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
  }
  std::ofstream file(path, std::ios::binary);
  file << out;
  return static_cast<bool>(file);
}

}  // namespace kxtest
