// Sounds and music through the resource manager, played by OpenAL's null output
// (ALSOFT_DRIVERS=null), which mixes in real time without a sound card. The WAV inputs
// are sine tones written by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/LogManager.h"
#include "graphics/Music.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sound.h"
#include "graphics/sound_wav.h"
#include "support/EngineFixture.h"

namespace {

using namespace std::chrono_literals;

class SoundTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(startEngine(), 0);
    tone = temp.path() + "/tone.wav";
    ASSERT_TRUE(kxtest::writeSineWav(tone, 440, 0.2));
    garbage = temp.write("garbage.wav", "RIFF this is not a sound");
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

TEST_F(SoundTest, LoadedSoundIsFoundAndPlaysOnceOrLoops) {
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

TEST_F(SoundTest, FailedLoadKeepsTheCountAndTheSlotIsReused) {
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

TEST_F(SoundTest, EmptyAndDuplicateLabels) {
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

TEST_F(SoundTest, TheHundredAndFirstSoundIsRefused) {
  for (int i = 0; i < kx::MAX_SOUNDS; i++)
    ASSERT_EQ(rm.loadSound(tone, "s" + std::to_string(i)), 0) << i;
  EXPECT_EQ(rm.loadSound(tone, "extra"), -1);
  EXPECT_EQ(rm.getSoundCount(), 100);
  EXPECT_EQ(rm.getSound("extra"), nullptr);
  EXPECT_NE(rm.getSound("s99"), nullptr);
  EXPECT_EQ(kxtest::countMessages(messages(),
                                  "RM::loadSound(): Error! Unable to add more sounds (max is 100)."),
            1);
}

TEST_F(SoundTest, MusicNeedsALabelAndAReadableFile) {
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

TEST_F(SoundTest, MusicLoopsUntilStoppedAndShutDownStopsIt) {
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

TEST_F(SoundTest, ShutDownStopsLoopingSounds) {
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

TEST_F(SoundTest, TheFiftyFirstMusicIsRefused) {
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

TEST_F(SoundTest, UnloadedPlayersPlayNothing) {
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

}  // namespace
