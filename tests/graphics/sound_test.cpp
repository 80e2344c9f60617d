// Sounds and music through the resource manager, each case twice: played by OpenAL's
// null output (ALSOFT_DRIVERS=null), which mixes in real time without a sound card, and
// with no usable device at all (a driver that does not exist), where they play silently
// with the same results. The WAV inputs are sine tones written by the test.

#include "audio/Sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/Music.h"
#include "core/LogManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/sound_wav.h"
#include "support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;

struct AudioDriver {
  const char *name;    // the case's name
  const char *driver;  // ALSOFT_DRIVERS
  bool device;         // a device opens
};

void PrintTo(const AudioDriver &d, std::ostream *os) {
  *os << d.name;
}

const AudioDriver kDevice = {"Device", "null", true};
const AudioDriver kNoDevice = {"NoDevice", "nosuchdriver", false};
const char kNoDeviceLine[] = "Audio: no audio device; sound is off.";

class SoundTest : public kxtest::EngineFixture, public ::testing::WithParamInterface<AudioDriver> {
 protected:
  void SetUp() override {
    // Each case is a process of its own: the driver is chosen before anything opens.
    setenv("ALSOFT_DRIVERS", GetParam().driver, 1);
    ASSERT_EQ(startEngine(), 0);
    tone = temp.path() + "/tone.wav";
    ASSERT_TRUE(kxtest::writeSineWav(tone, 440, 0.2));
    garbage = temp.write("garbage.wav", "RIFF this is not a sound");
    // The first load looks for the device (and without one logs so); the cases count
    // their own lines after it.
    kx::Sound first;
    ASSERT_EQ(first.loadSound(tone), 0);
    EXPECT_EQ(kxtest::countMessages(messages(), kNoDeviceLine), GetParam().device ? 0 : 1);
  }
  void TearDown() override {
    kx::LogManager::getInstance().setLogLevel(0);
    EngineFixture::TearDown();
  }
  // Polls until the player stops or the time runs out; true when it stopped.
  template <typename Player>
  static bool stopsWithin(const Player &player, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (!player.isPlaying()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return !player.isPlaying();
  }

  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  std::string tone;
  std::string garbage;
};

TEST_P(SoundTest, LoadedSoundIsFoundAndPlaysOnceOrLoops) {
  kx::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(rm.loadSound(tone, "fire"), 0);
  kx::LogManager::getInstance().setLogLevel(0);
  EXPECT_EQ(rm.getSoundCount(), 1);
  kx::Sound *p_fire = rm.getSound("fire");
  ASSERT_NE(p_fire, nullptr);
  EXPECT_EQ(p_fire->getLabel(), "fire");
  EXPECT_EQ(kxtest::countMessages(messages(), "RM::loadSound(): Sound 'fire' successfully loaded."),
            1);

  // Once: it plays, then ends by itself shortly after its 0.2 s.
  p_fire->play(false);
  EXPECT_TRUE(p_fire->isPlaying());
  EXPECT_TRUE(stopsWithin(*p_fire, 2000ms));

  // Looping: still playing after several lengths, until stopped.
  p_fire->play(true);
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(p_fire->isPlaying());
  p_fire->stop();
  EXPECT_FALSE(p_fire->isPlaying());
}

TEST_P(SoundTest, FailedLoadKeepsTheCountAndTheSlotIsReused) {
  EXPECT_EQ(rm.loadSound(temp.path() + "/missing.wav", "a"), -1);
  EXPECT_EQ(rm.loadSound(garbage, "b"), -1);
  EXPECT_EQ(rm.getSoundCount(), 0);
  EXPECT_EQ(rm.getSound("a"), nullptr);
  EXPECT_EQ(rm.getSound("b"), nullptr);
  ASSERT_EQ(rm.loadSound(tone, "c"), 0);
  EXPECT_EQ(rm.getSoundCount(), 1);
  ASSERT_NE(rm.getSound("c"), nullptr);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "RM::loadSound(): Error! Cannot load sound from file '" +
                                             temp.path() + "/missing.wav'."),
            1);
  EXPECT_EQ(kxtest::countMessages(
                lines, "RM::loadSound(): Error! Cannot load sound from file '" + garbage + "'."),
            1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getSound(): Warning! Sound 'a' not found."), 1);
}

TEST_P(SoundTest, EmptyAndDuplicateLabels) {
  ASSERT_EQ(rm.loadSound(tone, ""), 0);
  kx::Sound *p_unnamed = rm.getSound("");
  ASSERT_NE(p_unnamed, nullptr);
  ASSERT_EQ(rm.loadSound(tone, "boom"), 0);
  kx::Sound *p_first = rm.getSound("boom");
  ASSERT_EQ(rm.loadSound(tone, "boom"), 0);
  EXPECT_EQ(rm.getSoundCount(), 3);
  EXPECT_EQ(rm.getSound("boom"), p_first);
  EXPECT_NE(p_first, p_unnamed);
  EXPECT_EQ(rm.getSound("Boom"), nullptr);
}

TEST_P(SoundTest, TheHundredAndFirstSoundIsRefused) {
  for (int i = 0; i < kx::MAX_SOUNDS; i++)
    ASSERT_EQ(rm.loadSound(tone, "s" + std::to_string(i)), 0) << i;
  EXPECT_EQ(rm.loadSound(tone, "extra"), -1);
  EXPECT_EQ(rm.getSoundCount(), 100);
  EXPECT_EQ(rm.getSound("extra"), nullptr);
  EXPECT_NE(rm.getSound("s99"), nullptr);
  EXPECT_EQ(kxtest::countMessages(
                messages(), "RM::loadSound(): Error! Unable to add more sounds (max is 100)."),
            1);
}

TEST_P(SoundTest, MusicNeedsALabelAndAReadableFile) {
  const std::string missing = temp.path() + "/missing.ogg";
  // The label is checked before the file: a missing file gives the label message only.
  EXPECT_EQ(rm.loadMusic(missing, ""), -1);
  EXPECT_EQ(rm.loadMusic(missing, "title"), -1);
  EXPECT_EQ(rm.loadMusic(garbage, "title"), -1);
  EXPECT_EQ(rm.getMusicCount(), 0);
  EXPECT_EQ(rm.getMusic("title"), nullptr);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "RM::loadMusic(): Error! Must provide label for music."),
            1);
  EXPECT_EQ(kxtest::countMessages(
                lines, "RM::loadmusic(): Error! Cannot load music from file '" + missing + "'."),
            1);
  EXPECT_EQ(kxtest::countMessages(
                lines, "RM::loadmusic(): Error! Cannot load music from file '" + garbage + "'."),
            1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getMusic(): Warning! Music 'title' not found."), 1);
}

TEST_P(SoundTest, MusicLoopsUntilStoppedAndShutDownStopsIt) {
  kx::LogManager::getInstance().setLogLevel(5);
  ASSERT_EQ(rm.loadMusic(tone, "title"), 0);
  kx::Music *p_title = rm.getMusic("title");
  ASSERT_NE(p_title, nullptr);
  EXPECT_EQ(p_title->getLabel(), "title");
  p_title->play(true);
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(p_title->isPlaying());
  p_title->stop();
  EXPECT_FALSE(p_title->isPlaying());

  p_title->play(false);
  EXPECT_TRUE(p_title->isPlaying());
  EXPECT_TRUE(stopsWithin(*p_title, 2000ms));

  p_title->play(true);
  rm.shutDown();
  EXPECT_FALSE(p_title->isPlaying());
  kx::LogManager::getInstance().setLogLevel(0);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "RM::loadMusic(): Music 'title' successfully loaded."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::getMusic(): Looking for music 'title'."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "Music::play(): Playing music."), 3);
  // One stop by hand, one at shut-down.
  EXPECT_EQ(kxtest::countMessages(lines, "Music::stop(): Stopping music."), 2);
  EXPECT_EQ(kxtest::countMessages(lines, "RM::shutDown(): successfully stopped."), 1);
  ASSERT_EQ(rm.startUp(), 0);
}

// Plays and stops return at once and are carried out in order: whatever a frame asks
// for, the last request is what the music does, and what isPlaying answers at once and
// after finish() has waited for the requests to be carried out.
struct MusicRequestCase {
  const char *name;
  std::vector<const char *> requests;  // "loop", "once" or "stop"
  bool playing;
};

TEST_P(SoundTest, MusicRequestsInOneFrameEndWithTheLastOne) {
  // A tone of 2 s, so that a single play is still going when it is looked at.
  const std::string long_tone = temp.path() + "/long.wav";
  ASSERT_TRUE(kxtest::writeSineWav(long_tone, 440, 2.0));
  ASSERT_EQ(rm.loadMusic(long_tone, "title"), 0);
  kx::Music *p_title = rm.getMusic("title");
  ASSERT_NE(p_title, nullptr);
  const MusicRequestCase cases[] = {
      {"play then stop", {"loop", "stop"}, false},
      {"stop then play", {"stop", "loop"}, true},
      {"play twice", {"loop", "loop"}, true},
      {"stop, play, stop, play once", {"stop", "loop", "stop", "once"}, true},
      {"many pairs then stop", {"loop", "stop", "loop", "stop", "loop", "stop"}, false},
  };
  for (const MusicRequestCase &c : cases) {
    SCOPED_TRACE(c.name);
    for (const char *request : c.requests) {
      if (std::string(request) == "stop")
        p_title->stop();
      else
        p_title->play(std::string(request) == "loop");
    }
    EXPECT_EQ(p_title->isPlaying(), c.playing) << "at once";
    p_title->finish();
    EXPECT_EQ(p_title->isPlaying(), c.playing) << "once carried out";
    p_title->stop();
    EXPECT_TRUE(stopsWithin(*p_title, 1000ms));
  }

  // Loading another file into the slot waits for what was asked before, then stops.
  p_title->play(true);
  ASSERT_EQ(rm.loadMusic(long_tone, "other"), 0);
  kx::Music *p_other = rm.getMusic("other");
  ASSERT_NE(p_other, nullptr);
  p_other->play(true);
  EXPECT_EQ(p_title->loadMusic(tone), 0);
  EXPECT_FALSE(p_title->isPlaying());
  EXPECT_TRUE(p_other->isPlaying());
}

TEST_P(SoundTest, ShutDownStopsLoopingSounds) {
  ASSERT_EQ(rm.loadSound(tone, "engine"), 0);
  ASSERT_EQ(rm.loadSound(tone, "alarm"), 0);
  rm.getSound("engine")->play(true);
  rm.getSound("alarm")->play(true);
  kx::Sound *p_engine = rm.getSound("engine");
  kx::Sound *p_alarm = rm.getSound("alarm");
  rm.shutDown();
  EXPECT_FALSE(p_engine->isPlaying());
  EXPECT_FALSE(p_alarm->isPlaying());
  ASSERT_EQ(rm.startUp(), 0);
}

TEST_P(SoundTest, TheFiftyFirstMusicIsRefused) {
  for (int i = 0; i < kx::MAX_MUSICS; i++)
    ASSERT_EQ(rm.loadMusic(tone, "m" + std::to_string(i)), 0) << i;
  EXPECT_EQ(rm.loadMusic(tone, "extra"), -1);
  EXPECT_EQ(rm.getMusicCount(), 50);
  EXPECT_EQ(rm.getMusic("extra"), nullptr);
  EXPECT_NE(rm.getMusic("m49"), nullptr);
  EXPECT_EQ(kxtest::countMessages(messages(),
                                  "RM::loadMusic(): Error! Unable to add more musics (max is 50)."),
            1);
}

// Damaged sound files: the sound loader refuses each with its one log line; the music
// loader refuses damaged formats but streams a file that merely holds less than its
// header claims. Neither takes memory for what a header claims.
struct BadAudioCase {
  const char *name;
  std::string bytes;
  bool streams;
};

std::string withSpec(void (*change)(kxtest::WavSpec &)) {
  kxtest::WavSpec spec;
  change(spec);
  return kxtest::wavBytes(spec);
}

// The WAV file with its format chunk renamed, so the samples come before any format.
std::string renamedFormatChunk(std::string wav) {
  wav.replace(wav.find("fmt "), 4, "junk");
  return wav;
}

// The WAV file with another sample size in its format.
std::string withBits(std::string wav, unsigned char bits) {
  wav[wav.find("fmt ") + 8 + 14] = static_cast<char>(bits);
  return wav;
}

long maxResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

TEST_P(SoundTest, DamagedFilesAreRefusedWithoutHugeAllocations) {
  const std::string good = kxtest::wavBytes(kxtest::WavSpec());
  const BadAudioCase cases[] = {
      {"data size claims 2 GB",
       withSpec([](kxtest::WavSpec &s) { s.claimed_data_bytes = 0x7ffffff0u; }), true},
      {"data size claims 4 GB",
       withSpec([](kxtest::WavSpec &s) { s.claimed_data_bytes = 0xfffffff0u; }), true},
      {"cut inside the data", good.substr(0, good.size() / 2), true},
      {"sample rate 4 billion", withSpec([](kxtest::WavSpec &s) {
         s.sample_rate = 0xffffffffu;
         s.seconds = 1e-6;
       }),
       false},
      {"65535 channels", withSpec([](kxtest::WavSpec &s) {
         s.channels = 65535;
         s.seconds = 0.0002;
       }),
       false},
      {"no channels", withSpec([](kxtest::WavSpec &s) { s.channels = 0; }), false},
      {"samples before any format", renamedFormatChunk(good), false},
      {"4-bit samples", withBits(good, 4), false},
      {"0-bit samples", withBits(good, 0), false},
      {"cut inside the header", good.substr(0, 30), false},
      {"empty file", "", false},
      {"text", "RIFF this is not a sound", false},
  };
  const long before = maxResidentMegabytes();
  int streamed = 0;
  for (const BadAudioCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        temp.write(std::string("bad") + std::to_string(streamed) + ".wav", c.bytes);
    const std::size_t first = messages().size();
    EXPECT_EQ(rm.loadSound(path, "bad"), -1);
    EXPECT_EQ(rm.loadMusic(path, "bad"), c.streams ? 0 : -1);
    std::vector<std::string> expected = {"RM::loadSound(): Error! Cannot load sound from file '" +
                                         path + "'."};
    if (!c.streams)
      expected.push_back("RM::loadmusic(): Error! Cannot load music from file '" + path + "'.");
    const auto lines = messages();
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()),
        expected);
    if (c.streams) {
      // It plays what the file holds and ends.
      kx::Music *p_music = rm.getMusic("bad");
      ASSERT_NE(p_music, nullptr);
      p_music->play(false);
      std::this_thread::sleep_for(50ms);
      p_music->stop();
      rm.shutDown();
      ASSERT_EQ(rm.startUp(), 0);
      streamed++;
    }
    EXPECT_EQ(rm.getSoundCount(), 0);
    EXPECT_EQ(rm.getMusicCount(), 0);
  }
  EXPECT_EQ(streamed, 3);
  EXPECT_LT(maxResidentMegabytes() - before, 100) << "memory taken for claimed data";
  // The slots the failures used still load a good file.
  ASSERT_EQ(rm.loadSound(tone, "good"), 0);
  ASSERT_EQ(rm.loadMusic(tone, "good"), 0);
  EXPECT_EQ(rm.getSoundCount(), 1);
  EXPECT_EQ(rm.getMusicCount(), 1);
}

TEST_P(SoundTest, StereoAndOtherRatesLoad) {
  const struct {
    std::uint32_t channels, rate;
  } formats[] = {{2, 44100}, {1, 8000}, {2, 48000}, {1, 96000}};
  for (const auto &f : formats) {
    SCOPED_TRACE(std::to_string(f.channels) + " channels at " + std::to_string(f.rate));
    kxtest::WavSpec spec;
    spec.channels = f.channels;
    spec.sample_rate = f.rate;
    const std::string path = temp.path() + "/f" + std::to_string(f.rate) + ".wav";
    ASSERT_TRUE(kxtest::writeWav(path, spec));
    EXPECT_EQ(rm.loadSound(path, path), 0);
    EXPECT_EQ(rm.loadMusic(path, path), 0);
    kx::Sound *p_sound = rm.getSound(path);
    ASSERT_NE(p_sound, nullptr);
    p_sound->play(false);
    EXPECT_TRUE(p_sound->isPlaying());
    p_sound->stop();
  }
}

TEST_P(SoundTest, UnloadedPlayersPlayNothing) {
  kx::Sound sound;
  kx::Music music;
  EXPECT_EQ(sound.getLabel(), "[Undefined]");
  EXPECT_EQ(music.getLabel(), "[Undefined]");
  kx::LogManager::getInstance().setLogLevel(5);
  sound.play(true);
  music.play(true);
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_FALSE(music.isPlaying());
  sound.stop();
  music.stop();
  kx::LogManager::getInstance().setLogLevel(0);
  const auto lines = messages();
  EXPECT_EQ(kxtest::countMessages(lines, "Sound::play(): Playing sound."), 1);
  EXPECT_EQ(kxtest::countMessages(lines, "Music::play(): Playing music."), 1);
}

// Without a device nothing reaches standard error, and the log says once that sound is
// off, however many sounds and musics load and play; with one, it says nothing of it.
TEST_P(SoundTest, NoDeviceIsOneLogLineAndNothingOnStandardError) {
  const std::string err_file = temp.path() + "/stderr.txt";
  std::fflush(stderr);
  const int saved = dup(2);
  const int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(err_fd, 0);
  dup2(err_fd, 2);
  close(err_fd);
  for (int i = 0; i < 3; i++) {
    const std::string label = "s" + std::to_string(i);
    EXPECT_EQ(rm.loadSound(tone, label), 0);
    EXPECT_EQ(rm.loadMusic(tone, label), 0);
    rm.getSound(label)->play(i == 0);
    rm.getMusic(label)->play(i == 1);
  }
  EXPECT_EQ(rm.loadSound(garbage, "bad"), -1);
  EXPECT_EQ(rm.loadMusic(garbage, "bad"), -1);
  rm.getSound("s0")->stop();
  rm.getMusic("s1")->stop();
  stopEngine();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(kxtest::readFile(err_file), "");
  EXPECT_EQ(kxtest::countMessages(messages(), kNoDeviceLine), GetParam().device ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundTest, ::testing::Values(kDevice, kNoDevice),
                         [](const ::testing::TestParamInfo<AudioDriver> &param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
