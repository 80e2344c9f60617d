// The duel example played by two real processes over 127.0.0.1: player 1 listens, player
// 2 connects, each follows its own script, and both must end in the same final state.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_fixture.h"

namespace {

// What both players must agree on at the end. Today: the "duel final:" lines each prints;
// the one place to switch to the text of the final screen once the display can give it.
std::vector<std::string> finalState(const std::string &output) {
  const std::string prefix = "duel final: ";
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

// The last frame a player printed, in the screen's text form; empty when there is none.
std::string finalScreen(const std::string &output) {
  const std::string marker = "duel screen:\n";
  const std::size_t at = output.find(marker);
  return at == std::string::npos ? std::string() : output.substr(at + marker.size());
}

// A duel process started in its own directory, its output going to out.txt there.
struct Player {
  std::string dir;
  pid_t pid = -1;
  int status = -1;

  void start(const std::vector<std::string> &args) {
    mkdir(dir.c_str(), 0700);
    FILE *config = std::fopen((dir + "/kx-config.txt").c_str(), "w");
    ASSERT_NE(config, nullptr);
    std::fputs("headless:true,networking:true,frame_time:10,\n", config);
    std::fclose(config);
    pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      unsetenv("KESTRIX_CONFIG");
      unsetenv("KESTRIX_LOG");
      std::vector<char *> argv;
      std::string program = KX_DUEL;
      argv.push_back(&program[0]);
      std::vector<std::string> copy = args;
      for (std::string &a : copy) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  // Waits at most the given time; kills the process when it has not ended by then.
  bool wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  std::string output() const { return kxtest::readFile(dir + "/out.txt"); }
};

struct Game {
  const char *name;
  const char *script1;  // player 1, who listens
  const char *script2;  // player 2, who connects
  const char *result;
};

class DuelTest : public ::testing::TestWithParam<Game> {};

TEST_P(DuelTest, BothPlayersEndInTheSameState) {
  const Game &g = GetParam();
  kxtest::TempDirectory temp;
  Player one{temp.path() + "/one"};
  Player two{temp.path() + "/two"};
  const std::string port_file = temp.path() + "/port";
  one.start(
      {"--listen", "0", "--port-file", port_file, "--script", g.script1, "--turn-frames", "1"});
  std::string port;
  for (int i = 0; i < 500 && port.empty(); i++) {
    port = kxtest::readFile(port_file);
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(port.empty()) << one.output();
  if (!port.empty() && port.back() == '\n') port.pop_back();
  two.start({"--connect", "127.0.0.1", port, "--script", g.script2, "--turn-frames", "1"});

  ASSERT_TRUE(two.wait(std::chrono::seconds(60))) << two.output();
  ASSERT_TRUE(one.wait(std::chrono::seconds(60))) << one.output();
  EXPECT_TRUE(WIFEXITED(one.status) && WEXITSTATUS(one.status) == 0) << one.output();
  EXPECT_TRUE(WIFEXITED(two.status) && WEXITSTATUS(two.status) == 0) << two.output();

  const std::vector<std::string> state1 = finalState(one.output());
  const std::vector<std::string> state2 = finalState(two.output());
  ASSERT_FALSE(state1.empty()) << one.output();
  EXPECT_EQ(state1, state2);
  EXPECT_EQ(state1.back(), g.result);
  // Both screens show the same last frame, the result among it.
  const std::string screen1 = finalScreen(one.output());
  ASSERT_FALSE(screen1.empty()) << one.output();
  EXPECT_EQ(screen1, finalScreen(two.output()));
  EXPECT_NE(screen1.find(g.result), std::string::npos) << screen1;
}

// Player 2 dodges player 1's shot and hits back three times; player 1 hits a standing
// target; nobody fires until the turns run out.
INSTANTIATE_TEST_SUITE_P(
    Games, DuelTest,
    ::testing::Values(Game{"player2_dodges_and_wins", "fu", "u.f.f.f", "Player 2 wins"},
                      Game{"player1_hits_a_standing_ship", "f.f.f", "", "Player 1 wins"},
                      Game{"both_move_and_miss_then_draw", "uuuudddd", "dddduuuu", "Draw"}),
    [](const ::testing::TestParamInfo<Game> &game) { return std::string(game.param.name); });

// Reads exactly n bytes within the time limit; false when the peer closed or time ran out.
bool readExactly(int fd, char *buffer, std::size_t n, int limit_ms) {
  std::size_t got = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (got < n && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t r = recv(fd, buffer + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return got == n;
}

// A peer that sends well-formed turns as fast as it can, over real TCP on 127.0.0.1: the
// duel holds at most a few turns of it, then drops it with a line in its log and ends.
TEST(DuelFlood, APeerRunningAheadIsDroppedNotQueued) {
  kxtest::TempDirectory temp;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
  Player duel{temp.path() + "/duel"};
  duel.start({"--connect", "127.0.0.1", std::to_string(ntohs(address.sin_port)), "--script", ".",
              "--turn-frames", "1"});
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1) << duel.output();
  const int peer = accept(listener, nullptr, nullptr);
  close(listener);
  ASSERT_GE(peer, 0);

  // The duel's own first turn shows a well-formed turn: its frame, then turn 0.
  unsigned char header[4];
  ASSERT_TRUE(readExactly(peer, reinterpret_cast<char *>(header), 4, 20000));
  const std::size_t size = (std::size_t{header[0]} << 24) | (std::size_t{header[1]} << 16) |
                           (std::size_t{header[2]} << 8) | header[3];
  ASSERT_GE(size, 12u);
  ASSERT_LE(size, 4096u);
  std::vector<char> message(4 + size);
  std::memcpy(message.data(), header, 4);
  ASSERT_TRUE(readExactly(peer, message.data() + 4, size, 5000));

  // Turn after turn, numbered in order, for at most ten seconds or until refused.
  int sent = 0;
  bool refused = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!refused && std::chrono::steady_clock::now() < end && sent < 1000000) {
    const std::int32_t turn = sent;
    std::memcpy(message.data() + 4, &turn, sizeof turn);
    std::size_t off = 0;
    while (off < message.size()) {
      pollfd w{peer, POLLOUT, 0};
      if (poll(&w, 1, 100) <= 0) {
        if (std::chrono::steady_clock::now() >= end) break;
        continue;
      }
      const ssize_t n = send(peer, message.data() + off, message.size() - off, MSG_NOSIGNAL);
      if (n <= 0) {
        refused = true;
        break;
      }
      off += static_cast<std::size_t>(n);
    }
    sent++;
  }
  // Whatever the kernel still buffered, the duel has closed its end by now.
  char drain[4096];
  bool closed = refused;
  for (int i = 0; i < 200 && !closed; i++) {
    pollfd r{peer, POLLIN, 0};
    if (poll(&r, 1, 50) > 0) closed = recv(peer, drain, sizeof drain, 0) <= 0;
  }
  close(peer);
  EXPECT_TRUE(closed) << "the duel kept the flooding peer after " << sent << " turns";
  ASSERT_TRUE(duel.wait(std::chrono::seconds(30))) << duel.output();
  EXPECT_TRUE(WIFEXITED(duel.status) && WEXITSTATUS(duel.status) == 1) << duel.output();
  const std::string log = kxtest::readFile(duel.dir + "/kestrix.log");
  EXPECT_EQ(kxtest::countMessages(
                kxtest::logMessages(log),
                "Duel: Error! The other player is more than 8 turns ahead; dropping them."),
            1)
      << log;
  EXPECT_NE(duel.output().find("duel final: The other player left"), std::string::npos)
      << duel.output();
}

}  // namespace
