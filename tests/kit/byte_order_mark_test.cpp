// A UTF-8 byte order mark (EF BB BF) at the start of a sprite file or of kx-config.txt,
// as some editors write it: the engine's readers skip it with one unlevelled note and
// read the rest as usual; a mark anywhere else, or a file without one, reads as before.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/Config.h"
#include "core/LogManager.h"
#include "graphics/Frame.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "support/engine_fixture.h"

namespace {

const std::string BOM = "\xEF\xBB\xBF";
const std::string SPRITE_NOTE =
    "RM::loadSprite(): Note! The file starts with a UTF-8 byte order mark; it is skipped.";

struct SpriteCase {
  const char *name;
  std::string text;
  bool loads;
  int notes;                // how many times the note is logged
  const char *also_logged;  // another message the load must log ("" for none)
};

class SpriteByteOrderMark : public kxtest::EngineFixture {};

TEST_F(SpriteByteOrderMark, IsSkippedWithANoteInBothFormats) {
  const std::string robust =
      "<HEADER>\nframes 1\nwidth 2\nheight 1\ncolor red\n</HEADER>\n<BODY>\nab\nend\n</BODY>\n"
      "<FOOTER>\nversion 1\n</FOOTER>\n";
  const std::string simple = "1\n2\n1\n0\nred\nab\n";
  const SpriteCase cases[] = {
      {"robust", BOM + robust, true, 1, ""},
      {"simple", BOM + simple, true, 1, ""},
      {"robust, CR LF",
       BOM + "<HEADER>\r\nframes 1\r\nwidth 2\r\nheight 1\r\ncolor red\r\n"
             "</HEADER>\r\n<BODY>\r\nab\r\nend\r\n</BODY>\r\n<FOOTER>\r\n"
             "version 1\r\n</FOOTER>\r\n",
       true, 1, ""},
      {"no mark", simple, true, 0, ""},
      // Line numbers stay the file's: the mark is on line 1.
      {"simple, short row after the mark", BOM + "1\n2\n1\n0\nred\na\n", false, 1,
       "RM::loadSimpleSprite(): Error line 6!"},
      {"the mark alone", BOM, false, 1, "RM::loadSprite(): Error! Unknown sprite file format."},
      {"two marks", BOM + BOM + simple, false, 1,
       "RM::loadSprite(): Error! Unknown sprite file format."},
      {"half a mark", "\xEF\xBB" + simple, false, 0,
       "RM::loadSprite(): Error! Unknown sprite file format."},
  };
  ASSERT_EQ(startEngine(), 0);
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  int i = 0;
  for (const SpriteCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string label = "case" + std::to_string(i++);
    const std::string file = temp.write(label + ".txt", c.text);
    const std::size_t before = messages().size();
    EXPECT_EQ(resources.loadSprite(file, label), c.loads ? 0 : -1);
    const auto all = messages();
    const std::vector<std::string> logged(all.begin() + static_cast<std::ptrdiff_t>(before),
                                          all.end());
    EXPECT_EQ(kxtest::countMessages(logged, SPRITE_NOTE), c.notes);
    if (*c.also_logged) {
      EXPECT_EQ(kxtest::countMessages(logged, c.also_logged), 1);
    }
    if (!c.loads) continue;
    const kx::Sprite *p_sprite = resources.getSprite(label);
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getWidth(), 2);
    EXPECT_EQ(p_sprite->getFrame(0).getString(), "ab");
    EXPECT_EQ(p_sprite->getColor(), kx::RED);
  }
  // The unknown format names the first line without the mark.
  EXPECT_EQ(kxtest::countMessages(messages(), "RM::loadSprite(): First line is '" + BOM + "1'."),
            1);
}

struct ConfigCase {
  const char *name;
  std::string text;
  int frame_time;
  const char *title;
  bool note;
};

class ConfigByteOrderMark : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KESTRIX_CONFIG");
    kx::Config::getInstance().reset();
  }
  void TearDown() override {
    unsetenv("KESTRIX_CONFIG");
    kx::Config::getInstance().reset();
  }
  kxtest::TempDirectory temp;
};

TEST_F(ConfigByteOrderMark, IsSkippedWithANoteBeforeTheFirstKey) {
  const ConfigCase cases[] = {
      {"first key", BOM + "frame_time:20,\nwindow_title:Raid,\n", 20, "Raid", true},
      // The comment is a comment again once the mark is gone.
      {"comment first", BOM + "#frame_time:99,\nframe_time:21,\n", 21, "Kestrix", true},
      {"CR LF", BOM + "frame_time:22,\r\nwindow_title:Raid\r\n", 22, "Raid", true},
      {"the mark alone", BOM, 33, "Kestrix", true},
      {"no mark", "frame_time:23,\n", 23, "Kestrix", false},
      // Only the file's first bytes: later on, the mark is part of a key the engine
      // does not know, as before.
      {"mark on line 2", "frame_time:24,\n" + BOM + "window_title:Raid,\n", 24, "Kestrix", false},
  };
  for (const ConfigCase &c : cases) {
    SCOPED_TRACE(c.name);
    kx::Config &config = kx::Config::getInstance();
    config.reset();
    const std::string path = temp.write("kx-config.txt", c.text);
    setenv("KESTRIX_CONFIG", path.c_str(), 1);
    testing::internal::CaptureStderr();
    config.loadConfig("");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(config.getFrameTime(), c.frame_time);
    EXPECT_EQ(config.getWindowTitle(), c.title);
    const std::string note = "Config::readConfig(): Note! '" + path +
                             "' starts with a UTF-8 byte order mark; it is skipped.";
    if (c.note) {
      EXPECT_NE(err.find(note), std::string::npos) << err;
      EXPECT_EQ(err.find(note), err.rfind(note)) << "one note: " << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
