// The real kx-config program on a table of configuration files: a clean file passes, each
// mistake the engine ignores is reported with its line, and any report means status 1.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace {

const std::string tool = std::string(KX_BINARY_DIR) + "/kit/kx-config";

struct ConfigCase {
  const char *name;
  const char *text;
  int status;
  std::vector<std::string> expected;  // lines of the output, after "FILE:"
};

const ConfigCase config_cases[] = {
    {"clean",
     "# a comment\nwindow_title:Maze, frame_time:16,\n\nheadless:true,window_background_color:blue,"
     "\nfont_scale:1.5,window_style:none,window_state:fullscreen\n",
     0,
     {" ok"}},
    {"line_without_comma",
     "frame_time:16\nwindow_title:X\n",
     1,
     {"1: no comma at the end of the line: line 2 joins this entry, and the engine reads "
      "'frame_time:16window_title:X'"}},
    {"unknown_key_suggested",
     "window_titel:X,\n",
     1,
     {"1: unknown key 'window_titel' (did you mean 'window_title'?)"}},
    {"unknown_key_far_away",
     "colour_of_sky:blue,\n",
     1,
     {"1: unknown key 'colour_of_sky' (ignored)"}},
    {"no_colon",
     "frame_time:16,\nheadless,\n",
     1,
     {"2: no colon: 'headless' is no key:value entry and is ignored"}},
    {"bad_values",
     "frame_time:fast,\nheadless:TRUE,\nwindow_background_color:Yellow,\nwindow_style:0,\n"
     "window_state:big,\nfont_scale:two,\n",
     1,
     {"1: frame_time: 'fast' is not a whole number (the engine reads 0)",
      "2: headless: 'TRUE' is neither true nor false (lower case): the engine reads false",
      "3: window_background_color: 'Yellow' is not a colour", "4: window_style: '0' is refused",
      "5: window_state: 'big' is neither default nor fullscreen",
      "6: font_scale: 'two' is not a number"}},
    {"blank_before_hash",
     "frame_time:16,\n  # a comment?\n",
     1,
     {"2: the blanks before '#' make this no comment"}},
    {"key_twice",
     "frame_time:16,\nframe_time:20,\n",
     1,
     {"2: frame_time is set again: the first, on line 1, wins"}},
    {"windows_line_ends", "frame_time:16,\r\nheadless:true\r\n", 0, {" ok"}},
};

class KxConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(KxConfig, ReportsEveryMistakeWithItsLine) {
  const ConfigCase &c = GetParam();
  kxtest::TempDirectory temp;
  const std::string file = temp.write("kx-config.txt", c.text);
  std::string out;
  FILE *p = popen((tool + " check '" + file + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
  for (const std::string &line : c.expected)
    EXPECT_NE(out.find(file + ":" + line), std::string::npos) << line << "\nin:\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Files, KxConfig, ::testing::ValuesIn(config_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

TEST(KxConfigUsage, WrongArgumentsAndMissingFile) {
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " >/dev/null 2>&1").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " fix x >/dev/null 2>&1").c_str())), 2);
  EXPECT_EQ(
      WEXITSTATUS(std::system((tool + " check /nonexistent/kx-config.txt 2>/dev/null").c_str())),
      1);
}

}  // namespace
