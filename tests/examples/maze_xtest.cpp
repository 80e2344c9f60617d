// The maze example in a real window under the X display: its walls are drawn as lines.
// Where the maze's top wall runs straight, its blue ink is one horizontal line across the
// cells; down its left side, one vertical line. Characters of another kind (a '#', the
// replacement glyph of a character the display could not show) would spread their ink
// over the cell. The screenshot is kept as build/artifacts/maze-window.png.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/shell.h"

namespace {

const std::string ARTIFACTS = std::string(KX_BINARY_DIR) + "/artifacts";

// The blue pixels of a binary PPM (what `convert ... ppm:-` writes).
struct BlueInk {
  int width = 0, height = 0;
  std::vector<bool> blue;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           blue[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
};

BlueInk readBlue(const std::string &data) {
  BlueInk ink;
  int maxval = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &ink.width, &ink.height, &maxval, &used) != 3)
    return ink;
  const std::size_t start = static_cast<std::size_t>(used) + 1;
  const std::size_t count =
      static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height);
  if (maxval != 255 || data.size() < start + count * 3) return ink;
  ink.blue.resize(count);
  for (std::size_t i = 0; i < count; i++) {
    const auto r = static_cast<unsigned char>(data[start + i * 3]);
    const auto g = static_cast<unsigned char>(data[start + i * 3 + 1]);
    const auto b = static_cast<unsigned char>(data[start + i * 3 + 2]);
    ink.blue[i] = b > 120 && r < 90 && g < 90;
  }
  return ink;
}

// Within the rectangle, the line (a row when `across`, else a column) holding the most
// blue pixels: its position, how many it holds, and how many blue pixels lie farther
// than `slack` pixels from it.
struct Line {
  int at = -1, count = 0, astray = 0;
};

Line strongestLine(const BlueInk &ink, int x0, int y0, int x1, int y1, bool across, int slack) {
  Line best;
  const int from = across ? y0 : x0, to = across ? y1 : x1;
  for (int line = from; line < to; line++) {
    int count = 0;
    for (int i = across ? x0 : y0; i < (across ? x1 : y1); i++)
      count += across ? ink.at(i, line) : ink.at(line, i);
    if (count > best.count) best = {line, count, 0};
  }
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      if (ink.at(x, y) && std::abs((across ? y : x) - best.at) > slack) best.astray++;
  return best;
}

TEST(MazeWindow, WallsAreDrawnAsLines) {
  mkdir(ARTIFACTS.c_str(), 0755);
  kxtest::TempDirectory temp;
  const std::string config = temp.write("kx-config.txt", "random_seed:7,\n");
  const std::string log = temp.path() + "/maze.log";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(KX_MAZE_DIR) != 0) _exit(126);
    setenv("KESTRIX_CONFIG", config.c_str(), 1);
    setenv("KESTRIX_LOG", log.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    execl("./maze", "maze", static_cast<char *>(nullptr));
    _exit(127);
  }
  const std::string window = kxtest::findWindow("Kestrix");
  BlueInk ink;
  const std::string file = ARTIFACTS + "/maze-window.png";
  // Cells are 12.8 x 32 pixels; the maze's top-left cell is column 2, row 3.
  const double cw = 12.8, ch = 32;
  Line top, left;
  for (int attempt = 0; attempt < 20 && !window.empty(); attempt++) {
    kxtest::pause(250);
    kxtest::run("import -window " + window + " " + file);
    ink = readBlue(kxtest::run("convert " + file + " ppm:-"));
    // The top wall's cells at columns 3 to 7 are all ─; its band is row 3 and a little more.
    top = strongestLine(ink, static_cast<int>(3 * cw) + 2, static_cast<int>(3 * ch),
                        static_cast<int>(8 * cw) - 2, static_cast<int>(4 * ch) + 8, true, 3);
    // The left wall's cells at rows 4 to 10 are all │.
    left = strongestLine(ink, static_cast<int>(2 * cw) - 4, static_cast<int>(4 * ch),
                         static_cast<int>(3 * cw) + 4, static_cast<int>(11 * ch), false, 3);
    if (top.count > 0 && left.count > 0) break;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  ASSERT_FALSE(window.empty()) << "no maze window";

  const int top_span = static_cast<int>(8 * cw) - 2 - (static_cast<int>(3 * cw) + 2);
  EXPECT_GE(top.count, top_span * 95 / 100) << "the top wall is one unbroken line";
  EXPECT_EQ(top.astray, 0) << "and nothing else";
  const int left_span = static_cast<int>(11 * ch) - static_cast<int>(4 * ch);
  EXPECT_GE(left.count, left_span * 75 / 100) << "the left wall is a line down its cells";
  EXPECT_EQ(left.astray, 0) << "and nothing else";
}

}  // namespace
