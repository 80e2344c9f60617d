// Frame cost of the display: a full screen of characters (80 x 24 by default) drawn
// through DisplayManager::drawCharacter and presented (every cell changing each frame, or
// the same screen again, or changing with a small figure on top, which takes the frame
// through the GL renderer), an empty frame, and Skyraid's title and play screens; the same
// with every character drawn as a glyph quad of its own (engine_quads_*, the display's
// reference drawing); beside them a plain SFML loop drawing the same cells with the same
// rectangle-and-text calls into the same window, and libtcod's OpenGL 2 renderer printing
// every cell of a console of the same size into a window of the same size (in a child
// process of its own, skipped when libtcod is not there). Each reports wall time per frame
// and, as the counter cpu_ms, the CPU time per frame of the whole process (every thread:
// the software renderer draws on threads of its own).
//
// Run under X with a Release build:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/display_bench
// --kx_cells=160x50 and --kx_window=1920x1080 change the screen's cells and the window's
// pixels.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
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

#if KX_HAVE_LIBTCOD
#include <libtcod.h>
#endif

namespace {

// The screen's cells, as the display started.
int COLUMNS = 80;
int ROWS = 24;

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

// With `figure`, a small figure is drawn over the characters: the frame then goes through
// the GL renderer, not put into the window as a composed picture.
void engineScreen(benchmark::State &state, bool changing, bool figure = false) {
  kx::DisplayManager &dm = kx::DisplayManager::getInstance();
  measure(state, [&](int n) {
    const int frame = changing ? n : 0;
    for (int y = 0; y < ROWS; y++)
      for (int x = 0; x < COLUMNS; x++)
        dm.drawCharacter(kx::Vector(static_cast<float>(x), static_cast<float>(y)),
                         cellChar(x, y, frame), cellColor(x, y, frame));
    if (figure) {
      kx::FigureDraw dot;
      dot.points = 6, dot.radius = 3, dot.x = 10, dot.y = 10, dot.red = 255, dot.alpha = 255;
      dm.getBackend()->drawFigure(dot);
    }
    dm.presentFrame();
  });
}
void engineFullChanging(benchmark::State &state) {
  engineScreen(state, true);
}
void engineFullUnchanged(benchmark::State &state) {
  engineScreen(state, false);
}
void engineFigure(benchmark::State &state) {
  engineScreen(state, true, true);
}
// The same drawing with every character a glyph quad of its own.
template <void (*Bench)(benchmark::State &)>
void asQuads(benchmark::State &state) {
  kx::composeFrames(false);
  Bench(state);
  kx::composeFrames(true);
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
  const float cell_width = static_cast<float>(window.getSize().x) / static_cast<float>(COLUMNS);
  const float cell_height = static_cast<float>(window.getSize().y) / static_cast<float>(ROWS);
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

// libtcod's OpenGL 2 renderer, in a process of its own (two window libraries and their
// GL contexts would fight over one thread): this program run again with
// --kx_libtcod_child, which prints its CPU and wall milliseconds per frame.
#if KX_HAVE_LIBTCOD
// A tileset of the cells' size with the engine's font's glyphs at the display's size.
TCOD_Tileset *fontTileset(int tile_width, int tile_height, unsigned size) {
  sf::Font font;
  if (!font.loadFromFile(kx::Config::getInstance().getFontFile())) return nullptr;
  for (int c = '!'; c <= '~'; c++) (void)font.getGlyph(static_cast<sf::Uint32>(c), size, true);
  const sf::Image atlas = font.getTexture(size).copyToImage();
  TCOD_Tileset *tileset = TCOD_tileset_new(tile_width, tile_height);
  std::vector<TCOD_ColorRGBA> tile(static_cast<std::size_t>(tile_width * tile_height));
  for (int c = ' '; c <= '~'; c++) {
    std::fill(tile.begin(), tile.end(), TCOD_ColorRGBA{255, 255, 255, 0});
    const sf::Glyph &glyph = font.getGlyph(static_cast<sf::Uint32>(c), size, true);
    const sf::IntRect &rect = glyph.textureRect;
    const int left = static_cast<int>(glyph.bounds.left);
    const int top = static_cast<int>(size) + static_cast<int>(glyph.bounds.top) - tile_height / 5;
    for (int y = 0; y < rect.height; y++)
      for (int x = 0; x < rect.width; x++)
        if (left + x >= 0 && left + x < tile_width && top + y >= 0 && top + y < tile_height)
          tile[static_cast<std::size_t>((top + y) * tile_width + left + x)].a =
              atlas
                  .getPixel(static_cast<unsigned>(rect.left + x),
                            static_cast<unsigned>(rect.top + y))
                  .a;
    (void)TCOD_tileset_set_tile_(tileset, c, tile.data());
  }
  return tileset;
}

int libtcodChild(int width, int height) {
  const int tile_width = (width + COLUMNS - 1) / COLUMNS, tile_height = (height + ROWS - 1) / ROWS;
  const unsigned size =
      static_cast<unsigned>(2.0f * std::min(static_cast<float>(width) / static_cast<float>(COLUMNS),
                                            static_cast<float>(height) / static_cast<float>(ROWS)));
  TCOD_Tileset *tileset = fontTileset(tile_width, tile_height, size);
  if (!tileset) return 2;
  TCOD_ContextParams params{};
  params.tcod_version = TCOD_COMPILEDVERSION;
  params.columns = COLUMNS;
  params.rows = ROWS;
  params.pixel_width = width;
  params.pixel_height = height;
  params.renderer_type = TCOD_RENDERER_OPENGL2;
  params.tileset = tileset;
  params.vsync = 1;
  params.window_title = "libtcod";
  TCOD_Context *context = nullptr;
  if (TCOD_context_new(&params, &context) != TCOD_E_OK) return 3;
  if (TCOD_context_get_renderer_type(context) != TCOD_RENDERER_OPENGL2) return 4;
  TCOD_Console *console = TCOD_console_new(COLUMNS, ROWS);
  auto frame = [&](int n) {
    for (int y = 0; y < ROWS; y++)
      for (int x = 0; x < COLUMNS; x++) {
        unsigned char r = 0, g = 0, b = 0;
        kx::colorToRGB(cellColor(x, y, n), r, g, b);
        TCOD_console_put_char_ex(console, x, y, cellChar(x, y, n), TCOD_color_t{r, g, b},
                                 TCOD_color_t{0, 0, 0});
      }
    (void)TCOD_context_present(context, console, nullptr);
  };
  for (int n = 0; n < 10; n++) frame(n);  // as the plain loop: first frames unmeasured
  const double cpu_start = processCpuMs();
  const auto wall_start = std::chrono::steady_clock::now();
  int frames = 0;
  while (frames < 100 || std::chrono::steady_clock::now() - wall_start < std::chrono::seconds(2))
    frame(frames++);
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start)
          .count();
  std::printf("%f %f\n", (processCpuMs() - cpu_start) / frames, wall / frames);
  TCOD_console_delete(console);
  TCOD_context_delete(context);
  TCOD_tileset_delete(tileset);
  return 0;
}
#endif

std::string self_path;

// Every cell changing each frame, printed by libtcod in a child process.
void libtcodFullChanging(benchmark::State &state) {
#if KX_HAVE_LIBTCOD
  const sf::Vector2u size =
      kx::peekWindowOf(kx::DisplayManager::getInstance().getBackend())->getSize();
  const std::string command = "'" + self_path + "' --kx_libtcod_child=" + std::to_string(size.x) +
                              "x" + std::to_string(size.y) +
                              " --kx_cells=" + std::to_string(COLUMNS) + "x" + std::to_string(ROWS);
  double cpu = 0, wall = 0;
  FILE *child = popen(command.c_str(), "r");
  const bool read = child && std::fscanf(child, "%lf %lf", &cpu, &wall) == 2;
  const int status = child ? pclose(child) : -1;
  if (!read || status != 0) {
    state.SkipWithError("libtcod's OpenGL 2 renderer did not run");
    return;
  }
  for (auto _ : state) state.SetIterationTime(wall / 1000);
  state.counters["cpu_ms"] = benchmark::Counter(cpu);
#else
  state.SkipWithError("built without libtcod");
#endif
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
    std::printf(
        "\n%d x %d cells; CPU ms per frame of every thread (wall ms), and the engine's\n"
        "CPU as a share of each other's\n",
        COLUMNS, ROWS);
    std::printf("%-15s %16s %16s %16s %16s %8s %8s %8s\n", "frame", "engine", "glyph quads",
                "plain SFML", "libtcod GL2", "/quads", "/SFML", "/libtcod");
    const Times *libtcod = find("libtcod_full_changing");
    for (const char *kind :
         {"full_changing", "figure", "full_unchanged", "empty", "title", "play"}) {
      const Times *engine = find(std::string("engine_") + kind);
      if (!engine) continue;
      const Times *quads = find(std::string("engine_quads_") + kind);
      const Times *plain = find(std::string("plain_sfml_") + kind);
      const Times *peer = std::string(kind) == "full_changing" ? libtcod : nullptr;
      std::printf("%-15s", kind);
      for (const Times *t : {engine, quads, plain, peer})
        if (t)
          std::printf(" %7.2f (%6.2f)", t->cpu, t->real);
        else
          std::printf(" %16s", "-");
      for (const Times *t : {quads, plain, peer})
        if (t && t->cpu > 0)
          std::printf(" %8.2f", engine->cpu / t->cpu);
        else
          std::printf(" %8s", "-");
      std::printf("\n");
    }
  }

 private:
  struct Times {
    double real = 0, cpu = 0;
  };
  const Times *find(const std::string &name) const {
    const auto found = times.find(name);
    return found == times.end() ? nullptr : &found->second;
  }
  std::map<std::string, Times> times;
};

// Takes --kx_cells=CxR and --kx_window=WxH out of the arguments into a configuration
// file for the engine, and --kx_libtcod_child=WxH into `child_window`.
bool readOwnArguments(int &argc, char **argv, int &child_width, int &child_height) {
  std::string config;
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    int a = 0, b = 0;
    if (std::sscanf(argv[i], "--kx_cells=%dx%d", &a, &b) == 2) {
      COLUMNS = a;
      ROWS = b;
      config += "window_horizontal_chars:" + std::to_string(a) +
                ",window_vertical_chars:" + std::to_string(b) + ",";
    } else if (std::sscanf(argv[i], "--kx_window=%dx%d", &a, &b) == 2) {
      config += "window_horizontal_pixels:" + std::to_string(a) +
                ",window_vertical_pixels:" + std::to_string(b) + ",";
    } else if (std::sscanf(argv[i], "--kx_libtcod_child=%dx%d", &a, &b) == 2) {
      child_width = a;
      child_height = b;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (config.empty()) return true;
  char path[] = "/tmp/display_bench_config_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written =
      write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
  close(fd);
  setenv("KESTRIX_CONFIG", path, 1);
  return written;
}

}  // namespace

int main(int argc, char **argv) {
  // The engine runs in the game's directory with the default settings, font and sprites.
  if (chdir(KX_GAME_DIR) != 0) {
    std::fprintf(stderr, "display_bench: cannot enter %s\n", KX_GAME_DIR);
    return 1;
  }
  setenv("KESTRIX_LOG", "display_bench.log", 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) self_path = self;
  int child_width = 0, child_height = 0;
  if (!readOwnArguments(argc, argv, child_width, child_height)) {
    std::fprintf(stderr, "display_bench: cannot write the configuration file\n");
    return 1;
  }
#if KX_HAVE_LIBTCOD
  if (child_width > 0) return libtcodChild(child_width, child_height);
#endif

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
  COLUMNS = kx::DisplayManager::getInstance().getCharColumns();
  ROWS = kx::DisplayManager::getInstance().getCharRows();
  loadResources();
  populateWorld();

  auto add = [](const char *name, void (*bench)(benchmark::State &)) {
    benchmark::RegisterBenchmark(name, bench)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  // The plain loops come last: they take the window from the display, which from then
  // on paints every frame whole, as it must for a game that draws into the window itself.
  add("engine_full_changing", engineFullChanging);
  add("engine_quads_full_changing", asQuads<engineFullChanging>);
  add("engine_figure", engineFigure);
  add("engine_quads_figure", asQuads<engineFigure>);
  add("engine_full_unchanged", engineFullUnchanged);
  add("engine_empty", engineEmpty);
  add("engine_title", gameTitle);
  add("engine_quads_title", asQuads<gameTitle>);
  add("engine_play", gamePlay);
  add("engine_quads_play", asQuads<gamePlay>);
  add("plain_sfml_full_changing", plainSfmlFullChanging);
  add("plain_sfml_full_unchanged", plainSfmlFullUnchanged);
  benchmark::RegisterBenchmark("libtcod_full_changing", libtcodFullChanging)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  game_manager.shutDown();
  return 0;
}
