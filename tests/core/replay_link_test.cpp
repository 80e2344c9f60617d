// A run as a link (core/ReplayLink.cpp): what counts as a link, links read back, every
// kind of broken or forged link refused with its reason, and the real skyraid replaying a
// kept recording from its link to the recorded end.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/internal/ReplayLink.h"
#include "support/engine_fixture.h"

namespace {

std::string base64url(const std::string &bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned bits = 0;
  int held = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      out.push_back(alphabet[(bits >> held) & 63]);
    }
    bits &= (1U << held) - 1;
  }
  if (held > 0) out.push_back(alphabet[(bits << (6 - held)) & 63]);
  return out;
}

// zlib's format, as the page's CompressionStream('deflate') writes it.
std::string compressed(const std::string &text) {
  uLongf length = compressBound(static_cast<uLong>(text.size()));
  std::string out(length, '\0');
  const int result = compress2(reinterpret_cast<Bytef *>(&out[0]), &length,
                               reinterpret_cast<const Bytef *>(text.data()),
                               static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
  EXPECT_EQ(result, Z_OK);
  out.resize(length);
  return out;
}

std::string linkOf(const std::string &text) {
  return std::string(kx::RUN_LINK_MARK) + base64url(compressed(text));
}

const std::string REPLAY =
    kxtest::readFile(std::string(KX_TEST_DATA_DIR) + "/replay/skyraid-game.replay");

TEST(ReplayLink, TellsLinksFromFileNames) {
  const struct {
    const char *text;
    bool link;
  } cases[] = {
      {"#run=eJw", true},
      {"https://example.org/skyraid.html#run=eJw", true},
      {"http://127.0.0.1:8000/skyraid.html?fast=1#run=eJw", true},
      {"file:///srv/site/skyraid.html#run=eJw", true},
      {"game.replay", false},
      {"runs/#run=eJw", false},  // a file's name: no scheme
      {"https://example.org/page#other", false},
      {"https://example.org/page#x#run=eJw", false},  // the fragment starts otherwise
      {"1http://x#run=eJw", false},                   // a scheme starts with a letter
      {"", false},
  };
  for (const auto &c : cases) EXPECT_EQ(kx::isReplayLink(c.text), c.link) << c.text;
}

TEST(ReplayLink, ReadsBackWhatWasCompressed) {
  ASSERT_FALSE(REPLAY.empty());
  const std::string link = linkOf(REPLAY);
  for (const std::string &text :
       {link, "https://example.org/skyraid.html?fast=1" + link, link + "=", link + "=="}) {
    std::string replay, error;
    EXPECT_EQ(kx::decodeReplayLink(text, replay, error), 0) << error;
    EXPECT_EQ(replay, REPLAY);
  }
}

TEST(ReplayLink, RefusesBrokenAndForgedLinksWithTheirReasons) {
  const std::string good = linkOf(REPLAY);
  const std::string packed = compressed(REPLAY);
  std::string bad_sum = packed;
  bad_sum[bad_sum.size() - 1] = static_cast<char>(bad_sum[bad_sum.size() - 1] ^ 1);
  std::string bad_header = packed;
  bad_header[0] = 0x79;
  std::string bad_data = packed;
  bad_data[packed.size() / 2] = static_cast<char>(bad_data[packed.size() / 2] ^ 0x55);
  // 17 MB of one letter compresses to about 17 KB.
  const std::string bomb = linkOf(std::string(std::size_t{17} * 1024 * 1024, 'x'));
  const std::string mark = kx::RUN_LINK_MARK;
  const struct {
    const char *what;
    std::string link;
    const char *reason;
  } cases[] = {
      {"nothing after the mark", mark, "it holds no run"},
      {"no mark", "https://example.org/page", "it holds no #run="},
      {"a character beyond base64url", mark + "eJ+w", "character 3 of the run is not base64url"},
      {"a percent-escape", mark + "eJ%20", "character 3 of the run is not base64url"},
      {"cut within a byte", good.substr(0, mark.size() + 4 * 10 + 1),
       "it is cut short (its run is not whole base64url)"},
      {"cut short", good.substr(0, good.size() - 12), "its data is damaged or cut short"},
      {"more after the end", mark + base64url(packed + "xyz"), "its data is damaged or cut short"},
      {"a byte of its data altered (still deflate)", mark + base64url(bad_data),
       "its checksum does not match its run"},
      {"its checksum altered", mark + base64url(bad_sum), "its checksum does not match its run"},
      {"not zlib's header", mark + base64url(bad_header), "its data is not a compressed run"},
      {"too short for a header", mark + base64url("x\x9c"), "its data is not a compressed run"},
      {"longer than a link may be", mark + std::string(90000, 'A'),
       "it holds more than 64 KB compressed"},
      {"larger than the bound once decompressed", bomb, "its run is larger than 16 MB"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string replay = "left over", error;
    EXPECT_EQ(kx::decodeReplayLink(c.link, replay, error), -1);
    EXPECT_EQ(error, std::string("the link: ") + c.reason);
    EXPECT_TRUE(replay.empty());
  }
}

int run(const std::string &dir, const std::string &command) {
  const int status = std::system(("cd '" + dir + "' && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program takes a link where it takes a file, and refuses a broken one as it refuses
// a bad file: status 2 and the reason on the standard error stream.
TEST(ReplayLink, TheGameReplaysALinkAndRefusesABrokenOne) {
  kxtest::TempDirectory temp;
  const std::string link = "http://127.0.0.1:8000/skyraid.html" + linkOf(REPLAY);
  const std::string skyraid = std::string(KX_GAME_DIR) + "/skyraid --headless --fast --replay ";
  const std::string env = "env KESTRIX_LOG='" + temp.path() + "/game.log' ";
  ASSERT_EQ(run(KX_GAME_DIR, env + skyraid + "'" + link + "' >" + temp.path() + "/out.txt"), 0);
  const std::string end = REPLAY.substr(REPLAY.rfind("end ") + 4);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/out.txt"), "steps " + end);

  const std::string cut = link.substr(0, link.size() - 12);
  EXPECT_EQ(run(KX_GAME_DIR, env + skyraid + "'" + cut + "' 2>" + temp.path() + "/err.txt"), 2);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/err.txt"),
            "skyraid: the link: its data is damaged or cut short\n");
  // A link to a text that is no replay is refused by the replay reader, under its name.
  const std::string not_replay = linkOf("hello\n");
  EXPECT_EQ(run(KX_GAME_DIR, env + skyraid + "'" + not_replay + "' 2>" + temp.path() + "/err.txt"),
            2);
  EXPECT_EQ(kxtest::readFile(temp.path() + "/err.txt").rfind("skyraid: the link:1: ", 0), 0u)
      << kxtest::readFile(temp.path() + "/err.txt");
}

}  // namespace
