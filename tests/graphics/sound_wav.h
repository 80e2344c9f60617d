#pragma once
// Writes small WAV files for the audio tests: tones generated on the spot, so no
// recording is ever shipped with the tests, and damaged headers built on purpose.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace kxtest {

inline void putLittleEndian(std::string &out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

/// A 16-bit PCM WAV file: its format, its tone, and what its header claims.
struct WavSpec {
  std::uint32_t channels = 1;
  std::uint32_t sample_rate = 22050;
  double frequency = 440;
  double seconds = 0.2;
  double amplitude = 0.5;
  /// When not 0, the header's data size instead of the true one.
  std::uint32_t claimed_data_bytes = 0;
};

/// The bytes of the WAV file described by `spec`.
inline std::string wavBytes(const WavSpec &spec) {
  const std::uint32_t frames = static_cast<std::uint32_t>(spec.seconds * spec.sample_rate);
  const std::uint32_t data_bytes = frames * spec.channels * 2;
  const std::uint32_t claimed = spec.claimed_data_bytes ? spec.claimed_data_bytes : data_bytes;
  std::string out = "RIFF";
  putLittleEndian(out, 36 + claimed, 4);
  out += "WAVEfmt ";
  putLittleEndian(out, 16, 4);                                     // format chunk size
  putLittleEndian(out, 1, 2);                                      // PCM
  putLittleEndian(out, spec.channels, 2);                          // channels
  putLittleEndian(out, spec.sample_rate, 4);                       // frames per second
  putLittleEndian(out, spec.sample_rate * spec.channels * 2, 4);  // bytes per second
  putLittleEndian(out, spec.channels * 2, 2);                      // bytes per frame
  putLittleEndian(out, 16, 2);                                     // bits per sample
  out += "data";
  putLittleEndian(out, claimed, 4);
  const double pi = std::acos(-1.0);
  for (std::uint32_t i = 0; i < frames; i++) {
    const double value = spec.amplitude * std::sin(2 * pi * spec.frequency * i / spec.sample_rate);
    const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
    for (std::uint32_t c = 0; c < spec.channels; c++)
      putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
  }
  return out;
}

/// Writes the file; false when it cannot be written.
inline bool writeWav(const std::string &path, const WavSpec &spec) {
  std::ofstream file(path, std::ios::binary);
  file << wavBytes(spec);
  return static_cast<bool>(file);
}

/// Writes a mono 16-bit PCM WAV file holding a sine of `frequency` Hz for `seconds`
/// at `amplitude` (0 to 1 of full scale).
inline bool writeSineWav(const std::string &path, double frequency, double seconds,
                         double amplitude = 0.5, std::uint32_t sample_rate = 22050) {
  WavSpec spec;
  spec.frequency = frequency;
  spec.seconds = seconds;
  spec.amplitude = amplitude;
  spec.sample_rate = sample_rate;
  return writeWav(path, spec);
}

}  // namespace kxtest
