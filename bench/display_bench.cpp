// Frame cost of the display: a full 80 x 24 screen of characters drawn through
// DisplayManager::drawCharacter and presented (every cell changing each frame, or the
// same screen again), an empty frame, and Skyraid's title and play screens; beside them
// a plain SFML loop drawing the same cells with the same rectangle-and-text calls into
// the same window. Each reports wall time per frame and, as the counter cpu_ms, the CPU
// time per frame of the whole process (every thread: the software renderer draws on
// threads of its own).
// Run under X (xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/display_bench).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <cstdio>
#include <locale>
#include <map>
#include <string>

#include "Screens.h"
#include "backends/window/RenderWindowAccess.h"
#include "backends/window/WindowBackend.h"
#include "core/Config.h"
#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "game.h"
#include "graphics/DisplayManager.h"
#include "input/InputManager.h"
#include "world/WorldManager.h"

namespace {

const int COLUMNS = 80;
const int ROWS = 24;

// The character and colour of a cell in frame `frame`: with `changing`, every cell
// differs from the frame before. The same picture in both loops.
char cellChar(int x, int y, int frame) {
  return static_cast<char>('!' + (x * 7 + y * 13 + frame) % 94);
}
kx::Color cellColor(int x, int y, int frame) {
  return static_cast<kx::Color>(1 + (x + y + frame) % 7);
}

// CPU time of the whole process so far, all threads, in milliseconds.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Runs `frame` once per iteration and reports the process's CPU per frame.
template <typename Frame>
void measure(benchmark::State &state, Frame frame) {
  const double cpu_start = processCpuMs();
  int n = 0;
  for (auto _ : state) frame(n++);
  state.counters["cpu_ms"] = benchmark::Counter((processCpuMs() - cpu_start) / (n > 0 ? n : 1));
}

void engineScreen(benchmark::State &state, bool changing) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  measure(state, [&](int n) {
    const int frame = changing ? n : 0;
    for (int y = 0; y < ROWS; y++)
      for (int x = 0; x < COLUMNS; x++)
        dm.drawCharacter(kx::Vector(static_cast<float>(x), static_cast<float>(y)),
                         cellChar(x, y, frame), cellColor(x, y, frame));
    dm.presentFrame();
  });
}
void engineFullChanging(benchmark::State &state) {
  engineScreen(state, true);
}
void engineFullUnchanged(benchmark::State &state) {
  engineScreen(state, false);
}

void engineEmpty(benchmark::State &state) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  measure(state, [&](int) { dm.presentFrame(); });
}

void sendKey(kx::Keyboard::Key key, kx::KeyboardAction action) {
  kx::EventKeyboard event;
  event.setKey(key);
  event.setKeyboardAction(action);
  kx::InputManager::getInstance().onEvent(&event);
}

bool titleShown() {
  const kx::ObjectList all = kx::WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); ++i)
    if (all[i]->getType() == "GameStart") return all[i]->isActive();
  return false;
}

// One frame of the game as its loop runs it, without the input and the sleep.
void gameFrame(int n) {
  const kx::EventStep step(n);
  kx::GameManager::getInstance().onEvent(&step);
  kx::DisplayManager::getInstance().presentFrame();
  kx::WorldManager::getInstance().update();
  kx::WorldManager::getInstance().draw();
}

// The title screen as the game first shows it.
void gameTitle(benchmark::State &state) {
  if (!titleShown()) {
    state.SkipWithError("the title screen is not showing");
    return;
  }
  measure(state, gameFrame);
}

// A game in play, the hero holding right and firing now and then; a new game starts
// whenever one ends.
void gamePlay(benchmark::State &state) {
  measure(state, [](int n) {
    if (titleShown()) sendKey(kx::Keyboard::P, kx::KEY_PRESSED);
    sendKey(kx::Keyboard::D, kx::KEY_HELD);
    if (n % 30 == 0) sendKey(kx::Keyboard::SPACE, kx::KEY_PRESSED);
    gameFrame(n);
  });
}

void plainSfmlScreen(benchmark::State &state, bool changing) {
  kx::RenderWindow &window = *kx::renderWindow();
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
  auto draw_frame = [&](int n) {
    const int frame = changing ? n : 0;
    for (int y = 0; y < ROWS; y++)
      for (int x = 0; x < COLUMNS; x++) {
        const float px = static_cast<float>(x) * cell_width,
                    py = static_cast<float>(y) * cell_height;
        rectangle.setPosition(px - cell_width / 10, py + cell_height / 5);
        rectangle.setRotation(0);
        window.draw(rectangle);
        const sf::Color color = kx::colorToSFML(cellColor(x, y, frame));
        text.setString(sf::String(cellChar(x, y, frame), std::locale()));
        text.setPosition(px, py);
        text.setFillColor(color);
        text.setRotation(0);
        window.draw(text);
      }
    window.display();
    window.clear(sf::Color::Black);
  };
  // Frames first, outside the measure: the new font renders its glyphs on first use and
  // the software renderer compiles code for the new drawing states (about 300 ms in
  // all, which would dominate a short run).
  for (int i = 0; i < 10; i++) draw_frame(i);
  measure(state, draw_frame);
}
void plainSfmlFullChanging(benchmark::State &state) {
  plainSfmlScreen(state, true);
}
void plainSfmlFullUnchanged(benchmark::State &state) {
  plainSfmlScreen(state, false);
}

// Prints the usual table and then one line per frame kind: wall and CPU per frame of
// the engine beside the plain loop.
class FrameReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    // The median of the repetitions, or the single run.
    for (const Run &run : runs) {
      const std::string name = run.run_name.function_name;
      if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") ||
          (run.run_type == Run::RT_Iteration && runs.size() == 1)) {
        const auto cpu = run.counters.find("cpu_ms");
        times[name] = {run.GetAdjustedRealTime(),
                       cpu == run.counters.end() ? 0 : cpu->second.value};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("%-16s %22s %22s\n", "frame (ms)", "engine cpu / wall", "plain SFML cpu / wall");
    for (const char *kind : {"full_changing", "full_unchanged", "empty", "title", "play"}) {
      const auto engine = times.find(std::string("engine_") + kind);
      const auto plain = times.find(std::string("plain_sfml_") + kind);
      if (engine == times.end()) continue;
      std::printf("%-16s %10.2f / %9.2f", kind, engine->second.cpu, engine->second.real);
      if (plain != times.end())
        std::printf(" %10.2f / %9.2f", plain->second.cpu, plain->second.real);
      std::printf("\n");
    }
  }

 private:
  struct Times {
    double real = 0, cpu = 0;
  };
  std::map<std::string, Times> times;
};

}  // namespace

int main(int argc, char **argv) {
  // The engine runs in the game's directory with the default settings, font and sprites.
  if (chdir(KX_GAME_DIR) != 0) {
    std::fprintf(stderr, "display_bench: cannot enter %s\n", KX_GAME_DIR);
    return 1;
  }
  setenv("KESTRIX_LOG", "display_bench.log", 1);
  setenv("ALSOFT_DRIVERS", "null", 0);

  kx::GameManager &game_manager = kx::GameManager::getInstance();
  if (game_manager.startUp() != 0 ||
      !kx::peekWindowOf(kx::DisplayManager::getInstance().getBackend())) {
    std::fprintf(stderr,
                 "display_bench: the engine did not start with a window (see "
                 "%s/display_bench.log)\n",
                 KX_GAME_DIR);
    game_manager.shutDown();
    return 1;
  }
  loadResources();
  populateWorld();

  auto add = [](const char *name, void (*bench)(benchmark::State &)) {
    benchmark::RegisterBenchmark(name, bench)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  // The plain loops come last: they take the window from the display, which from then
  // on paints every frame whole, as it must for a game that draws into the window itself.
  add("engine_full_changing", engineFullChanging);
  add("engine_full_unchanged", engineFullUnchanged);
  add("engine_empty", engineEmpty);
  add("engine_title", gameTitle);
  add("engine_play", gamePlay);
  add("plain_sfml_full_changing", plainSfmlFullChanging);
  add("plain_sfml_full_unchanged", plainSfmlFullUnchanged);
  benchmark::Initialize(&argc, argv);
  FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  game_manager.shutDown();
  return 0;
}
