// The game's synthesized sounds: every file the game loads exists beside the program
// as a plain PCM WAV, the effects are short and end in silence, and the title music is
// long enough and loops without a click.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Wav {
  bool ok = false;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<int16_t> samples;
  double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

uint32_t le32(const unsigned char *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char *p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

Wav readWav(const std::string &path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt ")
    return wav;
  if (le16(&bytes[20]) != 1) return wav;  // PCM only
  wav.channels = le16(&bytes[22]);
  wav.rate = static_cast<int>(le32(&bytes[24]));
  wav.bits = le16(&bytes[34]);
  if (std::string(bytes.begin() + 36, bytes.begin() + 40) != "data") return wav;
  const uint32_t size = le32(&bytes[40]);
  if (44 + size > bytes.size()) return wav;
  for (uint32_t i = 0; i + 1 < size; i += 2)
    wav.samples.push_back(static_cast<int16_t>(le16(&bytes[44 + i])));
  wav.ok = true;
  return wav;
}

// The largest step between two neighbouring samples inside the file.
int largestStep(const std::vector<int16_t> &s) {
  int step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

struct EffectCase {
  const char *file;
  double max_seconds;
};

TEST(GameSounds, EffectsAreShortMonoPcmEndingInSilence) {
  const EffectCase cases[] = {{"fire.wav", 0.5},
                              {"explode2.wav", 1.5},
                              {"game-over.wav", 3.0},
                              {"tm_wetTissue.wav", 1.0},
                              {"hit.wav", 1.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    Wav wav = readWav(std::string(KX_GAME_DIR) + "/sounds/" + c.file);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_GT(wav.seconds(), 0.05);
    EXPECT_LE(wav.seconds(), c.max_seconds);
    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 16000) << "audible";
    EXPECT_LE(std::abs(wav.samples.back()), 64) << "ends at silence";
  }
}

TEST(GameSounds, TitleMusicLastsAndLoopsWithoutAClick) {
  Wav wav = readWav(std::string(KX_GAME_DIR) + "/sounds/Tamsol_PA3_var.wav");
  ASSERT_TRUE(wav.ok);
  EXPECT_GE(wav.seconds(), 20.0);
  ASSERT_GT(wav.samples.size(), 2u);
  // Going from the last sample back to the first is no bigger a step than the
  // music makes anywhere inside, and a small one in absolute terms.
  const int seam = std::abs(wav.samples.front() - wav.samples.back());
  EXPECT_LT(seam, 1000);
  EXPECT_LE(seam, largestStep(wav.samples));
  // The loop does not start or end on a long silence (a gap would be heard).
  const size_t quarter_second = static_cast<size_t>(wav.rate / 4);
  int head = 0, tail = 0;
  for (size_t i = 0; i < quarter_second; ++i) {
    head = std::max(head, std::abs(static_cast<int>(wav.samples[i])));
    tail = std::max(tail, std::abs(static_cast<int>(wav.samples[wav.samples.size() - 1 - i])));
  }
  EXPECT_GT(head, 1000);
  EXPECT_GT(tail, 1000);
}

}  // namespace
