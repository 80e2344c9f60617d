// Frame cost of the display: a full 80 x 24 screen of characters drawn through
// DisplayManager::drawCharacter and presented, beside a plain SFML loop drawing the
// same cells with the same rectangle-and-text calls into the same window.
// Run under X (xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/display_bench).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <string>

#include "core/Config.h"
#include "core/GameManager.h"
#include "graphics/DisplayManager.h"
#include "graphics/internal/RenderWindowAccess.h"

namespace {

const int COLUMNS = 80;
const int ROWS = 24;

// The character and colour of a cell: the same picture in both loops.
char cellChar(int x, int y) {
  return static_cast<char>('!' + (x * 7 + y * 13) % 94);
}
kx::Color cellColor(int x, int y) {
  return static_cast<kx::Color>(1 + (x + y) % 7);
}

void engineFrame(benchmark::State &state) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  for (auto _ : state) {
    for (int y = 0; y < ROWS; y++)
      for (int x = 0; x < COLUMNS; x++)
        dm.drawCharacter(kx::Vector(static_cast<float>(x), static_cast<float>(y)), cellChar(x, y),
                         cellColor(x, y));
    dm.presentFrame();
  }
}

void plainSfmlFrame(benchmark::State &state) {
  kx::RenderWindow &window = *kx::DisplayManager::getInstance().getRenderWindow();
  const float cell_width = static_cast<float>(window.getSize().x) / COLUMNS;
  const float cell_height = static_cast<float>(window.getSize().y) / ROWS;
  sf::Font font;
  if (!font.loadFromFile(kx::Config::getInstance().getFontFile())) {
    state.SkipWithError("cannot open the font");
    return;
  }
  sf::RectangleShape rectangle(sf::Vector2f(cell_width, cell_height));
  rectangle.setFillColor(sf::Color::Black);
  sf::Text text("", font, 30);
  text.setStyle(sf::Text::Bold);
  text.setCharacterSize(static_cast<unsigned>(2.0f * std::min(cell_width, cell_height)));
  for (auto _ : state) {
    for (int y = 0; y < ROWS; y++)
      for (int x = 0; x < COLUMNS; x++) {
        const float px = static_cast<float>(x) * cell_width,
                    py = static_cast<float>(y) * cell_height;
        rectangle.setPosition(px - cell_width / 10, py + cell_height / 5);
        rectangle.setRotation(0);
        window.draw(rectangle);
        const sf::Color color = kx::colorToSFML(cellColor(x, y));
        text.setString(sf::String(cellChar(x, y), std::locale()));
        text.setPosition(px, py);
        text.setFillColor(color);
        text.setRotation(0);
        window.draw(text);
      }
    window.display();
    window.clear(sf::Color::Black);
  }
}

// Prints the usual table and then the engine's overhead over the plain loop.
class OverheadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    // The median of the repetitions, or the single run.
    for (const Run &run : runs) {
      const std::string name = run.run_name.function_name;
      if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") ||
          (run.run_type == Run::RT_Iteration && runs.size() == 1))
        times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto engine = times.find("engine_frame");
    const auto plain = times.find("plain_sfml_frame");
    if (engine == times.end() || plain == times.end()) return;
    const Times &e = engine->second, &p = plain->second;
    if (p.real <= 0 || p.cpu <= 0) return;
    // Wall time includes the X server's share of the work; processor time is this
    // program's own, where the engine's overhead lies.
    std::printf("80x24 frame, wall: engine %.3f ms, plain SFML %.3f ms, engine overhead %+.1f %%\n",
                e.real, p.real, (e.real / p.real - 1.0) * 100.0);
    std::printf("80x24 frame, cpu:  engine %.3f ms, plain SFML %.3f ms, engine overhead %+.1f %%\n",
                e.cpu, p.cpu, (e.cpu / p.cpu - 1.0) * 100.0);
  }

 private:
  struct Times {
    double real = 0, cpu = 0;
  };
  std::map<std::string, Times> times;
};

}  // namespace

int main(int argc, char **argv) {
  // The engine runs in a directory of its own with the default settings and font.
  char dir[] = "/tmp/kestrix-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  std::error_code ignored;
  std::filesystem::copy_file(std::string(KX_GAME_DIR) + "/kx-font.ttf",
                             std::string(dir) + "/kx-font.ttf", ignored);
  std::ofstream(std::string(dir) + "/kx-config.txt") << "headless:false,\n";

  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0 || !kx::DisplayManager::getInstance().getRenderWindow()) {
    std::fprintf(stderr,
                 "display_bench: the engine did not start with a window (see %s/kestrix.log)\n",
                 dir);
    game_manager.shutDown();
    return 1;
  }

  benchmark::RegisterBenchmark("engine_frame", engineFrame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_sfml_frame", plainSfmlFrame)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  OverheadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  game_manager.shutDown();
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
