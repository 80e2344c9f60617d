// The real kx-config program on a table of configuration files: a clean file passes, each
// mistake the engine ignores is reported with its line, and any report means status 1.
// Files that are no configuration file are refused without blocking; the documented
// tables of keys are the engine's own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "support/engine_fixture.h"
#include "support/shell.h"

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
    {"display_network_and_spectating_keys",
     "display:terminal,terminal_key_delay:300,terminal_key_repeat:40,\n"
     "spectate_port:7000,spectate_address:0.0.0.0,spectate_max_viewers:3,\n"
     "spectate_max_pending:2048,network_max_pending:4096,network_max_message:512,\n"
     "network_connect_timeout:250\n",
     0,
     {" ok"}},
    {"refused_display_port_and_counts",
     "display:tty,\nspectate_port:70000,\nterminal_key_delay:0,\nspectate_max_viewers:3x,\n"
     "network_max_message:big,\n",
     1,
     {"1: display: 'tty' is neither window nor terminal: the setting is left as it was",
      "2: spectate_port: '70000' is refused (a port, 0 to 65535)",
      "3: terminal_key_delay: '0' is refused (a number above 0)",
      "4: spectate_max_viewers: '3x' is not a whole number (the engine reads 3)",
      "5: network_max_message: 'big' is not a whole number (the engine reads 0)"}},
    {"key_repeat_values",
     "key_repeat_delay:-1,\nkey_repeat_interval:4294967297,\nkey_repeat_delay:250,\n",
     1,
     {"1: key_repeat_delay: '-1' is refused (a number, 0 or above)",
      "2: key_repeat_interval: '4294967297' is refused (a number, 0 or above)"}},
    {"key_repeat_accepted", "key_repeat_delay:0,\nkey_repeat_interval:100,\n", 0, {" ok"}},
    {"misspelt_new_key",
     "spectate_prot:7000,\n",
     1,
     {"1: unknown key 'spectate_prot' (did you mean 'spectate_port'?)"}},
    // A byte order mark opening the file is skipped, as the engine skips it, with a note
    // that is no problem of the file.
    {"byte_order_mark",
     "\xEF\xBB\xBF# a comment\nframe_time:16,\n",
     0,
     {"1: note: the file starts with a UTF-8 byte order mark; it is skipped", " ok"}},
    {"byte_order_mark_then_a_mistake",
     "\xEF\xBB\xBFwindow_titel:X,\n",
     1,
     {"1: note: the file starts with a UTF-8 byte order mark; it is skipped",
      "1: unknown key 'window_titel' (did you mean 'window_title'?)"}},
    {"byte_order_mark_on_line_2",
     "frame_time:16,\n\xEF\xBB\xBFheadless:true,\n",
     1,
     {"2: unknown key '\xEF\xBB\xBFheadless' (ignored)"}},
    // What a message quotes of the file shows control characters as '?'.
    {"control_characters_in_a_key",
     "frame_time:16,\nwindow\x1b]2;TITLE\x07:X,\nshow\xC2\x9Bmouse:true,\n",
     1,
     {"2: unknown key 'window?]2;TITLE?' (ignored)", "3: unknown key 'show?mouse'"}},
};

class KxConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(KxConfig, ReportsEveryMistakeWithItsLine) {
  const ConfigCase &c = GetParam();
  kxtest::TempDirectory temp;
  const std::string file = temp.write("kx-config.txt", c.text);
  int status = -1;
  const std::string out = kxtest::run(tool + " check '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, c.status) << out;
  for (const std::string &line : c.expected)
    EXPECT_NE(out.find(file + ":" + line), std::string::npos) << line << "\nin:\n" << out;
  for (std::size_t i = 0; i < out.size(); i++) {
    const unsigned char byte = static_cast<unsigned char>(out[i]);
    const bool c1 = byte == 0xC2 && i + 1 < out.size() &&
                    (static_cast<unsigned char>(out[i + 1]) & 0xE0) == 0x80;
    EXPECT_TRUE((byte >= 0x20 && byte != 0x7F && !c1) || byte == '\n')
        << "a control character at " << i << " of:\n"
        << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KxConfig, ::testing::ValuesIn(config_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

TEST(KxConfigUsage, WrongArgumentsAndMissingFile) {
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " >/dev/null 2>&1").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " fix x >/dev/null 2>&1").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " keys extra >/dev/null 2>&1").c_str())), 2);
}

// Every key the engine reads, with its default value, is a clean file for the checker.
TEST(KxConfigKeys, EveryKeyOfTheEngineIsKnown) {
  kxtest::TempDirectory temp;
  std::string text;
  for (const kx::ConfigKey &key : kx::Config::keys())
    text += std::string(key.name) + ":" + key.default_value + ",\n";
  const std::string file = temp.write("kx-config.txt", text);
  int status = -1;
  const std::string out = kxtest::run(tool + " check '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, file + ": ok\n");
}

// The table between the markers of a Markdown file; "" when the markers are missing.
std::string documentedKeys(const std::string &markdown_file) {
  const std::string text = kxtest::readFile(std::string(KX_SOURCE_DIR) + "/" + markdown_file);
  const std::string begin =
      "<!-- config-keys: generated by `kx-config keys`; keep in step with it -->\n";
  const std::string end = "<!-- end of config-keys -->";
  const std::size_t a = text.find(begin);
  if (a == std::string::npos) return "";
  const std::size_t b = text.find(end, a);
  if (b == std::string::npos) return "";
  return text.substr(a + begin.size(), b - a - begin.size());
}

// docs/config.md and the README show the engine's key table word for word; `kx-config
// keys` prints it with one row per key, in the engine's order.
TEST(KxConfigKeys, TheDocumentedTablesAreTheEnginesTable) {
  int status = -1;
  const std::string printed = kxtest::run(tool + " keys", &status);
  ASSERT_EQ(status, 0);
  std::vector<std::string> rows;
  std::size_t at = 0;
  for (std::size_t end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1)
    rows.push_back(printed.substr(at, end - at));
  const std::vector<kx::ConfigKey> &keys = kx::Config::keys();
  ASSERT_EQ(rows.size(), keys.size() + 2) << printed;
  for (std::size_t i = 0; i < keys.size(); i++) {
    const kx::ConfigKey &key = keys[i];
    SCOPED_TRACE(key.name);
    const std::string &row = rows[i + 2];
    EXPECT_EQ(row.rfind(std::string("| `") + key.name + "` |", 0), 0u) << row;
    EXPECT_NE(row.find(std::string("| `") + key.default_value + "` |"), std::string::npos) << row;
    EXPECT_NE(row.find(std::string("| ") + key.meaning + " |"), std::string::npos) << row;
  }
  for (const char *file : {"docs/config.md", "README.md"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(documentedKeys(file), printed)
        << "replace the table with the output of `kx-config keys`";
  }
}

// A verdict that cannot be written (a full disk, a closed standard output) fails with a
// message on the standard error stream, whatever the verdict was.
TEST(KxConfigUsage, AVerdictThatCannotBeWrittenFails) {
  kxtest::TempDirectory temp;
  const std::string good = kxtest::quote(temp.write("good.txt", "frame_time:16,\n"));
  const std::string bad = kxtest::quote(temp.write("bad.txt", "frame_tim:16,\n"));
  const std::string cases[] = {"check " + good + " >/dev/full", "check " + bad + " >/dev/full",
                               "keys >/dev/full", "check " + good + " >&-"};
  for (const std::string &arguments : cases) {
    SCOPED_TRACE(arguments);
    int status = -1;
    const std::string err = kxtest::run("{ " + tool + " " + arguments + "; } 2>&1", &status);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("kx-config: cannot write the standard output"), std::string::npos) << err;
  }
  int status = -1;
  kxtest::run(tool + " check " + good + " >/dev/null", &status);
  EXPECT_EQ(status, 0) << "a verdict written is kept";
}

// Only a regular file of at most MAX_CONFIG_FILE_SIZE bytes is checked, as the engine reads;
// anything else is refused at once with a message and status 1, and nothing blocks.
TEST(KxConfigFiles, RefusesWhatIsNoConfigurationFile) {
  kxtest::TempDirectory temp;
  const std::string settings = "frame_time:16,\n";
  const std::string largest = kxtest::paddedWithComments(settings, kx::MAX_CONFIG_FILE_SIZE);
  temp.write("largest.txt", largest);
  temp.write("larger.txt", largest + "#");
  std::filesystem::create_directory(temp.path() + "/directory");
  ASSERT_EQ(mkfifo((temp.path() + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char *file;  // relative to the directory, or absolute
    int status;
    const char *message;  // after "FILE: ", on the standard error stream
  };
  const Case cases[] = {
      {"largest.txt", 0, ""},
      {"larger.txt", 1, "is larger than 1048576 bytes: the engine ignores it whole"},
      {"directory", 1, "is a directory, not a configuration file"},
      {"fifo", 1, "is not a regular file (a FIFO, a device or a socket)"},
      {"/dev/zero", 1, "is not a regular file (a FIFO, a device or a socket)"},
      {"/dev/null", 1, "is not a regular file (a FIFO, a device or a socket)"},
      {"missing.txt", 1, "cannot open the file: No such file or directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = c.file[0] == '/' ? c.file : temp.path() + "/" + c.file;
    int status = -1;
    // A checker that blocked or read without end would be stopped by the time limit.
    const std::string err = kxtest::run(
        "timeout 20 " + tool + " check " + kxtest::quote(path) + " 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, c.status) << err;
    if (*c.message)
      EXPECT_EQ(err.rfind(path + ": " + c.message, 0), 0u) << err;
    else
      EXPECT_EQ(err, "");
  }
}

}  // namespace
