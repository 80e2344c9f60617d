// The real kx-sprite program:
//   check      the game's sprite files pass; a table of broken files fails with the
//              loader's message at the right line; every error of a file is listed
//   convert    every game sprite round-trips through the other format, box art in UTF-8
//              byte for byte; what the target format would read differently is refused
//   show       prints the frames between rulers
//   failures   usage errors, write failures, oversized pictures, and hostile files
//              refused with bounded memory

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Utf8.h"
#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

// runTool puts this path at the head of a shell command, while the hostile-file test passes it to
// execl with no shell between.
const std::string tool = std::string(KX_BINARY_DIR) + "/kit/kx-sprite";
const std::string sprites_dir = std::string(KX_SOURCE_DIR) + "/game/sprites";

// What one run of the tool gave: status starts at -1 and is filled in by kxtest::run. The tests
// compare it with plain exit codes: 0 for success, 1 for a file or an output that failed, 2 for
// wrong usage.
struct ToolRun {
  int status;
  std::string out;
};

// Runs the tool with the arguments (already quoted); standard error joins the output,
// after any redirection of standard output the arguments end with.
ToolRun runTool(const std::string &arguments) {
  ToolRun run{-1, ""};
  // The braces make 2>&1 apply to the group, not to the tool's own redirections. With "show x
  // >/dev/full" only standard output goes to the full device and the error message still reaches
  // run.out; without the group, 2>&1 would follow the redirection and send the message there too.
  // The shell needs the semicolon before the closing brace.
  run.out = kxtest::run("{ " + tool + " " + arguments + "; } 2>&1", &run.status);
  return run;
}

using kxtest::quote;

// Takes each entry of the directory without a filter, so a file of another kind put there would be
// treated as a sprite. The directory iterator promises no order; sorting makes runs and failure
// traces repeatable.
std::vector<std::string> gameSprites() {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(sprites_dir))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(KxSprite, EveryGameSpritePassesCheck) {
  const auto files = gameSprites();
  // The exact count keeps the test from passing on an empty or partial listing, where the loops
  // below would check little or nothing. It has to change together with the number of files in the
  // sprites directory.
  ASSERT_EQ(files.size(), 17u);
  std::string arguments;
  for (const auto &f : files) arguments += " " + quote(f);
  const ToolRun run = runTool("check" + arguments);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const auto &f : files) EXPECT_NE(run.out.find(f + ": ok\n"), std::string::npos) << f;
}

// One file's content and the report it must cause. The expected text starts with the line number
// and is matched up to the line feed, so a changed or longer message fails the case.
struct BrokenCase {
  const char *name;
  const char *text;
  const char *expected;  // after "FILE:"
};

const BrokenCase broken_cases[] = {
    {"empty", "", "1: RM::loadSprite(): Error! Unknown sprite file format."},
    {"unknown_first_line", "<HEADER> \n", "1: RM::loadSprite(): First line is '<HEADER> '."},
    {"simple_short_row", "1\n3\n2\n0\nred\nabc\nab\n", "7: RM::loadSimpleSprite(): Error line 7!"},
    {"simple_bad_color", "1\n1\n1\n0\nRed\nx\n",
     "5: RM::loadSimpleSprite(): Error line 5! Unrecognized color 'Red'."},
    {"simple_zero_width", "1\n0\n1\n0\nred\nx\n",
     "2: RM::loadSimpleSprite(): Error line 2! Width is '0'."},
    {"simple_extra_line", "1\n1\n1\n0\nred\nx\n\n", "7: Extra file data: ''"},
    {"simple_no_last_line_feed", "1\n1\n1\n0\nred\nx",
     "6: RM::loadSimpleSprite(): Error! Unexpected end of file."},
    {"robust_missing_width",
     "<HEADER>\nframes 1\nheight 1\n</HEADER>\n<BODY>\nx\nend\n</BODY>\n<FOOTER>\nversion "
     "1\n</FOOTER>\n",
     "4: RM::loadRobustSprite(): Error! Missing 'width' in header."},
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
    // After a byte order mark, the lines keep their numbers.
    {"byte_order_mark_then_short_row",
     "\xEF\xBB\xBF"
     "1\n3\n2\n0\nred\nabc\nab\n",
     "7: RM::loadSimpleSprite(): Error line 7!"},
    {"byte_order_mark_alone", "\xEF\xBB\xBF",
     "1: RM::loadSprite(): Error! Unknown sprite file format."},
};

class KxSpriteBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(KxSpriteBroken, CheckNamesTheFileAndLineAndFails) {
  kxtest::TempDirectory temp;
  // A passing file goes into the same run to show that one broken file is enough for status 1, and
  // that the verdicts are still given file by file.
  const std::string good = temp.write("good.txt", "1\n1\n1\n0\nred\nx\n");
  const std::string file = temp.write("broken.txt", GetParam().text);
  const ToolRun run = runTool("check " + quote(good) + " " + quote(file));
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find(file + ":" + GetParam().expected + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(file + ": not loaded\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(good + ": ok\n"), std::string::npos) << "every file is checked";
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Files, KxSpriteBroken, ::testing::ValuesIn(broken_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

// The header says "colour" where the loader knows "color". Such a line is reported as unused but
// the sprite still loads, so the status stays 0.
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
  // Without a line feed in the output, find gives npos, and npos + 1 wraps to 0: the whole output
  // is then returned and shows up in the comparison that fails.
  return run.out.substr(run.out.find('\n') + 1);
}

// The first line of `show` without the file's name. Cutting after the first ": " lets the headers
// of files at different paths be compared.
std::string headerShown(const std::string &file) {
  const ToolRun run = runTool("show " + quote(file));
  const std::string first = run.out.substr(0, run.out.find('\n'));
  return first.substr(first.find(": ") + 2);
}

TEST(KxSprite, ConvertingEveryGameSpriteAndBackGivesTheSameSprite) {
  kxtest::TempDirectory temp;
  for (const std::string &file : gameSprites()) {
    SCOPED_TRACE(file);
    // The format is told by the first line, and it decides the direction of the trip: a robust
    // file goes to simple and back, a simple one to robust and back.
    const bool robust = kxtest::readFile(file).rfind("<HEADER>\n", 0) == 0;
    // Both names are used again for each sprite, so a conversion must replace the file left by the
    // sprite before. The ASSERTs on the status end the test before a stale file could be compared.
    const std::string other = temp.path() + "/other.txt";
    const std::string back = temp.path() + "/back.txt";
    ToolRun run = runTool(std::string("convert --to ") + (robust ? "simple" : "robust") + " " +
                          quote(file) + " -o " + quote(other));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(runTool("check " + quote(other)).status, 0);
    run = runTool(std::string("convert --to ") + (robust ? "robust" : "simple") + " " +
                  quote(other) + " -o " + quote(back));
    ASSERT_EQ(run.status, 0) << run.out;
    // The trip is judged by what `show` prints, not by bytes, so two files that differ in layout
    // but hold the same frames count as equal. The intermediate file is compared as well as the
    // final one.
    EXPECT_EQ(framesShown(back), framesShown(file));
    EXPECT_EQ(framesShown(other), framesShown(file));
    if (robust) {
      // Everything but the transparency, which the simple format cannot hold.
      const std::string original = headerShown(file);
      const std::string through = headerShown(back);
      // Both headers are cut before the transparency, so "slowdown 4, transparency '#'" is
      // compared up to "slowdown 4". A header without that part gives npos and is compared whole.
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
  // The transparent character is a blank, the value most easily lost to trimming. It stands in
  // quotes in the file, must come out quoted again, and `show` marks it as (blank).
  const std::string file = temp.write(
      "blank.txt",
      "<HEADER>\nframes 1\nwidth 2\nheight 1\ncolor cyan\nslowdown 3\ntransparency \" \"\n"
      "</HEADER>\n<BODY>\n a\nend\n</BODY>\n<FOOTER>\nversion 7\n</FOOTER>\n");
  const ToolRun run = runTool("convert --to robust " + quote(file));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("transparency \" \"\n"), std::string::npos) << run.out;
  EXPECT_EQ(headerShown(file), "1 frame, 2 x 1, colour cyan, slowdown 3, transparency ' ' (blank)");
  // Losing the transparency is no failure: the conversion succeeds with status 0 and only says
  // what was dropped.
  const ToolRun simple = runTool("convert --to simple " + quote(file));
  EXPECT_EQ(simple.status, 0);
  EXPECT_NE(simple.out.find("the simple format has no transparency"), std::string::npos);
}

TEST(KxSprite, ConvertRefusesWhatTheTargetFormatWouldReadDifferently) {
  kxtest::TempDirectory temp;
  // A frame row that reads as the robust body's closing tag.
  const std::string file = temp.write("tag.txt", "1\n7\n1\n0\nred\n</BODY>\n");
  // The width is 7, the length of "</BODY>", so the row is valid in the simple format. Written
  // into a robust body, the same row would end the body early.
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
  // The ruler has one dash per column, five here. The doubled backslash is a C++ escape: the row
  // is #\_## and also five characters wide.
  EXPECT_NE(run.out.find("frame 1 of 2\n+-----+\n|#\\_##|\n|=[O]>|\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("frame 2 of 2\n"), std::string::npos);
}

// Box drawing and block art, three bytes a character in UTF-8: `check` passes, `show`
// draws its rows between rulers of its width in characters, and `convert` writes each
// format as the other byte for byte (and a format as itself unchanged).
TEST(KxSprite, BoxArtConvertsByteForByteBetweenTheFormats) {
  kxtest::TempDirectory temp;
  const std::string data = std::string(KX_TEST_DATA_DIR) + "/sprites/";
  const std::string simple = data + "box-art-simple.txt";
  const std::string robust = data + "box-art-robust.txt";
  // Each format is converted to the other and to itself. The expected result is a stored file, so
  // the bytes of the output are fixed, not just its meaning.
  const struct {
    const char *to;
    std::string from, expected;
  } cases[] = {{"robust", simple, robust},
               {"simple", robust, simple},
               {"robust", robust, robust},
               {"simple", simple, simple}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from + " to " + c.to);
    EXPECT_EQ(runTool("check " + quote(c.from)).status, 0);
    const std::string out = temp.path() + "/out.txt";
    // Removing the output of the round before makes sure that a conversion which wrote nothing
    // cannot pass on an old file.
    std::remove(out.c_str());
    const ToolRun run =
        runTool(std::string("convert --to ") + c.to + " " + quote(c.from) + " -o " + quote(out));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(kxtest::readFile(out), kxtest::readFile(c.expected));
  }
  const ToolRun shown = runTool("show " + quote(robust));
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("1 frame, 4 x 5, colour cyan, slowdown 0"), std::string::npos)
      << shown.out;
  // Each row is 4 characters but 12 bytes in UTF-8. The ruler of 4 dashes shows that the width is
  // counted in characters; counted in bytes it would be 12 dashes long.
  EXPECT_NE(shown.out.find("+----+\n|╔══╗|\n|║▒░║|\n|║▓█║|\n|╚══╝|\n|─│┼─|\n+----+\n"),
            std::string::npos)
      << shown.out;
}

// Status 2 means the command line itself was wrong; status 1 means it was understood but the file
// could not be used.
TEST(KxSprite, UsageErrorsAndMissingFiles) {
  EXPECT_EQ(runTool("").status, 2);
  EXPECT_EQ(runTool("paint x").status, 2);
  EXPECT_EQ(runTool("convert --to png x").status, 2);
  const ToolRun missing = runTool("check /nonexistent/sprite.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Cannot open file '/nonexistent/sprite.txt'"), std::string::npos);
  EXPECT_EQ(runTool("show /nonexistent/sprite.txt").status, 1);
}

// `check` goes on past the loader's first error and lists every error of the file with
// its line, in both formats, and names a missing final line feed.
struct EveryErrorCase {
  const char *name;
  const char *text;
  std::vector<std::string> expected;  // each after "FILE:"
};

const EveryErrorCase every_error_cases[] = {
    {"simple_rows",
     "2\n3\n2\n0\nred\nabc\nab\nabcd\nabc\nabc\nzz\n",
     {"7: RM::loadSimpleSprite(): Error line 7!", "8: row 1 of frame 2 is 4 characters wide, not 3",
      "10: 2 line(s) after the last frame (2 frames of 2 rows)"}},
    {"simple_no_final_line_feed",
     "1\n1\n2\n0\nred\nx\ny",
     {"7: RM::loadSimpleSprite(): Error! Unexpected end of file.",
      "7: no line feed at the end of the file: its last line is not read"}},
    {"robust_everything",
     "<HEADER>\nframes 2\nwidth 3\nheight 1\ncolor Red\n</HEADER>\n<BODY>\nab\nend\nabcd\nxx\n"
     "</BODY>\n<FOOTER>\nv 1\n</FOOTER>\n",
     {"5: RM::loadRobustSprite(): Error! Unrecognized color 'Red'.",
      "8: row 1 of frame 1 is 2 characters wide, not 3",
      "10: row 1 of frame 2 is 4 characters wide, not 3", "11: expected 'end' after frame 2",
      "15: missing 'version' in the footer"}},
    {"robust_no_final_line_feed",
     "<HEADER>\nframes 1\nwidth 1\nheight 1\n</HEADER>\n<BODY>\nx\nend\n</BODY>\n<FOOTER>\n"
     "version 1\n</FOOTER>",
     {"12: readData(): Error! Stop at line 11, never encountered '</FOOTER>'.",
      "12: no line feed at the end of the file: its last line is not read"}},
};

class KxSpriteEveryError : public ::testing::TestWithParam<EveryErrorCase> {};

TEST_P(KxSpriteEveryError, CheckListsEachErrorAtItsLine) {
  kxtest::TempDirectory temp;
  const std::string file = temp.write("broken.txt", GetParam().text);
  const ToolRun run = runTool("check " + quote(file));
  EXPECT_EQ(run.status, 1) << run.out;
  std::size_t at = 0;
  for (const std::string &line : GetParam().expected) {
    const std::size_t found = run.out.find(file + ":" + line + "\n", at);
    EXPECT_NE(found, std::string::npos) << line << " in order, in:\n" << run.out;
    // The next search starts at this match, which enforces the order. After a miss the position
    // stays, so the remaining lines are still looked for.
    if (found != std::string::npos) at = found;
  }
  // Every line of the report names the file and a line, but the verdict.
  std::size_t start = 0;
  while (start < run.out.size()) {
    // For a last line without a line feed find gives npos, and substr stops at the end of the
    // text; start then passes the size and the loop ends.
    const std::string line = run.out.substr(start, run.out.find('\n', start) - start);
    start += line.size() + 1;
    if (line == file + ": not loaded") continue;
    EXPECT_EQ(line.rfind(file + ":", 0), 0u) << line;
    // The character just after "FILE:" must begin a line number. The cast is needed because
    // isdigit is undefined for negative char values, such as bytes of UTF-8 text.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[file.size() + 1]))) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KxSpriteEveryError, ::testing::ValuesIn(every_error_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

// Output that cannot be written fails the command with a message, whatever the command:
// a verdict of check that is lost is no pass.
TEST(KxSprite, WriteFailuresFailWithAMessage) {
  const std::string ship = quote(sprites_dir + "/ship-spr.txt");
  const struct {
    std::string arguments;
    const char *message;
  } cases[] = {
      {"convert --to robust " + ship + " -o /dev/full", "/dev/full: cannot write: No space left"},
      {"convert --to robust " + ship + " >/dev/full", "cannot write the standard output"},
      {"show " + ship + " >/dev/full", "cannot write the standard output"},
      {"check " + ship + " >/dev/full", "cannot write the standard output: No space left"},
      {"check " + ship + " >&-", "cannot write the standard output"},
      {"check /nonexistent/sprite.txt >/dev/full", "cannot write the standard output"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
  }
}

// What the tools quote of a file (rows, header lines, the transparency) reaches the
// terminal with its control characters as '?' (C0, DEL and C1, as the terminal front end
// shows them) and broken UTF-8 as U+FFFD: a file cannot set the terminal's title or
// colours through check, show or convert.
struct ControlCase {
  const char *name;
  std::string text;
  const char *command;  // run on the file
  int status;
  std::string expected;  // in the output
};

// True when the output holds a C0 control other than the line feed and the tab, DEL, a C1
// control in UTF-8, or a byte that a terminal set for 8-bit controls would read as one.
bool holdsControl(const std::string &out) {
  for (std::size_t i = 0; i < out.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(out[i + 1]) <= 0x9F)
      return true;
  }
  bool replaced = false;
  kx::decodeUtf8(out, &replaced);
  return replaced;
}

TEST(KxSprite, QuotedFileContentShowsControlCharactersAsQuestionMarks) {
  const std::string title = "\x1b]2;TITLE\x07";  // sets an xterm's title
  const std::string robust_head = "<HEADER>\nframes 1\nwidth 3\nheight 1\n";
  const std::string robust_tail =
      "</HEADER>\n<BODY>\nabc\nend\n</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
  const ControlCase cases[] = {
      {"check, a row too long", "1\n3\n1\n0\nred\n" + title + "\n", "check", 1,
       "6: Line  6: '?]2;TITLE?'\n"},
      {"show, a row too long (standard error)", "1\n3\n1\n0\nred\n" + title + "\n", "show", 1,
       "Line  6: '?]2;TITLE?'\n"},
      {"show, ESC, DEL and CSI in a row", "1\n4\n1\n0\nred\n\x1bx\x7f\xC2\x9B\n", "show", 0,
       "|?x??|\n"},
      {"check, C1 in a header line",
       robust_head +
           "colour \xC2\x9B"
           "31m red\n" +
           robust_tail,
       "check", 0, "'colour ?31m red'\n"},
      {"check, broken UTF-8 in a row",
       "1\n3\n1\n0\nred\n\x9b"
       "2Jxx\n",
       "check", 1,
       "Line  6: '\xEF\xBF\xBD"
       "2Jxx'\n"},
      {"check, the further errors past the loader's", "1\n0\n\x1b[2J\n0\nred\nx\n", "check", 1,
       "3: height is '?[2J'\n"},
      {"show, a control character as transparency",
       robust_head + "transparency \x01\n" + robust_tail, "show", 0, "transparency '?'\n"},
      {"convert, a control character as transparency",
       robust_head + "transparency \x01\n" + robust_tail, "convert --to simple", 0,
       "the simple format has no transparency: '?' cells will be drawn"},
  };
  kxtest::TempDirectory temp;
  for (const ControlCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = temp.write("controls.txt", c.text);
    const ToolRun run =
        runTool(std::string(c.command) + " " + quote(file) +
                (std::string(c.command).rfind("convert", 0) == 0 ? " >/dev/null" : ""));
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    EXPECT_FALSE(holdsControl(run.out)) << run.out;
  }
}

// A sprite file that starts with a UTF-8 byte order mark loads as without it; check and
// show say it was skipped, and what convert writes has none.
TEST(KxSprite, AByteOrderMarkIsSkippedWithANote) {
  kxtest::TempDirectory temp;
  const std::string note =
      "RM::loadSprite(): Note! The file starts with a UTF-8 byte order mark; it is skipped.";
  const std::string file =
      temp.write("bom.txt",
                 "\xEF\xBB\xBF<HEADER>\nframes 1\nwidth 2\nheight 1\ncolor red\n</HEADER>\n"
                 "<BODY>\nab\nend\n</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n");
  const ToolRun check = runTool("check " + quote(file));
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, file + ":1: " + note + "\n" + file + ": ok\n");

  const ToolRun show = runTool("show " + quote(file) + " 2>" + quote(temp.path() + "/err.txt"));
  EXPECT_EQ(show.status, 0) << show.out;
  EXPECT_NE(show.out.find("1 frame, 2 x 1, colour red"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("|ab|\n"), std::string::npos) << show.out;
  EXPECT_EQ(kxtest::readFile(temp.path() + "/err.txt"), file + ": " + note + "\n");

  const std::string simple = temp.path() + "/simple.txt";
  const ToolRun convert = runTool("convert --to simple " + quote(file) + " -o " + quote(simple));
  EXPECT_EQ(convert.status, 0) << convert.out;
  EXPECT_EQ(kxtest::readFile(simple), "1\n2\n1\n0\nred\nab\n");
}

// A picture too large to draw is refused before any window is asked for.
TEST(KxSprite, PngOfAHugeSpriteNamesItsSizeNotTheDisplay) {
  kxtest::TempDirectory temp;
  const std::string file =
      temp.write("wide.txt", "1\n65536\n1\n0\nred\n" + std::string(65536, 'x') + "\n");
  const ToolRun run = runTool("png " + quote(file) + " " + quote(temp.path() + "/wide.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the picture would be 838861 x 32 pixels, more than 8192 x 8192"),
            std::string::npos)
      << run.out;
  // A report that mentions DISPLAY would mean the tool had tried to open the display before it
  // checked the size.
  EXPECT_EQ(run.out.find("DISPLAY"), std::string::npos) << run.out;
}

// Hostile files of many short lines: refused with a message, memory bounded by the caps
// (the file size, the frames) rather than by the lines.
struct HostileSprite {
  // The recipe for a file rather than its text: head, then line repeated until the file has at
  // least the given number of bytes. This keeps megabytes of text out of the table.
  const char *name;
  std::string head;
  const char *line;  // repeated to fill the file
  std::size_t bytes;
  const char *message;
};

// 17 MB is over the 16 MB size cap and tests that cap alone. The others stay at 15 MB, below it,
// so that the loader reads on and must stop for the reason under test. With 2-byte lines, 15 MB is
// about 7.8 million lines.
const HostileSprite hostile_sprites[] = {
    {"over_the_size_cap", "1\n1\n1\n0\nred\n", "x\n", std::size_t{17} << 20,
     "is larger than 16 MB."},
    {"robust_body_never_closed", "<HEADER>\nframes 1\nwidth 1\nheight 1\n</HEADER>\n<BODY>\n",
     "x\n", std::size_t{15} << 20, "never encountered '</BODY>'."},
    {"robust_header_of_short_lines", "<HEADER>\n", "y\n", std::size_t{15} << 20,
     "never encountered '</HEADER>'."},
    {"simple_many_tiny_frames", "2000000000\n1\n1\n0\nred\n", "x\n", std::size_t{15} << 20,
     "RM::loadSimpleSprite(): Error! More than 65536 frames."},
    {"robust_many_tiny_frames",
     "<HEADER>\nframes 2000000000\nwidth 1\nheight 1\n</HEADER>\n<BODY>\n", "x\nend\n",
     std::size_t{15} << 20, "RM::loadRobustSprite(): Error! More than 65536 frames."},
};

class KxSpriteHostile : public ::testing::TestWithParam<HostileSprite> {};

TEST_P(KxSpriteHostile, IsRefusedWithBoundedMemory) {
  const HostileSprite &c = GetParam();
  kxtest::TempDirectory temp;
  std::string text = c.head;
  const std::string line = c.line;
  while (text.size() < c.bytes) text += line;
  // The case's name decides how its file ends, so renaming a case can change what it tests. The
  // robust_many files get a proper ending, which leaves the frame count as their only fault.
  if (std::string(c.name).find("robust_body") != std::string::npos ||
      std::string(c.name).find("robust_many") != std::string::npos)
    text += "</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
  // Cuts the file at the closing tag just added, so the body runs to the end of the file without
  // one.
  if (std::string(c.name) == "robust_body_never_closed") text.resize(text.rfind("</BODY>"));
  const std::string file = temp.write("hostile.txt", text);
  // On Linux the peak a process reached before exec still counts in its ru_maxrss, and a forked
  // child starts with the parent's memory. Giving the text back before the fork keeps it out of
  // the figure measured for the tool.
  text.clear();
  text.shrink_to_fit();

  const std::string out = temp.path() + "/out.txt";
  // The test forks by itself instead of using runTool because wait4 reports the resource usage of
  // exactly this child, with no shell in between.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child leaves by _exit on failure, so it neither runs the test program's exit handlers
    // nor flushes its copied output buffers. Codes 125 and 127 cannot be taken for the expected
    // status 1.
    if (!freopen(out.c_str(), "w", stdout)) _exit(125);
    // This runs in the child, between fork and exec, so a change to the process here does not
    // reach the test program.
    kxtest::leanSanitizerMemory();
    execl(tool.c_str(), "kx-sprite", "check", file.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  // A tool killed by a signal, for example when memory runs out, fails here; the exit status has a
  // meaning only after a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string report = kxtest::readFile(out);
  EXPECT_NE(report.find(c.message), std::string::npos) << report.substr(0, 2000);
  std::printf("peak memory checking %s (%zu MB): %ld MB\n", c.name, c.bytes >> 20,
              usage.ru_maxrss / 1024);
  // Linux gives ru_maxrss in kB, so the limit is 204800 kB, or 200 MB. Keeping one std::string of
  // 32 bytes, a common size on 64-bit systems, for each of 7.8 million lines would take 240 MB and
  // fail.
  EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "kB";
}

INSTANTIATE_TEST_SUITE_P(Files, KxSpriteHostile, ::testing::ValuesIn(hostile_sprites),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

}  // namespace
