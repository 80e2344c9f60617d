// The real kx-sprite program: the game's sprite files pass `check`, a table of broken
// files fails with the loader's message at the right line, `convert` round-trips every
// game sprite through the other format, and `show` prints the frames.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

const std::string tool = std::string(KX_BINARY_DIR) + "/kit/kx-sprite";
const std::string sprites_dir = std::string(KX_SOURCE_DIR) + "/game/sprites";

struct ToolRun {
  int status;
  std::string out;
};

// Runs the tool with the arguments (already quoted); standard error joins the output.
ToolRun runTool(const std::string &arguments) {
  ToolRun run{-1, ""};
  run.out = kxtest::run(tool + " " + arguments + " 2>&1", &run.status);
  return run;
}

using kxtest::quote;

std::vector<std::string> gameSprites() {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(sprites_dir))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(KxSprite, EveryGameSpritePassesCheck) {
  const auto files = gameSprites();
  ASSERT_EQ(files.size(), 17u);
  std::string arguments;
  for (const auto &f : files) arguments += " " + quote(f);
  const ToolRun run = runTool("check" + arguments);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const auto &f : files) EXPECT_NE(run.out.find(f + ": ok\n"), std::string::npos) << f;
}

struct BrokenCase {
  const char *name;
  const char *text;
  const char *expected;  // after "FILE:"
};

const BrokenCase broken_cases[] = {
    {"empty", "", " RM::loadSprite(): Error! Unknown sprite file format."},
    {"unknown_first_line", "<HEADER> \n", " RM::loadSprite(): First line is '<HEADER> '."},
    {"simple_short_row", "1\n3\n2\n0\nred\nabc\nab\n", "7: RM::loadSimpleSprite(): Error line 7!"},
    {"simple_bad_color", "1\n1\n1\n0\nRed\nx\n",
     "5: RM::loadSimpleSprite(): Error line 5! Unrecognized color 'Red'."},
    {"simple_zero_width", "1\n0\n1\n0\nred\nx\n",
     "2: RM::loadSimpleSprite(): Error line 2! Width is '0'."},
    {"simple_extra_line", "1\n1\n1\n0\nred\nx\n\n", "7: Extra file data: ''"},
    {"simple_no_last_line_feed", "1\n1\n1\n0\nred\nx",
     " RM::loadSimpleSprite(): Error! Unexpected end of file."},
    {"robust_missing_width",
     "<HEADER>\nframes 1\nheight 1\n</HEADER>\n<BODY>\nx\nend\n</BODY>\n<FOOTER>\nversion "
     "1\n</FOOTER>\n",
     " RM::loadRobustSprite(): Error! Missing 'width' in header."},
    {"robust_long_row",
     "<HEADER>\nframes 1\nwidth 1\nheight "
     "1\n</HEADER>\n<BODY>\nxy\nend\n</BODY>\n<FOOTER>\nversion "
     "1\n</FOOTER>\n",
     "7: Error! Line 7: Line length is 2 (frame width is 1)."},
    {"robust_no_footer_version",
     "<HEADER>\nframes 1\nwidth 1\nheight 1\n</HEADER>\n<BODY>\nx\nend\n</BODY>\n<FOOTER>\nv "
     "1\n</FOOTER>\n",
     "12: RM::loadRobustSprite(): Error! Missing 'version' in FOOTER (line 12)."},
    {"robust_blank_line_in_body",
     "<HEADER>\nframes 1\nwidth 1\nheight 1\n</HEADER>\n<BODY>\n\nx\nend\n</BODY>\n",
     "7: readData(): Error! Stop at line 7, never encountered '</BODY>'."},
};

class KxSpriteBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(KxSpriteBroken, CheckNamesTheFileAndLineAndFails) {
  kxtest::TempDirectory temp;
  const std::string good = temp.write("good.txt", "1\n1\n1\n0\nred\nx\n");
  const std::string file = temp.write("broken.txt", GetParam().text);
  const ToolRun run = runTool("check " + quote(good) + " " + quote(file));
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find(file + ":" + GetParam().expected + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(file + ": not loaded\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(good + ": ok\n"), std::string::npos) << "every file is checked";
}

INSTANTIATE_TEST_SUITE_P(Files, KxSpriteBroken, ::testing::ValuesIn(broken_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

TEST(KxSprite, CheckShowsWarningsOfFilesThatLoad) {
  kxtest::TempDirectory temp;
  const std::string file = temp.write(
      "warn.txt",
      "<HEADER>\nframes 1\nwidth 1\nheight 1\ncolour red\n</HEADER>\n<BODY>\nx\nend\n</BODY>\n"
      "<FOOTER>\nversion 1\n</FOOTER>\n");
  const ToolRun run = runTool("check " + quote(file));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("RM::loadRobustSprite(): Warning! Unused HEADER lines:"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("'colour red'"), std::string::npos) << run.out;
}

// `show` without its first line (the file's name and, for a trip through the simple
// format, the transparency).
std::string framesShown(const std::string &file) {
  const ToolRun run = runTool("show " + quote(file));
  EXPECT_EQ(run.status, 0) << run.out;
  return run.out.substr(run.out.find('\n') + 1);
}

std::string headerShown(const std::string &file) {
  const ToolRun run = runTool("show " + quote(file));
  const std::string first = run.out.substr(0, run.out.find('\n'));
  return first.substr(first.find(": ") + 2);
}

TEST(KxSprite, ConvertingEveryGameSpriteAndBackGivesTheSameSprite) {
  kxtest::TempDirectory temp;
  for (const std::string &file : gameSprites()) {
    SCOPED_TRACE(file);
    const bool robust = kxtest::readFile(file).rfind("<HEADER>\n", 0) == 0;
    const std::string other = temp.path() + "/other.txt";
    const std::string back = temp.path() + "/back.txt";
    ToolRun run = runTool(std::string("convert --to ") + (robust ? "simple" : "robust") + " " +
                          quote(file) + " -o " + quote(other));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(runTool("check " + quote(other)).status, 0);
    run = runTool(std::string("convert --to ") + (robust ? "robust" : "simple") + " " +
                  quote(other) + " -o " + quote(back));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(framesShown(back), framesShown(file));
    EXPECT_EQ(framesShown(other), framesShown(file));
    if (robust) {
      // Everything but the transparency, which the simple format cannot hold.
      const std::string original = headerShown(file);
      const std::string through = headerShown(back);
      EXPECT_EQ(through.substr(0, through.find(", transparency")),
                original.substr(0, original.find(", transparency")));
    } else {
      EXPECT_EQ(headerShown(back), headerShown(file));
      EXPECT_EQ(headerShown(other), headerShown(file)) << "nothing lost on the way to robust";
    }
  }
}

TEST(KxSprite, ConvertKeepsTheTransparencyBetweenRobustFiles) {
  kxtest::TempDirectory temp;
  const std::string file = temp.write(
      "blank.txt",
      "<HEADER>\nframes 1\nwidth 2\nheight 1\ncolor cyan\nslowdown 3\ntransparency \" \"\n"
      "</HEADER>\n<BODY>\n a\nend\n</BODY>\n<FOOTER>\nversion 7\n</FOOTER>\n");
  const ToolRun run = runTool("convert --to robust " + quote(file));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("transparency \" \"\n"), std::string::npos) << run.out;
  EXPECT_EQ(headerShown(file), "1 frame, 2 x 1, colour cyan, slowdown 3, transparency ' ' (blank)");
  const ToolRun simple = runTool("convert --to simple " + quote(file));
  EXPECT_EQ(simple.status, 0);
  EXPECT_NE(simple.out.find("the simple format has no transparency"), std::string::npos);
}

TEST(KxSprite, ConvertRefusesWhatTheTargetFormatWouldReadDifferently) {
  kxtest::TempDirectory temp;
  // A frame row that reads as the robust body's closing tag.
  const std::string file = temp.write("tag.txt", "1\n7\n1\n0\nred\n</BODY>\n");
  const ToolRun run =
      runTool("convert --to robust " + quote(file) + " -o " + quote(temp.path() + "/out.txt"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("cannot be written in the robust format"), std::string::npos) << run.out;
}

TEST(KxSprite, ShowPrintsEachFrameBetweenRulers) {
  const ToolRun run = runTool("show " + quote(sprites_dir + "/ship-spr.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("2 frames, 5 x 3, colour white, slowdown 4, transparency '#'"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("frame 1 of 2\n+-----+\n|#\\_##|\n|=[O]>|\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("frame 2 of 2\n"), std::string::npos);
}

TEST(KxSprite, UsageErrorsAndMissingFiles) {
  EXPECT_EQ(runTool("").status, 2);
  EXPECT_EQ(runTool("paint x").status, 2);
  EXPECT_EQ(runTool("convert --to png x").status, 2);
  const ToolRun missing = runTool("check /nonexistent/sprite.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Cannot open file '/nonexistent/sprite.txt'"), std::string::npos);
  EXPECT_EQ(runTool("show /nonexistent/sprite.txt").status, 1);
}

}  // namespace
