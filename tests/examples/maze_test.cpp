// The maze example, headless, through its --snapshot option: its first screen is the
// stored one (walls drawn as box-drawing lines, in UTF-8), and while the ghost searches
// its way to the hero every wall keeps its line and the ghost keeps to the corridors,
// until it catches the hero and the game ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Utf8.h"
#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

const std::string SNAPSHOT = std::string(KX_TEST_DATA_DIR) + "/snapshots/maze.txt";

// The character rows of a snapshot, in code points.
std::vector<std::u32string> characterRows(const std::string &text) {
  std::vector<std::u32string> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos || end == at) break;  // the empty line ends them
    rows.push_back(kx::decodeUtf8(text.substr(at, end - at)));
    at = end + 1;
  }
  return rows;
}

bool isBoxDrawing(char32_t ch) {
  return ch >= 0x2500 && ch <= 0x257F;
}

// Runs the maze headless in its directory with snapshots at the steps given; returns its
// exit status, and its log in `log`.
int runMaze(const kxtest::TempDirectory &temp, const std::vector<int> &steps, std::string *log) {
  std::string snapshots;
  for (int step : steps)
    snapshots += " --snapshot " + std::to_string(step) + ":" + temp.path() + "/step" +
                 std::to_string(step) + ".txt";
  int status = -1;
  const std::string out = kxtest::run(
      std::string("cd ") + KX_MAZE_DIR + " && env ALSOFT_DRIVERS=null KESTRIX_CONFIG=" +
          temp.write("kx-config.txt", "random_seed:7,\n") + " KESTRIX_LOG=" + temp.path() +
          "/maze.log ./maze --headless --fast" + snapshots + " 2>&1",
      &status);
  *log = kxtest::readFile(temp.path() + "/maze.log");
  EXPECT_EQ(out, "");
  return status;
}

TEST(Maze, FirstScreenIsTheStoredSnapshot) {
  kxtest::TempDirectory temp;
  std::string log;
  ASSERT_EQ(runMaze(temp, {2}, &log), 0) << log;
  EXPECT_EQ(kxtest::readFile(temp.path() + "/step2.txt"), kxtest::readFile(SNAPSHOT));
}

TEST(Maze, GhostKeepsToTheCorridorsAndCatchesTheHero) {
  const std::vector<std::u32string> first = characterRows(kxtest::readFile(SNAPSHOT));
  ASSERT_EQ(first.size(), 24u);
  kxtest::TempDirectory temp;
  const std::vector<int> steps = {30, 60, 90, 120, 150};
  std::string log;
  ASSERT_EQ(runMaze(temp, steps, &log), 0) << log;
  EXPECT_EQ(kxtest::countMessages(kxtest::logMessages(log), "Maze: GAME OVER"), 1) << log;

  int ghost_moved = 0;
  for (int step : steps) {
    SCOPED_TRACE(step);
    const std::string text =
        kxtest::readFile(temp.path() + "/step" + std::to_string(step) + ".txt");
    const std::vector<std::u32string> rows = characterRows(text);
    ASSERT_EQ(rows.size(), 24u) << text;
    int ghosts = 0;
    bool ghost_at_start = false;
    for (std::size_t r = 0; r < rows.size(); r++) {
      ASSERT_EQ(rows[r].size(), 80u) << text;
      for (std::size_t c = 0; c < 80; c++) {
        if (isBoxDrawing(first[r][c])) {
          EXPECT_EQ(rows[r][c], first[r][c]) << "row " << r << ", column " << c << "\n" << text;
        }
        if (rows[r][c] != U'G' && rows[r][c] != U'g') continue;
        ghosts++;  // a ghost over a gem may be hidden by it
        ghost_at_start = first[r][c] == U'G';
      }
    }
    EXPECT_LE(ghosts, 1) << text;
    if (ghosts == 1 && !ghost_at_start) ghost_moved++;
  }
  EXPECT_GT(ghost_moved, 0) << "the ghost left its corner";
}

}  // namespace
