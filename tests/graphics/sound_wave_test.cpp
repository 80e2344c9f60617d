// Plays a sound through OpenAL's wave-file output and listens to what came out: the
// written file must hold the tone (non-silent samples at the tone's pitch) and nothing
// before the sound was started. A program of its own, because the audio device is
// opened once per process with the output chosen by the environment.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/Sound.h"
#include "graphics/ResourceManager.h"
#include "graphics/sound_wav.h"
#include "support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;

// The 16-bit samples after the "data" chunk id of a WAV file written by the output
// (the chunk's size field is only filled in when the device closes, so it is ignored).
std::vector<std::int16_t> samplesOf(const std::string &wav) {
  std::vector<std::int16_t> samples;
  const std::string::size_type data = wav.find("data");
  if (data == std::string::npos) return samples;
  for (std::string::size_type i = data + 8; i + 1 < wav.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(wav[i]);
    const auto hi = static_cast<unsigned char>(wav[i + 1]);
    samples.push_back(static_cast<std::int16_t>(lo | (hi << 8)));
  }
  return samples;
}

class SoundWaveTest : public kxtest::EngineFixture {};

TEST_F(SoundWaveTest, PlayedToneReachesTheWaveFile) {
  const std::string out = temp.path() + "/heard.wav";
  const std::string conf = temp.write("alsoft.conf",
                                      "[general]\n"
                                      "drivers = wave\n"
                                      "channels = mono\n"
                                      "sample-type = int16\n"
                                      "frequency = 44100\n"
                                      "[wave]\n"
                                      "file = " +
                                          out + "\n");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  ASSERT_EQ(startEngine(), 0);

  const std::string tone = temp.path() + "/tone.wav";
  ASSERT_TRUE(kxtest::writeSineWav(tone, 440, 0.5, 0.5));
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  ASSERT_EQ(rm.loadSound(tone, "tone"), 0);
  kx::Sound *p_tone = rm.getSound("tone");
  ASSERT_NE(p_tone, nullptr);

  // The device is open now: let it write some silence first.
  std::this_thread::sleep_for(300ms);
  const std::size_t silent_part = samplesOf(kxtest::readFile(out)).size();
  p_tone->play(false);
  std::this_thread::sleep_for(900ms);
  p_tone->stop();

  const std::vector<std::int16_t> samples = samplesOf(kxtest::readFile(out));
  ASSERT_GT(samples.size(), silent_part + 44100 / 2) << "the output wrote too little";

  int peak_before = 0;
  for (std::size_t i = 0; i < silent_part && i < samples.size(); i++)
    peak_before = std::max(peak_before, std::abs(static_cast<int>(samples[i])));
  EXPECT_LT(peak_before, 50) << "sound before play";

  // The loud stretch: its peak near the tone's amplitude, its pitch near 440 Hz.
  std::size_t first = samples.size(), last = 0;
  int peak = 0;
  for (std::size_t i = silent_part; i < samples.size(); i++) {
    const int value = std::abs(static_cast<int>(samples[i]));
    peak = std::max(peak, value);
    if (value > 1000) {
      first = std::min(first, i);
      last = i;
    }
  }
  EXPECT_GT(peak, 8000);
  ASSERT_LT(first, last);
  const double seconds = static_cast<double>(last - first) / 44100;
  EXPECT_NEAR(seconds, 0.5, 0.05);
  int crossings = 0;
  for (std::size_t i = first + 1; i <= last; i++)
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  EXPECT_NEAR(crossings / seconds / 2, 440, 15);
  std::printf("silence %zu samples, tone %.3f s, peak %d, pitch %.1f Hz\n", silent_part, seconds,
              peak, crossings / seconds / 2);
}

}  // namespace
