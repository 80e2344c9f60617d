// Watching from a browser: the spectators' port also answers HTTP. The display runs
// headless with a spectators' port; real sockets on 127.0.0.1 play the browser (its page
// request, its WebSocket) beside a raw viewer. The request reader, SHA-1 and base64 are
// checked against known answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/Color.h"
#include "graphics/DisplayManager.h"
#include "network/internal/Spectators.h"
#include "support/ansi_grid.h"
#include "support/engine_fixture.h"
#include "support/loopback.h"

namespace {

using kxtest::freePort;
using kxtest::readFor;

// The key and answer of the WebSocket protocol's own example handshake.
const char SAMPLE_KEY[] = "dGhlIHNhbXBsZSBub25jZQ==";
const char SAMPLE_ACCEPT[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// The Connection header holds a list, so the server has to find Upgrade among its items. Only the
// version varies, so a refusal of "8" can come from nothing else.
std::string upgradeRequest(const std::string &version = "13") {
  return std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n") +
         "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Key: " + SAMPLE_KEY +
         "\r\nSec-WebSocket-Version: " + version + "\r\n\r\n";
}

// One send has to take all the bytes. MSG_NOSIGNAL makes a write to a closed connection fail the
// assertion instead of raising SIGPIPE; the failure returns from this helper, not from the calling
// test.
void sendAll(int fd, const std::string &bytes) {
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// A browser's side of the stream: the HTTP answer, then binary frames whose payloads go
// to a grid. Frames may be split anywhere between reads.
class WebSocketViewer {
 public:
  explicit WebSocketViewer(int columns, int rows) : grid(columns, rows) {}
  // Takes bytes; false when they break the protocol (the reason in `error`).
  bool feed(const std::string &bytes) {
    buffer += bytes;
    if (!answered) {
      const std::size_t end = buffer.find("\r\n\r\n");
      if (end == std::string::npos) return true;
      answer = buffer.substr(0, end + 4);
      // Bytes after the blank line already belong to the first frame, so they stay in the buffer
      // for the loop below.
      buffer.erase(0, end + 4);
      answered = true;
    }
    while (buffer.size() >= 2) {
      // Where char is signed, 0x82 would read as -126 without the cast and never match.
      const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
      // 0x82 is the final-fragment bit 0x80 plus opcode 2, binary.
      if (byte(0) != 0x82) return fail("a frame that is not a whole binary message");
      if (byte(1) & 0x80) return fail("a masked frame from the server");
      // With the mask bit ruled out, this byte is 0 to 127: up to 125 it is the length itself,
      // while 126 and 127 announce a 2- or 8-byte length, most significant byte first. A payload
      // of 300 bytes comes as 126, 1, 44, and 1 << 8 | 44 is 300.
      std::size_t size = byte(1), header = 2;
      if (size == 126) {
        if (buffer.size() < 4) return true;
        size = byte(2) << 8 | byte(3);
        header = 4;
      } else if (size == 127) {
        if (buffer.size() < 10) return true;
        size = 0;
        for (std::size_t i = 2; i < 10; i++) size = size << 8 | byte(i);
        header = 10;
      }
      // Nothing is erased until the whole frame is there, so the next call reads the same header
      // again.
      if (buffer.size() < header + size) return true;
      grid.feed(buffer.substr(header, size));
      buffer.erase(0, header + size);
      frames++;
    }
    return true;
  }
  bool fail(const char *why) {
    error = why;
    return false;
  }
  kxtest::AnsiGrid grid;
  std::string answer;
  std::string error;
  int frames = 0;

 private:
  std::string buffer;
  bool answered = false;
};

class SpectateWeb : public kxtest::EngineFixture {
 protected:
  void SetUp() override {
    port = freePort();
    ASSERT_EQ(startEngine("headless:true,spectate_port:" + std::to_string(port) + ","), 0);
    kx::DisplayManager::getInstance().presentFrame();  // listening now
  }
  // Consecutive steps differ in text, so a viewer left on the previous frame is noticed. Step 9
  // writes "step 9" at column 9 in colour 1 + 9 % 7 = 3; colours stay within 1 to 7.
  static void draw(int n) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    dm.drawText(kx::Vector(static_cast<float>(n % 60), 3), "step " + std::to_string(n),
                kx::JUSTIFY_LEFT, static_cast<kx::Color>(1 + n % 7));
    dm.drawCharacter(kx::Vector(static_cast<float>(n % 80), 20), '#', 10, 200, 30, 0);
  }
  // Presents frames until `fd` has sent a whole answer (or the peer closed).
  std::string answerTo(int fd, const std::string &request, bool *closed) {
    sendAll(fd, request);
    std::string got;
    // The caller passes closed as false, or the loop never runs. The 100 rounds bound the wait
    // when the connection stays open.
    for (int i = 0; i < 100 && !*closed; i++) {
      kx::DisplayManager::getInstance().presentFrame();
      got += readFor(fd, 20, closed);
    }
    return got;
  }
  int port = 0;
};

TEST_F(SpectateWeb, BrowserAndRawViewerSeeThePlayersScreenAtEveryStep) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int raw = kxtest::connectLoopback(port);
  const int browser = kxtest::connectLoopback(port);
  ASSERT_GE(raw, 0);
  ASSERT_GE(browser, 0);
  sendAll(browser, upgradeRequest());
  kxtest::AnsiGrid raw_grid(80, 24);
  WebSocketViewer web(80, 24);
  // The raw viewer sends nothing: it gets the stream once it cannot be a browser.
  const auto joined = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::string first;
  while (first.empty() && std::chrono::steady_clock::now() < joined) {
    dm.presentFrame();
    first = readFor(raw, 20);
  }
  raw_grid.feed(first);
  for (int step = 0; step < 30; step++) {
    draw(step);
    // Read after drawing and before presentFrame, this is the picture about to be sent.
    const std::string expected = dm.getScreenText();
    dm.presentFrame();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The loop only reads and presents nothing more, so the single presentFrame above has to bring
    // both viewers up to date.
    while ((raw_grid.toText() != expected || web.grid.toText() != expected) &&
           std::chrono::steady_clock::now() < end) {
      raw_grid.feed(readFor(raw, 10));
      ASSERT_TRUE(web.feed(readFor(browser, 10))) << web.error;
    }
    ASSERT_EQ(raw_grid.toText(), expected) << "raw viewer at step " << step;
    ASSERT_EQ(web.grid.toText(), expected) << "browser at step " << step;
  }
  EXPECT_EQ(web.answer.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0U) << web.answer;
  EXPECT_NE(web.answer.find(std::string("Sec-WebSocket-Accept: ") + SAMPLE_ACCEPT + "\r\n"),
            std::string::npos)
      << web.answer;
  // The grid changes only when a frame is fed to it, and each of the 30 steps shows new text, so
  // fewer than 30 frames could not have passed the loop.
  EXPECT_GE(web.frames, 30);
  close(raw);
  close(browser);
}

// The name becomes part of the test's name, so it keeps to letters, digits and underscores. The
// status line has to open the answer; the body part may stand anywhere in it.
struct HttpCase {
  const char *name;
  std::string request;
  const char *status_line;
  const char *body_part;
};

class SpectateWebAnswers : public SpectateWeb, public ::testing::WithParamInterface<HttpCase> {};

TEST_P(SpectateWebAnswers, AnswersAndCloses) {
  const HttpCase &c = GetParam();
  const int fd = kxtest::connectLoopback(port);
  ASSERT_GE(fd, 0);
  bool closed = false;
  const std::string got = answerTo(fd, c.request, &closed);
  EXPECT_TRUE(closed) << "the connection stays open";
  EXPECT_EQ(got.rfind(c.status_line, 0), 0U) << got.substr(0, 200);
  EXPECT_NE(got.find(c.body_part), std::string::npos) << got.substr(0, 400);
  // Whatever it asked, it is no viewer: none is left behind.
  EXPECT_EQ(kxtest::countContaining(messages(), "joined"), 0);
  close(fd);
}

// The last case sends a 9000-byte header value and no blank line, so its refusal has to come from
// the length, not from the end of the request.
INSTANTIATE_TEST_SUITE_P(
    Requests, SpectateWebAnswers,
    ::testing::Values(HttpCase{"page", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n",
                               "new WebSocket("},
                      HttpCase{"page_with_query", "GET /index.html?x=1 HTTP/1.0\r\n\r\n",
                               "HTTP/1.1 200 OK\r\n", "kxViewer"},
                      HttpCase{"other_path", "GET /secret HTTP/1.1\r\n\r\n",
                               "HTTP/1.1 404 Not Found\r\n", "Not found."},
                      HttpCase{"no_version", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n",
                               "not an HTTP request line"},
                      HttpCase{"old_websocket", upgradeRequest("8"), "HTTP/1.1 400 Bad Request\r\n",
                               "version other than 13"},
                      HttpCase{"upgrade_to_other",
                               "GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n",
                               "HTTP/1.1 400 Bad Request\r\n", "other than a WebSocket"},
                      HttpCase{"header_without_name", "GET / HTTP/1.1\r\n: x\r\n\r\n",
                               "HTTP/1.1 400 Bad Request\r\n", "without a name"},
                      HttpCase{"endless_header", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'),
                               "HTTP/1.1 400 Bad Request\r\n", "too long"}),
    [](const ::testing::TestParamInfo<HttpCase> &param_info) { return param_info.param.name; });

TEST_F(SpectateWeb, ViewerThatSpeaksFirstButNotHttpGetsTheRawStream) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int fd = kxtest::connectLoopback(port);
  sendAll(fd, "hello\r\n");
  draw(7);
  const std::string expected = dm.getScreenText();
  kxtest::AnsiGrid grid(80, 24);
  for (int i = 0; i < 50 && grid.toText() != expected; i++) {
    dm.presentFrame();
    // Drawing the same step again keeps the next frame equal to the expected text, whichever round
    // the viewer joins in.
    draw(7);
    grid.feed(readFor(fd, 20));
  }
  EXPECT_EQ(grid.toText(), expected);
  close(fd);
}

TEST_F(SpectateWeb, RequestThatNeverEndsIsDroppedInTime) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int fd = kxtest::connectLoopback(port);
  // No blank line ends this request and nothing follows it, so only the server's own time limit
  // can close the connection. The 10 seconds below merely bound the test.
  sendAll(fd, "GET / HTTP/1.1\r\nHost: slow");
  bool closed = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!closed && std::chrono::steady_clock::now() < end) {
    dm.presentFrame();
    readFor(fd, 30, &closed);
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(kxtest::countContaining(messages(), "dropped: no complete request"), 1);
  close(fd);
}

struct Known {
  std::string input;
  const char *sha1_base64;
};

TEST(SpectateWebDigest, Sha1AndBase64GiveTheKnownAnswers) {
  // The inputs cover different paddings: the third is 56 bytes, which with the marker byte and
  // 8-byte length makes 65 and spills into a second 64-byte block. The million bytes fill exactly
  // 15625 blocks, so their padding takes a block of its own.
  const Known cases[] = {
      {"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
      {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "hJg+RBw70m66rkqh+VEp5eVGcPE="},
      {std::string(SAMPLE_KEY) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", SAMPLE_ACCEPT},
      {std::string(1000000, 'a'), "NKqXPNTE2qT2Husr260nMWU0AW8="},
  };
  for (const Known &c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    EXPECT_EQ(kx::base64(kx::sha1(c.input)), c.sha1_base64);
  }
  // A SHA-1 digest is 20 bytes, which leaves 2 after six groups of three and so always ends in one
  // "=". These inputs also cover two "=" and none.
  EXPECT_EQ(kx::base64("f"), "Zg==");
  EXPECT_EQ(kx::base64("fo"), "Zm8=");
  EXPECT_EQ(kx::base64("foo"), "Zm9v");
}

TEST(SpectateWebFrames, LengthsTakeTheirThreeForms) {
  // The sizes sit on both sides of each change of form: 125 takes a 2-byte header, 126 and 65535
  // take 4, and 65536 takes 10.
  const std::size_t sizes[] = {0, 125, 126, 65535, 65536};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string out;
    kx::appendWebSocketFrame(out, std::string(size, 'x'));
    const std::size_t header = size < 126 ? 2 : size <= 65535 ? 4 : 10;
    ASSERT_EQ(out.size(), header + size);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(out[1]), size < 126 ? size : size <= 65535 ? 126 : 127);
  }
}

}  // namespace
