// Watching from a browser: the spectators' port also answers HTTP. The display runs
// headless with a spectators' port; real sockets on 127.0.0.1 play the browser (its page
// request, its WebSocket) beside a raw viewer. The request reader, SHA-1 and base64 are
// checked against known answers.
//
//   SpectateWeb             the stream to a browser and a raw viewer; answers to requests
//   SpectateWebHandshakes   WebSocket handshakes: keys, versions, origins (with and without
//                           spectate_origins)
//   SpectateWebClientFrames what a WebSocket client sends: pings, Close, broken frames
//   SpectateWebUnfinished   requests that never end hold no viewer's place, are limited
//                           per address and time out

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Screen.h"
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
// It follows from SAMPLE_KEY: base64 of the SHA-1 of the key joined to the protocol's fixed GUID,
// which the digest test below recomputes. Change one constant and the other must change with it.
const char SAMPLE_ACCEPT[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// The last "\r\n" is the blank line that ends the request, so more_headers must bring a "\r\n"
// after each header it holds. Connection carries a list, "keep-alive, Upgrade", so the server has
// to find the upgrade token among others.
std::string upgradeRequest(const std::string &version = "13", const std::string &key = SAMPLE_KEY,
                           const std::string &more_headers = "") {
  return std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n") +
         "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Key: " + key +
         "\r\nSec-WebSocket-Version: " + version + "\r\n" + more_headers + "\r\n";
}

// A client's frame: its first byte (FIN, reserved bits, opcode), the payload masked with a
// fixed key (or not), the length in its shortest form.
std::string clientFrame(int first, const std::string &payload, bool masked = true) {
  // Worked example: clientFrame(0x89, "x") gives 89 81 12 34 56 78 6A, that is FIN with the ping
  // opcode, mask bit with length 1, the four key bytes, then 'x' (0x78) XOR 0x12.
  std::string frame(1, static_cast<char>(first));
  // The top bit of the second byte says whether the payload is masked. Only seven bits are left
  // for the length, which is why larger sizes need the markers 126 and 127.
  const unsigned char mask_bit = masked ? 0x80 : 0x00;
  const std::size_t size = payload.size();
  // Lengths go most significant byte first. A payload of 300 bytes is written as 126, 01, 2C; one
  // of 70000 as 127 and then 00 00 00 00 00 01 11 70.
  if (size < 126) {
    frame += static_cast<char>(mask_bit | size);
  } else if (size <= 0xFFFF) {
    frame += static_cast<char>(mask_bit | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xFF);
  } else {
    frame += static_cast<char>(mask_bit | 127);
    for (int i = 7; i >= 0; i--) frame += static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  const char key[4] = {'\x12', '\x34', '\x56', '\x78'};
  // An unmasked frame has no key field at all, so its payload starts right after the length.
  if (masked) frame.append(key, 4);
  // The key repeats every four payload bytes, counted from the start of the payload and not of the
  // frame.
  for (std::size_t i = 0; i < size; i++)
    frame += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
  return frame;
}

// A Close frame's body: the code in two bytes, then the reason.
std::string closeBody(int code, const std::string &reason = "") {
  // Most significant byte first: code 1000 is 0x03E8, so the body starts with the bytes 03 E8.
  std::string body;
  body += static_cast<char>(code >> 8);
  body += static_cast<char>(code & 0xFF);
  return body + reason;
}

// A single send must take all the bytes; a short count is a test failure, not a reason to loop.
// MSG_NOSIGNAL makes writing to a closed peer return an error where SIGPIPE would end the whole
// test program. The ASSERT leaves only this helper, so the calling test goes on.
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
    // Bytes collect here and are consumed in whole units only. Returning true with bytes left over
    // means that more are needed, so an unfinished answer or frame is not an error.
    buffer += bytes;
    if (!answered) {
      // The answer keeps its blank line, hence the 4. Frames may have arrived in the same read, so
      // the code goes on to the loop below with whatever is left after the erase.
      const std::size_t end = buffer.find("\r\n\r\n");
      if (end == std::string::npos) return true;
      answer = buffer.substr(0, end + 4);
      buffer.erase(0, end + 4);
      answered = true;
    }
    // Two bytes are the shortest possible frame header: the opcode byte and the seven-bit length.
    while (buffer.size() >= 2) {
      // Without the cast a byte such as 0x82 would be negative where char is signed, and the
      // comparisons and shifts below would go wrong.
      const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
      // The Close must be the server's last frame, so even a well-formed frame after it counts as
      // an error.
      if (closed) return fail("a frame after the Close");
      // 0x88 is a whole Close and 0x8A a whole pong. A ping from the server (0x89) is not expected
      // and fails on the next check, as does any fragmented message.
      const bool is_control = byte(0) == 0x88 || byte(0) == 0x8A;
      if (byte(0) != 0x82 && !is_control) return fail("a frame that is not a whole binary message");
      if (is_control && (byte(1) & 0x7F) > 125) return fail("a control frame too long");
      // Past this check the top bit is known to be clear, so the next line can take the byte as
      // the length without masking it.
      if (byte(1) & 0x80) return fail("a masked frame from the server");
      std::size_t size = byte(1), header = 2;
      if (size == 126) {
        if (buffer.size() < 4) return true;
        // Example: the bytes 01 2C give 1 << 8 | 0x2C, which is 300. The payload then starts at
        // offset 4.
        size = byte(2) << 8 | byte(3);
        header = 4;
      } else if (size == 127) {
        if (buffer.size() < 10) return true;
        size = 0;
        for (std::size_t i = 2; i < 10; i++) size = size << 8 | byte(i);
        header = 10;
      }
      // Nothing has been removed from the buffer yet, so the header is simply read again when the
      // next bytes arrive.
      if (buffer.size() < header + size) return true;
      if (is_control) {
        // Only the low four bits are kept, so a pong is recorded as 0xA and a Close as 0x8, the
        // form in which the test cases list them.
        controls.push_back({byte(0) & 0x0F, buffer.substr(header, size)});
        closed = byte(0) == 0x88;
      } else {
        // Only binary frames count here; pongs and the Close do not, so tests can use the counter
        // to tell that new screen content came.
        grid.feed(buffer.substr(header, size));
        frames++;
      }
      buffer.erase(0, header + size);
    }
    return true;
  }
  // The equality operator lets a test compare the whole recorded list with the expected one, so a
  // surplus, missing or reordered answer fails as well as a wrong one.
  struct Control {
    int opcode;
    std::string payload;
    bool operator==(const Control &other) const {
      return opcode == other.opcode && payload == other.payload;
    }
  };
  std::vector<Control> controls;  // pongs and the Close, in order
  bool closed = false;            // the server's Close came
  bool fail(const char *why) {
    error = why;
    return false;
  }
  kxtest::AnsiGrid grid;
  std::string answer;
  std::string error;
  int frames = 0;

 private:
  // Bytes received but not yet consumed: the start of an answer or of a frame whose rest has not
  // come.
  std::string buffer;
  // Turns true once, when the blank line of the HTTP answer is found; from then on everything is
  // read as frames.
  bool answered = false;
};

// The server is driven by presentFrame alone in these tests: a test that waits for the server must
// keep presenting frames between its reads, or it waits for nothing.
class SpectateWeb : public kxtest::EngineFixture {
 protected:
  void SetUp() override {
    port = freePort();
    ASSERT_EQ(startEngine("headless:true,spectate_port:" + std::to_string(port) + ","), 0);
    kx::DisplayManager::getInstance().presentFrame();  // listening now
  }
  // Position, text and colour all follow n, so consecutive steps give different screens. For n =
  // 65 the text "step 65" starts at x = 5 with colour 1 + 65 % 7 = 3, and the '#' stands at x =
  // 65.
  static void draw(int n) {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    dm.drawText(kx::Vector(static_cast<float>(n % 60), 3), "step " + std::to_string(n),
                kx::JUSTIFY_LEFT, static_cast<kx::Color>(1 + n % 7));
    dm.drawCharacter(kx::Vector(static_cast<float>(n % 80), 20), '#', 10, 200, 30, 0);
  }
  // Presents frames until `fd` has sent a whole answer (or the peer closed).
  std::string answerTo(int fd, const std::string &request, bool *closed) {
    // `*closed` must be false on entry, otherwise the loop never runs and the result is empty.
    // Presenting and reading alternate because each presented frame lets the server take one more
    // step with the request.
    sendAll(fd, request);
    std::string got;
    for (int i = 0; i < 100 && !*closed; i++) {
      kx::DisplayManager::getInstance().presentFrame();
      got += readFor(fd, 20, closed);
    }
    return got;
  }
  int port = 0;
};

// Both clients connect before any frame is presented. The browser's bytes wait in its socket while
// the first loop watches only the raw viewer, and are read from step 0 on.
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
    // The expected text is taken after drawing and before presenting, so that it is the very
    // picture presentFrame sends out.
    const std::string expected = dm.getScreenText();
    dm.presentFrame();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // A picture may arrive in several reads, so both grids are fed until they match or three
    // seconds pass. The loop itself does not fail on a timeout; the two comparisons after it do.
    while ((raw_grid.toText() != expected || web.grid.toText() != expected) &&
           std::chrono::steady_clock::now() < end) {
      raw_grid.feed(readFor(raw, 10));
      ASSERT_TRUE(web.feed(readFor(browser, 10))) << web.error;
    }
    ASSERT_EQ(raw_grid.toText(), expected) << "raw viewer at step " << step;
    ASSERT_EQ(web.grid.toText(), expected) << "browser at step " << step;
  }
  // rfind with position 0 can match only at the very start, so this asks whether the answer begins
  // with the status line.
  EXPECT_EQ(web.answer.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0U) << web.answer;
  EXPECT_NE(web.answer.find(std::string("Sec-WebSocket-Accept: ") + SAMPLE_ACCEPT + "\r\n"),
            std::string::npos)
      << web.answer;
  // Each of the 30 steps shows a different text and the loop does not move on until the grid
  // matches, so no frame can serve two steps.
  EXPECT_GE(web.frames, 30);
  close(raw);
  close(browser);
}

// One request and what its answer must show: status_line has to be the very beginning of the
// answer, body_part may stand anywhere in it.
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
  // Reading goes on until the server closes or 100 rounds have passed, so `closed` also proves
  // that the server ends the connection by itself after answering.
  const std::string got = answerTo(fd, c.request, &closed);
  EXPECT_TRUE(closed) << "the connection stays open";
  EXPECT_EQ(got.rfind(c.status_line, 0), 0U) << got.substr(0, 200);
  EXPECT_NE(got.find(c.body_part), std::string::npos) << got.substr(0, 400);
  // Whatever it asked, it is no viewer: none is left behind.
  EXPECT_EQ(kxtest::countContaining(messages(), "joined"), 0);
  close(fd);
}

// The wrong keys sit next to the right form. Twenty digits decode to 20 / 4 * 3 = 15 bytes, and 23
// digits with one "=" to 17. In the stray-bits case the last digit is R (010001) where Q (010000)
// would leave the four unused bits zero. The endless header has 9000 bytes and no blank line, so
// it can be refused only for its length.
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
                               "HTTP/1.1 400 Bad Request\r\n", "too long"},
                      // A key is 16 bytes in base64: 22 digits, the last with four zero bits,
                      // and "==".
                      HttpCase{"no_key",
                               "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n",
                               "HTTP/1.1 400 Bad Request\r\n", "no Sec-WebSocket-Key"},
                      HttpCase{"short_key", upgradeRequest("13", "abc"),
                               "HTTP/1.1 400 Bad Request\r\n", "not 16 bytes in base64"},
                      HttpCase{"key_of_15_bytes", upgradeRequest("13", "AAAAAAAAAAAAAAAAAAAA"),
                               "HTTP/1.1 400 Bad Request\r\n", "not 16 bytes in base64"},
                      HttpCase{"key_of_17_bytes", upgradeRequest("13", "AAAAAAAAAAAAAAAAAAAAAAA="),
                               "HTTP/1.1 400 Bad Request\r\n", "not 16 bytes in base64"},
                      HttpCase{"key_without_padding",
                               upgradeRequest("13", "dGhlIHNhbXBsZSBub25jZQ"),
                               "HTTP/1.1 400 Bad Request\r\n", "not 16 bytes in base64"},
                      HttpCase{"key_with_stray_bits",
                               upgradeRequest("13", "dGhlIHNhbXBsZSBub25jZR=="),
                               "HTTP/1.1 400 Bad Request\r\n", "not 16 bytes in base64"},
                      HttpCase{"key_not_base64", upgradeRequest("13", "dGhlIHNhbXBsZSBub25j*Q=="),
                               "HTTP/1.1 400 Bad Request\r\n", "not 16 bytes in base64"}),
    [](const ::testing::TestParamInfo<HttpCase> &param_info) { return param_info.param.name; });

// The same picture is drawn again after each presented frame, so whichever frame the viewer joins
// at, what it gets should equal the text taken at the start.
TEST_F(SpectateWeb, ViewerThatSpeaksFirstButNotHttpGetsTheRawStream) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int fd = kxtest::connectLoopback(port);
  sendAll(fd, "hello\r\n");
  draw(7);
  const std::string expected = dm.getScreenText();
  kxtest::AnsiGrid grid(80, 24);
  for (int i = 0; i < 50 && grid.toText() != expected; i++) {
    dm.presentFrame();
    draw(7);
    grid.feed(readFor(fd, 20));
  }
  EXPECT_EQ(grid.toText(), expected);
  close(fd);
}

// The request lacks the blank line that would end it. Frames must keep being presented while
// waiting, since that is when the server gets to act; the ten seconds are only the limit after
// which the test gives up.
TEST_F(SpectateWeb, RequestThatNeverEndsIsDroppedInTime) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int fd = kxtest::connectLoopback(port);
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

// The inputs reach different padding cases. The 56-byte text and the 60-byte key with its GUID
// have no room for the padding and the length in their last 64-byte block, so a second block is
// needed. A million bytes are exactly 15625 blocks, so the padding takes a block of its own.
TEST(SpectateWebDigest, Sha1AndBase64GiveTheKnownAnswers) {
  const Known cases[] = {
      {"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
      {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "hJg+RBw70m66rkqh+VEp5eVGcPE="},
      {std::string(SAMPLE_KEY) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", SAMPLE_ACCEPT},
      {std::string(1000000, 'a'), "NKqXPNTE2qT2Husr260nMWU0AW8="},
  };
  for (const Known &c : cases) {
    // Cut to 40 characters so that a failure on the million-byte input does not fill the output.
    SCOPED_TRACE(c.input.substr(0, 40));
    EXPECT_EQ(kx::base64(kx::sha1(c.input)), c.sha1_base64);
  }
  // One, two and three input bytes give two, one and no padding characters.
  EXPECT_EQ(kx::base64("f"), "Zg==");
  EXPECT_EQ(kx::base64("fo"), "Zm8=");
  EXPECT_EQ(kx::base64("foo"), "Zm9v");
}

TEST(SpectateWebFrames, LengthsTakeTheirThreeForms) {
  // The sizes stand on both sides of each change of form: 125 and 126, then 65535 and 65536.
  const std::size_t sizes[] = {0, 125, 126, 65535, 65536};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string out;
    kx::appendWebSocketFrame(out, std::string(size, 'x'));
    const std::size_t header = size < 126 ? 2 : size <= 65535 ? 4 : 10;
    ASSERT_EQ(out.size(), header + size);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x82);
    // The expected value has no 0x80 in it, so this also checks that the server's frames are
    // unmasked.
    EXPECT_EQ(static_cast<unsigned char>(out[1]), size < 126 ? size : size <= 65535 ? 126 : 127);
  }
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as WebSocketViewer. Without it a failed comparison would print a Control as raw bytes.
void PrintTo(const WebSocketViewer::Control &control, std::ostream *os) {
  *os << "opcode " << control.opcode << " payload \"" << control.payload << "\"";
}

// Presents frames until the viewer has its handshake answer and a first frame (or 3 s).
void joinAsBrowser(int fd, WebSocketViewer &web, const std::string &request) {
  // Neither a timeout nor a protocol error fails the test here: the function just returns, so
  // callers must check web.frames, with web.error holding the reason if feed refused the bytes.
  sendAll(fd, request);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (web.frames == 0 && std::chrono::steady_clock::now() < end) {
    kx::DisplayManager::getInstance().presentFrame();
    if (!web.feed(readFor(fd, 10))) break;
  }
}

// The handshake's answer: 101 with the accept value, or a refusal with its status line.
struct HandshakeCase {
  // extra_headers goes into upgradeRequest as it is, so a header in it must end with its own
  // "\r\n".
  const char *name;
  std::string extra_headers;
  const char *status_line;
};

class SpectateWebHandshakes : public SpectateWeb,
                              public ::testing::WithParamInterface<HandshakeCase> {};

// The wait ends as soon as the HTTP answer is complete. The result of feed is ignored on purpose:
// whatever follows a refusal's headers is not WebSocket frames, and only web.answer is judged
// here.
void expectHandshake(int port, const HandshakeCase &c) {
  const int fd = kxtest::connectLoopback(port);
  ASSERT_GE(fd, 0);
  WebSocketViewer web(80, 24);
  sendAll(fd, upgradeRequest("13", SAMPLE_KEY, c.extra_headers));
  bool closed = false;
  for (int i = 0; i < 100 && !closed && web.answer.empty(); i++) {
    kx::DisplayManager::getInstance().presentFrame();
    web.feed(readFor(fd, 20, &closed));
  }
  EXPECT_EQ(web.answer.rfind(c.status_line, 0), 0U) << web.answer;
  // A refusal carries no accept value, so it is looked for only where the handshake should
  // succeed.
  if (std::string(c.status_line).find("101") != std::string::npos) {
    EXPECT_NE(web.answer.find(std::string("Sec-WebSocket-Accept: ") + SAMPLE_ACCEPT),
              std::string::npos);
  }
  close(fd);
}

// Watching is public: without spectate_origins a page from anywhere may watch.
TEST_P(SpectateWebHandshakes, AnyOriginWatchesByDefault) {
  // The parameter is const, so a copy is changed. Here each origin must be let in, which is why
  // the cases below leave their status line blank.
  HandshakeCase c = GetParam();
  c.status_line = "HTTP/1.1 101 Switching Protocols\r\n";
  expectHandshake(port, c);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, SpectateWebHandshakes,
    ::testing::Values(HandshakeCase{"none", "", ""},
                      HandshakeCase{"a_site", "Origin: https://example.org\r\n", ""},
                      HandshakeCase{"another_site_with_port",
                                    "Origin: http://evil.example:8080\r\n", ""},
                      HandshakeCase{"opaque", "Origin: null\r\n", ""}),
    [](const ::testing::TestParamInfo<HandshakeCase> &param_info) {
      return param_info.param.name;
    });

// With spectate_origins only pages from the listed hosts (any scheme and port) may open
// the WebSocket; a client without an Origin is no browser and watches as before.
class SpectateWebOrigins : public kxtest::EngineFixture {
 protected:
  // The origins are part of the configuration given at start, so these tests need a fixture of
  // their own. The list is separated by semicolons because commas separate the configuration's
  // entries.
  void SetUp() override {
    port = freePort();
    ASSERT_EQ(startEngine("headless:true,spectate_port:" + std::to_string(port) +
                          ",spectate_origins:example.org;127.0.0.1,"),
              0);
    kx::DisplayManager::getInstance().presentFrame();
  }
  int port = 0;
};

TEST_F(SpectateWebOrigins, OnlyListedHostsPagesWatch) {
  const char *watch = "HTTP/1.1 101 Switching Protocols\r\n";
  const char *refuse = "HTTP/1.1 403 Forbidden\r\n";
  // The host must match as a whole: neither a longer name that begins with a listed one nor a path
  // that contains it will do, while capitals and ports make no difference.
  const HandshakeCase cases[] = {
      {"none", "", watch},
      {"listed", "Origin: https://example.org\r\n", watch},
      {"listed_with_port_in_capitals", "Origin: http://EXAMPLE.org:8080\r\n", watch},
      {"page_of_this_port", "Origin: http://127.0.0.1:9\r\n", watch},
      {"other_site", "Origin: https://evil.example\r\n", refuse},
      {"listed_name_inside_another", "Origin: https://example.org.evil.example\r\n", refuse},
      {"listed_name_as_a_path", "Origin: https://evil.example/example.org\r\n", refuse},
      {"opaque", "Origin: null\r\n", refuse},
  };
  for (const HandshakeCase &c : cases) {
    SCOPED_TRACE(c.name);
    expectHandshake(port, c);
  }
  // One line for each refused case: other_site, listed_name_inside_another, listed_name_as_a_path
  // and opaque.
  EXPECT_EQ(kxtest::countContaining(messages(), "is not allowed."), 4);
}

// The host comes back in lower case, without scheme, port or path. Colons inside an IPv6 address's
// brackets do not start a port, and a bracket that is never closed gives no host.
TEST(SpectateWebOriginHost, HostOfAnOrigin) {
  const struct {
    const char *origin;
    const char *host;
  } cases[] = {{"https://example.org", "example.org"},
               {"http://Example.ORG:8080", "example.org"},
               {"http://[::1]:9000", "[::1]"},
               {"http://[::1", ""},
               {"null", ""},
               {"://x", ""},
               {"file://", ""},
               {"https://a.b/c", "a.b"}};
  for (const auto &c : cases) EXPECT_EQ(kx::originHost(c.origin), c.host) << c.origin;
  EXPECT_TRUE(kx::originAllowed("https://evil.example", {}));
  EXPECT_TRUE(kx::originAllowed("", {"example.org"}));
  EXPECT_FALSE(kx::originAllowed("file://", {"example.org"}));
}

// What a WebSocket client sends after its handshake, and what the server answers: pongs
// for pings, a Close for a Close (then the end of the connection), and a Close with code
// 1002 (1007 for a reason that is not UTF-8) for a frame that breaks the protocol.
struct ClientFramesCase {
  // `answers` is the complete list of control frames the server may send back, in order, and
  // `closes` says whether the server then ends the connection.
  const char *name;
  std::string bytes;
  std::vector<WebSocketViewer::Control> answers;
  bool closes;
};

class SpectateWebClientFrames : public SpectateWeb,
                                public ::testing::WithParamInterface<ClientFramesCase> {};

TEST_P(SpectateWebClientFrames, AreAnsweredAsTheProtocolSays) {
  const ClientFramesCase &c = GetParam();
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  const int fd = kxtest::connectLoopback(port);
  ASSERT_GE(fd, 0);
  WebSocketViewer web(80, 24);
  joinAsBrowser(fd, web, upgradeRequest());
  // Joining stops at the first binary frame, so anything but one means the handshake failed or
  // more came than was expected.
  ASSERT_EQ(web.frames, 1) << web.answer << web.error;
  // Sent a byte at a time: frames may come in pieces of any size.
  for (char byte : c.bytes) sendAll(fd, std::string(1, byte));
  bool closed = false;
  // When the connection is to stay open, at least eleven rounds are run even if the answers are
  // already there. Otherwise a case expecting no answer would pass at once, and an unwanted extra
  // answer would go unnoticed.
  for (int i = 0; i < 60 && !closed; i++) {
    draw(i);
    dm.presentFrame();
    bool now_closed = false;
    // Bytes that come together with the end of the connection are fed before the loop looks at
    // `closed`, so a final Close frame is still recorded.
    ASSERT_TRUE(web.feed(readFor(fd, 10, &now_closed))) << web.error;
    closed = now_closed;
    if (!c.closes && web.controls.size() >= c.answers.size() && i >= 10) break;
  }
  EXPECT_EQ(web.controls, c.answers);
  EXPECT_EQ(closed, c.closes);
  if (!c.closes) {
    // Still watching: the next frames come.
    const int frames = web.frames;
    // Numbers from 100 up were not drawn in the loop above, so each picture is new and gives the
    // server something to send.
    for (int i = 0; i < 50 && web.frames == frames; i++) {
      draw(100 + i);
      dm.presentFrame();
      ASSERT_TRUE(web.feed(readFor(fd, 10))) << web.error;
    }
    EXPECT_GT(web.frames, frames);
  }
  close(fd);
}

using Control = WebSocketViewer::Control;
// The bytes 03 EA. The cases append the reason text the server is expected to give.
const std::string PROTOCOL_ERROR = closeBody(1002);

// First bytes: 0x01 opens a fragmented text message and 0x80 ends it, 0xC1 is text with a reserved
// bit set, and 0x09 a ping without FIN. The two hand-written frames pass their size, 8 and 14,
// because a zero byte would end a plain C string; one writes length 5 in the two-byte form, the
// other sets the top bit of an eight-byte length. A good Close is answered with its code but not
// its reason, so "bye" does not come back.
INSTANTIATE_TEST_SUITE_P(
    Frames, SpectateWebClientFrames,
    ::testing::Values(
        ClientFramesCase{
            "ping", clientFrame(0x89, "are you there"), {{0xA, "are you there"}}, false},
        ClientFramesCase{"empty_ping", clientFrame(0x89, ""), {{0xA, ""}}, false},
        ClientFramesCase{"pong_needs_no_answer", clientFrame(0x8A, "x"), {}, false},
        ClientFramesCase{"text_and_binary_are_read_past",
                         clientFrame(0x81, "hello") + clientFrame(0x82, std::string(300, 'b')) +
                             clientFrame(0x82, std::string(70000, 'c')) + clientFrame(0x89, "p"),
                         {{0xA, "p"}},
                         false},
        ClientFramesCase{
            "ping_inside_a_fragmented_message",
            clientFrame(0x01, "he") + clientFrame(0x89, "q") + clientFrame(0x80, "llo"),
            {{0xA, "q"}},
            false},
        ClientFramesCase{
            "close", clientFrame(0x88, closeBody(1000, "bye")), {{0x8, closeBody(1000)}}, true},
        ClientFramesCase{"close_without_code", clientFrame(0x88, ""), {{0x8, ""}}, true},
        ClientFramesCase{"close_of_an_application",
                         clientFrame(0x88, closeBody(4000)),
                         {{0x8, closeBody(4000)}},
                         true},
        ClientFramesCase{"nothing_after_the_close",
                         clientFrame(0x88, closeBody(1001)) + clientFrame(0x89, "late"),
                         {{0x8, closeBody(1001)}},
                         true},
        ClientFramesCase{"unmasked",
                         clientFrame(0x81, "hi", false),
                         {{0x8, PROTOCOL_ERROR + "an unmasked frame"}},
                         true},
        ClientFramesCase{"unmasked_ping",
                         clientFrame(0x89, "hi", false),
                         {{0x8, PROTOCOL_ERROR + "an unmasked frame"}},
                         true},
        ClientFramesCase{"reserved_bit",
                         clientFrame(0xC1, "hi"),
                         {{0x8, PROTOCOL_ERROR + "a frame with reserved bits set"}},
                         true},
        ClientFramesCase{"unknown_opcode",
                         clientFrame(0x83, ""),
                         {{0x8, PROTOCOL_ERROR + "a frame with an unknown opcode"}},
                         true},
        ClientFramesCase{"fragmented_ping",
                         clientFrame(0x09, "x"),
                         {{0x8, PROTOCOL_ERROR + "a fragmented control frame"}},
                         true},
        ClientFramesCase{"long_ping",
                         clientFrame(0x89, std::string(126, 'x')),
                         {{0x8, PROTOCOL_ERROR + "a control frame longer than 125 bytes"}},
                         true},
        ClientFramesCase{"continuation_without_a_message",
                         clientFrame(0x80, "x"),
                         {{0x8, PROTOCOL_ERROR + "a continuation frame with no message"}},
                         true},
        ClientFramesCase{"message_inside_a_message",
                         clientFrame(0x01, "a") + clientFrame(0x81, "b"),
                         {{0x8, PROTOCOL_ERROR + "a new message inside a fragmented one"}},
                         true},
        ClientFramesCase{"length_not_shortest",
                         std::string("\x81\xFE\x00\x05\x12\x34\x56\x78", 8) + "hello",
                         {{0x8, PROTOCOL_ERROR + "a length not in its shortest form"}},
                         true},
        ClientFramesCase{
            "length_beyond_63_bits",
            std::string("\x82\xFF\x80\x00\x00\x00\x00\x00\x00\x00\x12\x34\x56\x78", 14),
            {{0x8, PROTOCOL_ERROR + "a length beyond 63 bits"}},
            true},
        ClientFramesCase{"close_of_one_byte",
                         clientFrame(0x88, "x"),
                         {{0x8, PROTOCOL_ERROR + "a Close frame of one byte"}},
                         true},
        ClientFramesCase{"close_with_a_reserved_code",
                         clientFrame(0x88, closeBody(1005)),
                         {{0x8, PROTOCOL_ERROR + "a Close frame with a code no endpoint sends"}},
                         true},
        ClientFramesCase{"close_reason_not_utf8",
                         clientFrame(0x88, closeBody(1000, "\xC3")),
                         {{0x8, closeBody(1007) + "a Close reason that is not UTF-8"}},
                         true}),
    [](const ::testing::TestParamInfo<ClientFramesCase> &param_info) {
      return param_info.param.name;
    });

// A client's first frame may come in the same packet as its handshake.
TEST_F(SpectateWeb, PingSentWithTheHandshakeIsAnswered) {
  const int fd = kxtest::connectLoopback(port);
  ASSERT_GE(fd, 0);
  WebSocketViewer web(80, 24);
  // Request and ping leave in one send, so the server may read them together; bytes after the
  // request's blank line must then reach its frame reader and not be thrown away.
  joinAsBrowser(fd, web, upgradeRequest() + clientFrame(0x89, "early"));
  // The pong may have been read while joining, in which case this loop does not run at all.
  for (int i = 0; i < 50 && web.controls.empty(); i++) {
    kx::DisplayManager::getInstance().presentFrame();
    ASSERT_TRUE(web.feed(readFor(fd, 10))) << web.error;
  }
  EXPECT_EQ(web.controls, std::vector<Control>({{0xA, "early"}}));
  close(fd);
}

// A client that closes its side right after its request (`printf 'GET / ...' | nc -N`), or
// right after its Close, still gets its answer before the connection ends.
TEST_F(SpectateWeb, AnswerGoesOutAfterTheClientClosedItsSide) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  {
    SCOPED_TRACE("page");
    const int fd = kxtest::connectLoopback(port);
    ASSERT_GE(fd, 0);
    sendAll(fd, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    // This closes the sending direction only: the server reads an end of stream while the client
    // can still receive, so the server must not take that end as a reason to drop the answer.
    shutdown(fd, SHUT_WR);
    bool closed = false;
    std::string got;
    for (int i = 0; i < 100 && !closed; i++) {
      dm.presentFrame();
      got += readFor(fd, 20, &closed);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(got.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << got.substr(0, 200);
    EXPECT_NE(got.find("kxViewer"), std::string::npos);
    close(fd);
  }
  {
    SCOPED_TRACE("WebSocket Close");
    const int fd = kxtest::connectLoopback(port);
    ASSERT_GE(fd, 0);
    WebSocketViewer web(80, 24);
    joinAsBrowser(fd, web, upgradeRequest());
    // The Close and the end of the client's side follow each other at once, so the server can meet
    // both in the same step and still owes the Close in return.
    sendAll(fd, clientFrame(0x88, closeBody(1000)));
    shutdown(fd, SHUT_WR);
    bool closed = false;
    for (int i = 0; i < 100 && !closed; i++) {
      dm.presentFrame();
      ASSERT_TRUE(web.feed(readFor(fd, 20, &closed))) << web.error;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(web.controls, std::vector<Control>({{0x8, closeBody(1000)}}));
    close(fd);
  }
}

// The reader gives the same events whatever the pieces the bytes come in.
TEST(SpectateWebReader, SameEventsForEveryWayOfCuttingTheBytes) {
  // A pong and a ping stand between or next to the parts of a fragmented text. The 200-byte part
  // needs the longer length form, and 125 bytes is the most a control frame may hold.
  const std::string bytes = clientFrame(0x89, "one") + clientFrame(0x01, "frag") +
                            clientFrame(0x8A, "") + clientFrame(0x80, std::string(200, 'm')) +
                            clientFrame(0x89, std::string(125, 'p')) +
                            clientFrame(0x88, closeBody(1000, "done"));
  const auto events = [&bytes](std::size_t piece) {
    // A fresh reader for each way of cutting, since a reader keeps its place in an unfinished
    // frame from one feed to the next.
    kx::WebSocketReader reader;
    std::vector<kx::WebSocketEvent> got;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      reader.feed(bytes.data() + at, std::min(piece, bytes.size() - at), got);
    std::string summary;
    for (const kx::WebSocketEvent &event : got)
      summary += std::to_string(static_cast<int>(event.kind)) + ":" + std::to_string(event.code) +
                 ":" + event.payload + ";";
    return summary;
  };
  const std::string whole = events(bytes.size());
  // Only the two pings and the Close give events; the text parts and the pong give none. The
  // Close's payload is the two code bytes alone, without "done".
  EXPECT_EQ(whole, "0:0:one;0:0:" + std::string(125, 'p') + ";1:1000:" + closeBody(1000) + ";");
  // The longest header in these bytes is 8 bytes: two, two more for the length and four for the
  // key. The small pieces therefore cut headers as well as payloads.
  for (std::size_t piece = 1; piece < 40; piece++) EXPECT_EQ(events(piece), whole) << piece;
}

// A client socket from another loopback address (127.0.0.2), connected to 127.0.0.1.
int connectFrom(const char *address, int port) {
  // Binding before connecting chooses the source address; the source port stays 0, so the system
  // picks one. The caller must close the returned socket; on failure it is closed here and -1
  // comes back.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, address, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The Host line is not even ended, so a test can either leave the request hanging or complete it
// later by sending "\r\n" and more headers.
const char UNFINISHED[] = "GET / HTTP/1.1\r\nHost: slow";

// One client keeps 16 requests unfinished, drops two of them now and then and opens them
// again; a real viewer from the same address still gets the page every time, and its
// page's WebSocket watches.
TEST_F(SpectateWeb, UnfinishedRequestsLeaveThePageToARealViewer) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  std::vector<int> slow;
  for (int i = 0; i < 16; i++) {
    slow.push_back(kxtest::connectLoopback(port));
    ASSERT_GE(slow.back(), 0);
    sendAll(slow.back(), UNFINISHED);
  }
  // Gives the server a chance to take in all sixteen before the first real viewer arrives.
  dm.presentFrame();
  int pages = 0;
  for (int round = 0; round < 9; round++) {
    for (int k = 0; k < 2; k++) {
      // Each round replaces the next pair: sockets 0 and 1 in round 0, 14 and 15 in round 7, and 0
      // and 1 again in round 8. `fd` is a reference, so the new socket takes the old one's place
      // in the vector and is closed at the end.
      int &fd = slow[static_cast<std::size_t>((2 * round + k) % 16)];
      close(fd);
      fd = kxtest::connectLoopback(port);
      ASSERT_GE(fd, 0);
      sendAll(fd, UNFINISHED);
    }
    const int viewer = kxtest::connectLoopback(port);
    ASSERT_GE(viewer, 0);
    bool closed = false;
    const std::string got = answerTo(viewer, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", &closed);
    if (got.rfind("HTTP/1.1 200 OK\r\n", 0) == 0) pages++;
    close(viewer);
  }
  EXPECT_EQ(pages, 9);
  const int browser = kxtest::connectLoopback(port);
  WebSocketViewer web(80, 24);
  joinAsBrowser(browser, web, upgradeRequest());
  EXPECT_EQ(web.answer.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0U) << web.answer;
  EXPECT_EQ(web.frames, 1);
  // Both log lines are ruled out, so being served must not have come at the cost of some other
  // client being refused.
  EXPECT_EQ(kxtest::countContaining(messages(), "too many viewers"), 0);
  EXPECT_EQ(kxtest::countContaining(messages(), "viewer refused"), 0);
  close(browser);
  for (int fd : slow) close(fd);
}

// The server itself, with two viewers' places and a short time for requests: requests
// that never end take no place, one address holds at most 32 of them, and they end in
// time. Whoever completes a request while the places are full is refused.
class SpectateWebUnfinished : public kxtest::EngineFixture {
 protected:
  // The engine starts without a spectators' port and the server is opened directly, which lets the
  // test set its limits and read its counts.
  void SetUp() override {
    ASSERT_EQ(startEngine("headless:true,"), 0);
    port = freePort();
    std::string error;
    spectators = kx::Spectators::open("127.0.0.1", port, 2, 1 << 20, error);
    ASSERT_TRUE(spectators) << error;
    // The requests must outlive the filling phase, where each of the 40 connections is followed by
    // a sleep of 5 ms, at least 200 ms in all, and still end within the three seconds allowed at
    // the end of the test.
    spectators->setRequestTimeout(400000);
    screen.resize(80, 24);
  }
  void TearDown() override { spectators.reset(); }
  void frames(int count) {
    for (int i = 0; i < count; i++) {
      // The server is given the same blank screen each time; the calls matter because they drive
      // its work. The sleep lets bytes arrive and time pass between steps.
      spectators->frame(screen);
      usleep(5000);
    }
  }
  int port = 0;
  std::unique_ptr<kx::Spectators> spectators;
  kx::Screen screen;
};

TEST_F(SpectateWebUnfinished, HoldNoPlaceAreLimitedPerAddressAndTimeOut) {
  const int cap = kx::Spectators::MAX_UNFINISHED_PER_ADDRESS;
  std::vector<int> slow;
  // Eight more than one address may hold. A frame after each connection makes the server deal with
  // them one by one, in order.
  for (int i = 0; i < cap + 8; i++) {
    slow.push_back(connectFrom("127.0.0.2", port));
    ASSERT_GE(slow.back(), 0);
    sendAll(slow.back(), UNFINISHED);
    frames(1);
  }
  int open_now = 0;
  for (int fd : slow) {
    bool closed = false;
    // The data read is of no interest; the call is made to learn whether the server has closed
    // this socket.
    readFor(fd, 5, &closed);
    if (!closed) open_now++;
  }
  EXPECT_EQ(open_now, cap);
  // Unfinished requests count as connections but not as viewers, which is what keeps the two
  // places free.
  EXPECT_EQ(spectators->connectionCount(), cap);
  EXPECT_EQ(spectators->viewerCount(), 0);
  // A request begun while there are places ...
  const int late = kxtest::connectLoopback(port);
  sendAll(late, UNFINISHED);
  frames(2);
  // ... another address fills both places, and a third viewer is told there is none ...
  std::vector<int> watching;
  for (int i = 0; i < 3; i++) {
    watching.push_back(kxtest::connectLoopback(port));
    sendAll(watching.back(), "hello\r\n");  // not HTTP: a raw viewer at once
    frames(2);
  }
  EXPECT_EQ(spectators->viewerCount(), 2);
  bool closed = false;
  std::string refusal;
  for (int i = 0; i < 20 && !closed; i++) {
    frames(1);
    refusal += readFor(watching[2], 10, &closed);
  }
  EXPECT_TRUE(closed);
  // The third client did not speak HTTP, so its refusal is a plain line of text; the HTTP client
  // below gets a status line.
  EXPECT_NE(refusal.find("Kestrix: too many viewers, try again later."), std::string::npos);
  // ... and the request completed now, a WebSocket, is refused with 503.
  sendAll(late, "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                    std::string(SAMPLE_KEY) + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
  std::string answer;
  closed = false;
  for (int i = 0; i < 40 && !closed; i++) {
    frames(1);
    answer += readFor(late, 10, &closed);
  }
  // Places are counted when a request is completed, not when it begins: this one started while
  // both were free and is refused all the same.
  EXPECT_EQ(answer.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0U) << answer;
  EXPECT_NE(answer.find("too many viewers"), std::string::npos) << answer;
  // The unfinished requests end in their time; the viewers stay.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int ended = 0;
  // Remembers which sockets have ended, so that each is counted once and not read again.
  std::vector<bool> gone(slow.size(), false);
  while (ended < open_now && std::chrono::steady_clock::now() < end) {
    frames(1);
    for (std::size_t i = 0; i < slow.size(); i++) {
      if (gone[i]) continue;
      bool now_closed = false;
      readFor(slow[i], 1, &now_closed);
      if (now_closed) {
        gone[i] = true;
        ended++;
      }
    }
  }
  // What remains is the two raw viewers. The refused third viewer, the late request and the
  // timed-out ones must all have left the count.
  EXPECT_EQ(spectators->connectionCount(), 2);
  EXPECT_EQ(spectators->viewerCount(), 2);
  // The eight connections over the limit and the late request do not appear under this message:
  // the former were turned away earlier and the latter was completed.
  EXPECT_EQ(kxtest::countContaining(messages(), "dropped: no complete request"), cap);
  for (int fd : slow) close(fd);
  for (int fd : watching) close(fd);
  close(late);
}

}  // namespace
