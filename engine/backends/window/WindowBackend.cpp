// Contents
//   [SECTION] Window system checks (X reachable, window sizes)
//   [SECTION] WindowBackend: the window, the font and the batch of characters
//   [SECTION] Opening the window
//   [SECTION] Drawing: cells, glyph and rectangle quads, painting the batch, figures
//             (upright characters on a window of background only: FrameComposer.cpp)
//   [SECTION] Presenting: repeated frames skipped, exposures, composed pictures put into
//             the window directly (WindowPicture.cpp)
//   [SECTION] Input: window events, the pointer, held keys and buttons
//   [SECTION] Pictures and the window for tests

#include "backends/window/WindowBackend.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/Window/Context.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <string>
#include <unordered_set>
#include <vector>

#include "audio/internal/AudioDevice.h"
#include "backends/window/FontCoverage.h"
#include "backends/window/FrameComposer.h"
#include "backends/window/InputTranslation.h"
#include "backends/window/RenderWindowAccess.h"
#include "backends/window/WindowPicture.h"
#include "backends/window/WindowSystemErrors.h"
#include "core/CellArt.h"
#include "core/Config.h"
#include "core/LogManager.h"
#include "core/Utf8.h"
#include "core/internal/CellRule.h"
#include "core/internal/DataPath.h"
#include "core/internal/FileCheck.h"
#include "core/internal/KeyTable.h"

#if defined(__linux__)
#include <chrono>
#include <thread>

// Last: Xlib's macros (None, Status, Bool, ...) must not reach the headers above.
#include <X11/Xlib.h>
#endif

namespace kx {

namespace {

#if defined(__linux__)
// SFML ends the process when it cannot reach the X server, so the display checks first
// and fails cleanly instead. The connection is kept until the window is made: an X
// server that loses its last client resets and refuses connections for a moment, so
// it is retried briefly and held while SFML opens its own.
class WindowSystem {
 public:
  WindowSystem() {
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    for (int attempt = 0; attempt < 40 && !connection; attempt++) {
      connection = XOpenDisplay(nullptr);
      if (!connection) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~WindowSystem() {
    if (connection) XCloseDisplay(connection);
  }
  WindowSystem(const WindowSystem &) = delete;
  void operator=(const WindowSystem &) = delete;
  bool reachable() const { return connection != nullptr; }

 private:
  Display *connection = nullptr;
};
#else
struct WindowSystem {
  bool reachable() const { return true; }
};
#endif

// The largest window side the display asks for, in pixels: what graphics drivers
// commonly render to (X itself stops at 32767).
const int MAX_WINDOW_PIXELS = 8192;

// A window the window system cannot make (a side below 0 or too large; 0 is the
// desktop's size) ends the display's start-up with a message, before any window call.
bool windowSizeIsPossible(int horizontal, int vertical) {
  if (horizontal >= 0 && vertical >= 0 && horizontal <= MAX_WINDOW_PIXELS &&
      vertical <= MAX_WINDOW_PIXELS)
    return true;
  LogManager::getInstance().writeLog(
      "DisplayManager::startUp(): Error! Cannot make a window of %d x %d pixels (each side 0 for "
      "the desktop's, or 1 to %d).",
      horizontal, vertical, MAX_WINDOW_PIXELS);
  return false;
}

const sf::Mouse::Button BUTTONS[] = {sf::Mouse::Left, sf::Mouse::Right, sf::Mouse::Middle};

/// False while the characters go to the window as the glyph batch alone.
bool frames_composed = true;
/// True while the composer draws its tiles whatever they cost.
bool frames_always_composed = false;

/// True when the window's GL context draws on the CPU (Mesa's llvmpipe, softpipe or
/// swrast): presenting a frame then puts a picture of the window into it anyway.
bool softwareRenderer(sf::Window &window) {
  if (!window.setActive(true)) return false;
  using GetString = const GLubyte *(*)(GLenum);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a GL entry point by name
  const auto get_string = reinterpret_cast<GetString>(sf::Context::getFunction("glGetString"));
  const GLubyte *name = get_string ? get_string(GL_RENDERER) : nullptr;
  if (!name) return false;
  std::string renderer(reinterpret_cast<const char *>(name));
  for (char &c : renderer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char *software : {"llvmpipe", "softpipe", "software rasterizer"})
    if (renderer.find(software) != std::string::npos) return true;
  return false;
}

/// The window, the font and everything the display draws with.
///
/// Characters are not drawn one SFML call at a time: the characters of a frame are kept
/// until something else needs the window (a figure, the window handed out, the present)
/// and then go to it in a single batch of textured triangles on the font's texture
/// (rectangles use the texture's reserved white square), with the geometry of the reused
/// rectangle and text (same glyph quads).
///
/// On a window that holds nothing but the background colour, the batch's upright
/// characters up to its first rotated one are not drawn as quads of their own: a
/// FrameComposer keeps them composed in a picture of the window, with the same pixels,
/// and draws the picture's tiles that hold characters. The rest of the batch follows as
/// quads. When the renderer draws on the CPU and the frame is nothing but upright
/// characters on the background, the picture is kept in memory shared with the X server
/// (a WindowPicture) and put into the window as it is: no GL drawing and no buffer swap.
/// A picture is put only once the renderer's last picture is in, and waited for, so the
/// two kinds of frame never land out of order.
///
/// Within a batch every cell's background rectangle is painted before any glyph, so a
/// glyph wider than its cell (most are, at the default size) keeps the ink that reaches
/// into its neighbour; a later character in the same cell (the nearest cell of its
/// position) hides the earlier one by leaving the earlier glyph out. Rectangles paint the
/// background colour, so they are left out while the window holds nothing but that colour
/// this frame.
///
/// A frame of characters only that repeats exactly the picture the window shows is not
/// drawn or presented at all: the window keeps showing it (unless the window was ever
/// handed out to the game, which may present pictures of its own). The display's own connection
/// listens for the window's exposures, so a window uncovered or mapped again is painted
/// in the next frame.
class WindowBackend : public DisplayBackend {
 public:
  WindowBackend() = default;
  WindowBackend(const WindowBackend &) = delete;
  void operator=(const WindowBackend &) = delete;
  ~WindowBackend() override {
    noteWindowOpen(false);
    // After the window system is lost, closing the window or freeing the font's textures
    // would call it again: what talks to it is left to the end of the process.
    if (windowSystemLost()) {
      (void)window.release();  // NOLINT(bugprone-unused-return-value)
      (void)text.release();    // NOLINT(bugprone-unused-return-value)
      (void)font.release();    // NOLINT(bugprone-unused-return-value)
      return;
    }
    if (window) window->close();
    x_picture.reset();
#if defined(__linux__)
    if (x_display) XCloseDisplay(x_display);
#endif
  }

  /// Opens everything; false after the display's failure message.
  bool open(int &width, int &height);
  /// Opens the display's own connection: held keys, the pointer, exposures, the size.
  void listenToWindowSystem();
  /// Keeps the window's picture in memory shared with the X server when that is exact.
  void openPicture();

  bool showsFrames() const override {
    return true;
  }
  void drawGlyph(const GlyphDraw &glyph) override;
  void drawFigure(const FigureDraw &figure) override;
  void present(const Screen &screen) override;
  int savePicture(const std::string &path) override;
  bool pollEvent(InputEvent &event) override;
  bool readHeld(HeldInput &held) override;
  /// Keeps the pointer's place and buttons up to date with a window event.
  void notePointer(const sf::Event &window_event);
  void setKeyRepeat(bool on) override {
    window->setKeyRepeatEnabled(on);
  }

  RenderWindow &flushed() {
    flush();
    touched = true;  // whoever asked may draw anything into it
    return *window;
  }
  const RenderWindow &peek() const {
    return *window;
  }
  /// The window for a game: it may draw into it and present it at any time from now on,
  /// so every frame paints its rectangles and what the window shows is never taken as
  /// known again.
  RenderWindow &handedOut() {
    handed_out = true;
    return flushed();
  }

 private:
  /// The window's next event, taken while looking for a press's character, and whether
  /// one is held back.
  sf::Event held_back{};
  bool has_held_back = false;
  /// The next window event: the one held back first.
  bool nextEvent(sf::Event &window_event) {
    if (!has_held_back) return window->pollEvent(window_event);
    window_event = held_back;
    has_held_back = false;
    return true;
  }

  /// A character of the batch; `hidden` once a later one lands in its cell.
  struct Pending {
    GlyphDraw draw;
    bool hidden;
  };

  /// Appends the quad (a, b, c, d clockwise from the top left) as two triangles.
  void addQuad(sf::VertexArray &to, const sf::Vector2f (&corner)[4], const sf::Vector2f (&tex)[4],
               sf::Color color) {
    static const int order[6] = {0, 1, 3, 3, 1, 2};
    for (int i : order) to.append(sf::Vertex(corner[i], color, tex[i]));
  }
  /// How a character is drawn: the font's glyph of `code`, or (`art`) rectangles in its
  /// cell: box drawing and blocks, or the box for a code point the font lacks.
  struct GlyphLook {
    char32_t code;
    bool art;
  };
  GlyphLook lookOf(char32_t ch);
  /// The pixels of the cell a character drawn as rectangles fills: those its background
  /// rectangle covers, moved with the shake.
  void artBox(const GlyphDraw &g, int &x, int &y, int &w, int &h) const;
  void addRectangle(sf::VertexArray &to, const GlyphDraw &g);
  void addGlyph(sf::VertexArray &to, const GlyphDraw &g);
  void addArt(sf::VertexArray &to, const GlyphDraw &g, char32_t ch);
  /// The index of the cell nearest the character's position; -1 outside the grid.
  int cellIndex(const GlyphDraw &g) const;
  /// Paints the batch into `target` (rectangles only when `rectangles`) and empties it.
  void paint(sf::RenderTarget &target, bool rectangles);
  /// Lists the batch's characters for the composer up to the first one it cannot draw
  /// exactly (rotated); returns how many of the batch they stand for.
  std::size_t collectComposed();
  /// Paints the batch's characters up to the first one the composer cannot draw exactly
  /// (rotated) through the composer; returns how many of the batch were taken (none when
  /// the composer finds them cheaper as quads).
  std::size_t paintComposed(sf::RenderTarget &target);
  /// Composes the batch and puts the picture into the window directly, when the frame is
  /// nothing but upright characters on the background; false, with nothing done, else.
  bool putComposed();
  /// Paints the batch into the window, rectangles only over what the window holds.
  void flush() {
    if (renderer_unsure) {
      // The renderer's buffer was made new or left alone since it was last cleared.
      window->clear(background);
      renderer_unsure = false;
    }
    if (pending.empty()) return;
    paint(*window, touched);
    touched = true;
  }
  /// Empties the batch without drawing it.
  void discard();
  /// True when the batch, the frame's only drawing, is what the window shows already.
  bool alreadyShown();
  /// True when the window was exposed (uncovered, mapped) since the last call.
  bool takeExposures();

  std::unique_ptr<RenderWindow> window;
  std::unique_ptr<sf::Font> font = std::make_unique<sf::Font>();
  std::unique_ptr<sf::RectangleShape> rectangle;
  std::unique_ptr<sf::Text> text;
  /// The one figure every shape draws with, reconfigured for each draw.
  sf::CircleShape figure{0, 30};
  sf::Color background = sf::Color::Black;
  std::vector<Pending> pending;
  /// For each cell, the index in `pending` of the last character drawn there, or -1.
  std::vector<int> cell_last;
  sf::VertexArray batch{sf::Triangles};
  std::unique_ptr<WindowPicture> x_picture;
  /// True when the window last showed a picture of the renderer's (not `x_picture`).
  bool renderer_shown_last = true;
  /// True when the renderer's buffer may hold anything: the window is new, or frames were
  /// put as pictures since it was last cleared (the window may have changed size since).
  bool renderer_unsure = true;
  std::unique_ptr<FrameComposer> composer;
  std::vector<ComposedGlyph> composed;
  /// Which code points the font has glyphs for.
  FontCoverage coverage;
  ArtShapes art;
  /// The thickness of the lines of box drawing, the same in every cell.
  int art_line = 1;
  /// Where each run of the batch starts, and whether its texture is filtered.
  struct Run {
    std::size_t first;
    bool filtered;
  };
  std::vector<Run> runs;
  /// True once anything but the background colour may be in the window this frame.
  bool touched = false;
  /// The characters the window shows, when `shown_known` (characters only, no figure,
  /// nothing drawn by others).
  std::vector<GlyphDraw> shown;
  bool shown_known = false;
  bool handed_out = false;
  float window_width = 0;
  float window_height = 0;
  /// The window's size as the X server last said, -1 before it says.
  int server_width = -1;
  int server_height = -1;
  float cell_width = 0;
  float cell_height = 0;
  int columns = 0;
  int rows = 0;
  /// Held-key reading: a connection of our own, and the key code of each polled key.
#if defined(__linux__)
  Display *x_display = nullptr;
#endif
  struct HeldCode {
    Keyboard::Key key;
    int code;
  };
  std::vector<HeldCode> key_codes;
  /// The pointer and its buttons as the window's events left them (read once at the
  /// start): the window receives every motion and button event while a button is held.
  float pointer_x = 0;
  float pointer_y = 0;
  bool buttons_down[3] = {};
};

bool sameDraw(const GlyphDraw &a, const GlyphDraw &b) {
  return a.x == b.x && a.y == b.y && a.shake_x == b.shake_x && a.shake_y == b.shake_y &&
         a.ch == b.ch && a.red == b.red && a.green == b.green && a.blue == b.blue &&
         a.angle == b.angle;
}

bool WindowBackend::open(int &width, int &height) {
  // SFML's messages (such as a window system without vertical sync) go to the log, also
  // for a program that opens the display without the game manager.
  quietAudioLibraries();
  const LogManager &log_manager = LogManager::getInstance();
  const Config &config = Config::getInstance();
  const WindowSystem window_system;
  if (!window_system.reachable()) {
    log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
    return false;
  }
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
  log_manager.writeLog(5, "DisplayManager::startUp(): window resolution (%d, %d) pixels.",
                       static_cast<int>(desktop.width), static_cast<int>(desktop.height));
  if (width == 0) width = static_cast<int>(desktop.width);
  if (height == 0) height = static_cast<int>(desktop.height);
  catchWindowSystemErrors();
  clearWindowSystemErrors();

  sf::Uint32 style = static_cast<sf::Uint32>(config.getWindowStyle());
  if (config.getWindowState() == 1) style |= sf::Style::Fullscreen;
  const sf::VideoMode mode(static_cast<unsigned>(width), static_cast<unsigned>(height), 32);
  // The title is UTF-8; broken bytes show as U+FFFD.
  const std::u32string title = decodeUtf8(config.getWindowTitle());
  window = std::make_unique<RenderWindow>(mode, sf::String::fromUtf32(title.begin(), title.end()),
                                          style);
  if (!window->isOpen() || windowSystemError()) {
    log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
    return false;
  }
  window->setMouseCursorVisible(config.getShowMouse());
  window->setVerticalSyncEnabled(true);

  // Only a regular file is opened: a FIFO would block, a device would never end.
  const std::string font_file = fontPath(config.getFontFile());  // else beside the game
  // A font found nowhere is replaced by the system's: say which, once.
  if (font_file != dataPath(config.getFontFile()))
    log_manager.writeLog(
        "DisplayManager::startUp(): Warning! Font file '%s' not found; using '%s' instead.",
        config.getFontFile().c_str(), font_file.c_str());
  if (!isRegularFile(font_file) || !font->loadFromFile(font_file)) {
    log_manager.writeLog("DisplayManager::startUp(): Error! Unable to open font from file '%s'.",
                         config.getFontFile().c_str());
    return false;
  }
  (void)coverage.open(font_file);  // unread, every glyph counts as there
  window_width = static_cast<float>(width);
  window_height = static_cast<float>(height);
  columns = config.getWindowHorizontalChars();
  rows = config.getWindowVerticalChars();
  cell_width = columns > 0 ? static_cast<float>(width) / static_cast<float>(columns) : 0;
  cell_height = rows > 0 ? static_cast<float>(height) / static_cast<float>(rows) : 0;
  art_line = lightLine(static_cast<int>(std::lround(cell_width)));
  if (columns > 0 && rows > 0 && columns <= 4096 && rows <= 4096)
    cell_last.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
  rectangle = std::make_unique<sf::RectangleShape>(sf::Vector2f(cell_width, cell_height));
  text = std::make_unique<sf::Text>("", *font, 30);
  const float smaller = cell_width < cell_height ? cell_width : cell_height;
  text->setFont(*font);
  text->setStyle(sf::Text::Bold);
  text->setCharacterSize(static_cast<unsigned>(config.getFontScale() * smaller));
  background = colorToSFML(config.getWindowBackgroundColor());
  rectangle->setFillColor(background);

  listenToWindowSystem();
  openPicture();
  composer = std::make_unique<FrameComposer>(
      *font, text->getCharacterSize(), true, background, static_cast<unsigned>(width),
      static_cast<unsigned>(height), x_picture ? x_picture->pixels() : nullptr);
  noteWindowOpen(true);  // from here on, an error on the window makes the game quit
  return true;
}

// The held keys are read in one request of the whole keyboard; each polled key's code is
// looked up once, from the key symbol the window library itself uses for it. The same
// connection hears the window's exposures.
void WindowBackend::listenToWindowSystem() {
#if defined(__linux__)
  x_display = XOpenDisplay(nullptr);
  if (x_display) {
    XSelectInput(x_display, static_cast<::Window>(window->getSystemHandle()),
                 ExposureMask | StructureNotifyMask);
    for (int code = 0; code < sf::Keyboard::KeyCount; code++) {
      const Keyboard::Key key = translateKey(code);
      if (!isPolledKey(key)) continue;
      const int key_code = XKeysymToKeycode(x_display, static_cast<KeySym>(keySymbol(code)));
      if (key_code != 0) key_codes.push_back({key, key_code});
    }
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (XQueryPointer(x_display, static_cast<::Window>(window->getSystemHandle()), &root, &child,
                      &root_x, &root_y, &x, &y, &mask)) {
      pointer_x = static_cast<float>(x);
      pointer_y = static_cast<float>(y);
      buttons_down[0] = (mask & Button1Mask) != 0;  // LEFT
      buttons_down[1] = (mask & Button3Mask) != 0;  // RIGHT
      buttons_down[2] = (mask & Button2Mask) != 0;  // MIDDLE
    }
  }
#endif
}

void WindowBackend::openPicture() {
#if defined(__linux__)
  if (x_display && softwareRenderer(*window))
    x_picture =
        WindowPicture::open(x_display, window->getSystemHandle(), static_cast<int>(window_width),
                            static_cast<int>(window_height));
#endif
}

int WindowBackend::cellIndex(const GlyphDraw &g) const {
  if (cell_last.empty()) return -1;
  const int column = cellOfPixel(g.x, cell_width, columns);
  const int row = cellOfPixel(g.y, cell_height, rows);
  if (column < 0 || row < 0) return -1;
  return row * columns + column;
}

void WindowBackend::drawGlyph(const GlyphDraw &g) {
  const float px = g.x, py = g.y;
  // A character wholly outside the window cannot show (a rotated cell reaches less than
  // three cell widths or two cell heights from its corner): it is left out of the batch.
  if (px < -3 * cell_width || px > window_width + 3 * cell_width || py < -2 * cell_height ||
      py > window_height + 2 * cell_height)
    return;
  const int cell = cellIndex(g);
  if (cell >= 0) {
    int &last = cell_last[static_cast<size_t>(cell)];
    if (last >= 0) pending[static_cast<size_t>(last)].hidden = true;
    last = static_cast<int>(pending.size());
  }
  pending.push_back({g, false});
}

void WindowBackend::addRectangle(sf::VertexArray &to, const GlyphDraw &g) {
  // The rectangle paints the cell behind the glyph, a fifth of a cell down and a tenth
  // to the left, where SFML puts the glyph; the shake leaves it in place.
  const sf::Vector2f white(1, 1);  // inside the font texture's reserved white square
  const sf::Vector2f plain[4] = {white, white, white, white};
  sf::Transform cell;
  cell.translate(g.x - cell_width / 10, g.y + cell_height / 5).rotate(g.angle);
  const sf::Vector2f box[4] = {cell.transformPoint(0, 0), cell.transformPoint(cell_width, 0),
                               cell.transformPoint(cell_width, cell_height),
                               cell.transformPoint(0, cell_height)};
  addQuad(to, box, plain, background);
}

WindowBackend::GlyphLook WindowBackend::lookOf(char32_t ch) {
  if (isCellArt(ch)) return {ch, true};
  sf::Uint32 code = 0;
  if (!inkedCode(ch, code) || coverage.has(ch)) return {ch, false};
  // Once per code point (up to a bound) for the whole run, however often it is drawn.
  static std::unordered_set<char32_t> reported;
  if (reported.size() < 4096 && reported.insert(ch).second)
    LogManager::getInstance().writeLog(
        "DisplayManager: the font has no glyph for U+%04X; drawing a box.",
        static_cast<unsigned>(ch));
  return {ch, true};
}

void WindowBackend::artBox(const GlyphDraw &g, int &x, int &y, int &w, int &h) const {
  // The background rectangle's corners as it is placed, and the pixels whose centres it
  // covers; the shake moves the box by whole pixels.
  const float left = g.x - cell_width / 10, top = g.y + cell_height / 5;
  auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5F)); };
  const int shake_x = static_cast<int>(std::lround(g.shake_x));
  const int shake_y = static_cast<int>(std::lround(g.shake_y));
  x = first(left) + shake_x, y = first(top) + shake_y;
  w = first(left + cell_width) + shake_x - x, h = first(top + cell_height) + shake_y - y;
}

void WindowBackend::addArt(sf::VertexArray &to, const GlyphDraw &g, char32_t ch) {
  // Solid rectangles through the font texture's white square, each at its coverage;
  // upright on whole pixels, rotated about the glyph's corner as its glyph would be.
  int x = 0, y = 0, w = 0, h = 0;
  artBox(g, x, y, w, h);
  if (w <= 0 || h <= 0) return;
  const sf::Vector2f white(1, 1);
  const sf::Vector2f plain[4] = {white, white, white, white};
  sf::Transform at;
  if (g.angle == 0) {
    at.translate(static_cast<float>(x), static_cast<float>(y));
  } else {
    at.translate(g.x + g.shake_x, g.y + g.shake_y).rotate(g.angle);
    at.translate(static_cast<float>(x) - std::round(g.x + g.shake_x),
                 static_cast<float>(y) - std::round(g.y + g.shake_y));
  }
  for (const CellRect &r : art.of(ch, w, h, art_line)) {
    const auto left = static_cast<float>(r.x), top = static_cast<float>(r.y);
    const auto right = static_cast<float>(r.x + r.w), bottom = static_cast<float>(r.y + r.h);
    const sf::Vector2f box[4] = {at.transformPoint(left, top), at.transformPoint(right, top),
                                 at.transformPoint(right, bottom), at.transformPoint(left, bottom)};
    addQuad(to, box, plain, sf::Color(g.red, g.green, g.blue, r.coverage));
  }
}

void WindowBackend::addGlyph(sf::VertexArray &to, const GlyphDraw &g) {
  // The glyph, placed as a one-character text at the (shaken) cell corner: its quad
  // stands on the baseline, one character size down. An upright glyph goes to the
  // nearest whole pixel, its texels exactly on pixels: crisp, the same in every cell,
  // and no larger than its ink. A rotated one is filtered, so its quad is padded by a
  // pixel all round for the filter's reach. Blanks have no ink and no quad.
  //
  // A bold glyph's texture rectangle is a pixel larger than its bounds, so a pixel centre
  // can fall exactly on a texel edge, where the renderer's rounding would pick either
  // texel depending on the glyph's place in the window. The texture coordinates of an
  // upright glyph are moved by a small fraction of a texel so that the texel right of
  // and below the edge is always taken: every cell shows the same pixels.
  const GlyphLook look = lookOf(g.ch);
  if (look.art) {
    addArt(to, g, look.code);
    return;
  }
  sf::Uint32 code = 0;
  if (!inkedCode(look.code, code)) return;
  const unsigned size = text->getCharacterSize();
  const bool bold = (text->getStyle() & sf::Text::Bold) != 0;
  const sf::Glyph &glyph = font->getGlyph(code, size, bold);
  if (glyph.textureRect.width <= 0 || glyph.textureRect.height <= 0) return;
  const bool upright = g.angle == 0;
  const float pad = upright ? 0.0F : 1.0F;
  const float baseline = static_cast<float>(size);
  const float left = glyph.bounds.left - pad, top = baseline + glyph.bounds.top - pad;
  const float right = glyph.bounds.left + glyph.bounds.width + pad;
  const float bottom = baseline + glyph.bounds.top + glyph.bounds.height + pad;
  const float bias = upright ? 1.0F / 1024 : 0.0F;
  const float u1 = static_cast<float>(glyph.textureRect.left) - pad + bias;
  const float v1 = static_cast<float>(glyph.textureRect.top) - pad + bias;
  const float u2 =
      static_cast<float>(glyph.textureRect.left + glyph.textureRect.width) + pad + bias;
  const float v2 =
      static_cast<float>(glyph.textureRect.top + glyph.textureRect.height) + pad + bias;
  sf::Transform at;
  if (upright)
    at.translate(std::round(g.x + g.shake_x), std::round(g.y + g.shake_y));
  else
    at.translate(g.x + g.shake_x, g.y + g.shake_y).rotate(g.angle);
  const sf::Vector2f quad[4] = {at.transformPoint(left, top), at.transformPoint(right, top),
                                at.transformPoint(right, bottom), at.transformPoint(left, bottom)};
  const sf::Vector2f tex[4] = {{u1, v1}, {u2, v1}, {u2, v2}, {u1, v2}};
  addQuad(to, quad, tex, sf::Color(g.red, g.green, g.blue, 255));
}

void WindowBackend::paint(sf::RenderTarget &target, bool rectangles) {
  // Runs of the batch in drawing order: upright glyphs (and the rectangles, one texel
  // of white) are sampled from the nearest texel, which gives the same pixels as
  // filtering, their texels being exactly on pixels, at a fraction of the software
  // renderer's cost; rotated glyphs are filtered.
  runs.clear();
  batch.clear();
  std::size_t first = 0;
  if (rectangles)
    for (const Pending &p : pending) addRectangle(batch, p.draw);
  else if (frames_composed && composer && &target == window.get())
    first = paintComposed(target);
  runs.push_back({0, false});
  for (std::size_t i = first; i < pending.size(); i++) {
    const Pending &p = pending[i];
    if (p.hidden) continue;
    const bool filtered = p.draw.angle != 0;
    if (filtered != runs.back().filtered) runs.push_back({batch.getVertexCount(), filtered});
    addGlyph(batch, p.draw);
  }
  // The glyphs are made before the texture is taken: a new glyph may grow it. The font
  // hands its texture out read-only; its filtering is the one setting changed here.
  auto &texture = const_cast<sf::Texture &>(font->getTexture(text->getCharacterSize()));
  const sf::RenderStates states(&texture);
  for (std::size_t i = 0; i < runs.size(); i++) {
    const std::size_t end = i + 1 < runs.size() ? runs[i + 1].first : batch.getVertexCount();
    if (end == runs[i].first) continue;
    texture.setSmooth(runs[i].filtered);
    target.draw(&batch[runs[i].first], end - runs[i].first, sf::Triangles, states);
  }
  texture.setSmooth(true);  // as the font made it
  batch.clear();
  discard();
}

std::size_t WindowBackend::collectComposed() {
  composed.clear();
  std::size_t end = 0;
  for (; end < pending.size(); end++) {
    const Pending &p = pending[end];
    if (p.hidden) continue;
    const GlyphDraw &g = p.draw;
    const GlyphLook look = lookOf(g.ch);
    if (g.angle != 0 || (!look.art && !composer->canCompose(look.code))) break;
    // The glyph's origin on the nearest whole pixel, as its quad would be.
    ComposedGlyph glyph{static_cast<int>(std::round(g.x + g.shake_x)),
                        static_cast<int>(std::round(g.y + g.shake_y)),
                        look.code,
                        g.red,
                        g.green,
                        g.blue};
    if (look.art) {
      artBox(g, glyph.art_x, glyph.art_y, glyph.art_width, glyph.art_height);
      glyph.art_line = art_line;
      if (glyph.art_width <= 0 || glyph.art_height <= 0) continue;  // a cell of no pixels
    }
    composed.push_back(glyph);
  }
  return end;
}

std::size_t WindowBackend::paintComposed(sf::RenderTarget &target) {
  const std::size_t end = collectComposed();
  if (composed.empty()) return 0;
  return composer->paint(target, composed, frames_always_composed) ? end : 0;
}

bool WindowBackend::putComposed() {
  // The picture is the window's only at the size it was made for.
  const sf::Vector2u size = window->getSize();
  const auto width = static_cast<int>(window_width), height = static_cast<int>(window_height);
  if (!x_picture || !frames_composed || touched || size.x != static_cast<unsigned>(width) ||
      size.y != static_cast<unsigned>(height) || (server_width >= 0 && server_width != width) ||
      (server_height >= 0 && server_height != height))
    return false;
  if (collectComposed() != pending.size()) return false;
  composer->compose(composed);
  // A round trip on the renderer's connection: its last picture is in before this one.
  if (renderer_shown_last) (void)window->getPosition();
  x_picture->put();
  renderer_shown_last = false;
  renderer_unsure = true;
  return true;
}

void WindowBackend::discard() {
  for (const Pending &p : pending) {
    const int cell = cellIndex(p.draw);
    if (cell >= 0) cell_last[static_cast<size_t>(cell)] = -1;
  }
  pending.clear();
}

bool WindowBackend::alreadyShown() {
  if (!shown_known || shown.size() != pending.size()) return false;
  for (size_t i = 0; i < pending.size(); i++)
    if (!sameDraw(shown[i], pending[i].draw)) return false;
  return true;
}

bool WindowBackend::takeExposures() {
#if defined(__linux__)
  if (!x_display) return true;  // unknown: always painted
  bool exposed = false;
  // Reads what has arrived, without a round trip to the server.
  while (XPending(x_display) > 0) {
    XEvent event;
    XNextEvent(x_display, &event);
    if (event.type == Expose || event.type == MapNotify) exposed = true;
    if (event.type == ConfigureNotify) {
      server_width = event.xconfigure.width;
      server_height = event.xconfigure.height;
    }
  }
  return exposed;
#else
  return true;
#endif
}

void WindowBackend::drawFigure(const FigureDraw &f) {
  flush();  // the figure lands on top of the characters drawn so far
  touched = true;
  figure.setFillColor(sf::Color(f.red, f.green, f.blue, f.alpha));
  figure.setPointCount(static_cast<std::size_t>(f.points));
  figure.setRadius(f.radius);
  figure.setRotation(f.rotation);
  figure.setPosition(f.x, f.y);
  window->draw(figure);
}

void WindowBackend::present(const Screen &) {
  const bool exposed = takeExposures();
  if (!touched && !exposed && alreadyShown()) {
    discard();  // the back buffer stays cleared for the next frame
    return;
  }
  shown_known = !touched && !handed_out;
  if (shown_known) {
    shown.clear();
    for (const Pending &p : pending) shown.push_back(p.draw);
  }
  if (putComposed()) {
    discard();  // nothing went to the renderer: its buffer holds the background still
    return;
  }
  flush();
  window->display();
  window->clear(background);
  touched = handed_out;
  renderer_shown_last = true;
}

bool WindowBackend::pollEvent(InputEvent &event) {
  sf::Event window_event;
  while (nextEvent(window_event)) {
    notePointer(window_event);
    event = InputEvent();
    switch (window_event.type) {
      case sf::Event::Closed:
        event.kind = InputEvent::Kind::CLOSED;
        return true;
      case sf::Event::KeyPressed:
      case sf::Event::KeyReleased: {
        const bool pressed = window_event.type == sf::Event::KeyPressed;
        event.kind = pressed ? InputEvent::Kind::KEY_PRESSED : InputEvent::Kind::KEY_RELEASED;
        event.key = translateKey(window_event.key.code);
        event.key_name = keyName(window_event.key.code);
        event.shift = window_event.key.shift;
        event.control = window_event.key.control;
        event.alt = window_event.key.alt;
        if (!pressed) return true;
        // The window library sends the character of a press as the event right after it:
        // one press, one event, with its character.
        sf::Event following;
        if (!window->pollEvent(following)) return true;
        if (following.type == sf::Event::TextEntered) {
          event.character = typedCharacter(following.text.unicode, event.control, event.alt);
        } else {
          held_back = following;
          has_held_back = true;
        }
        return true;
      }
      case sf::Event::TextEntered: {
        // A character without a press before it (composed, or from a key the window
        // library has no code for).
        const char32_t character = typedCharacter(window_event.text.unicode, false, false);
        if (character == 0) break;
        event.kind = InputEvent::Kind::KEY_PRESSED;
        event.key_name = TEXT_KEY_NAME;
        event.character = character;
        return true;
      }
      case sf::Event::MouseMoved:
        event.kind = InputEvent::Kind::MOUSE_MOVED;
        event.position = Vector(static_cast<float>(window_event.mouseMove.x),
                                static_cast<float>(window_event.mouseMove.y));
        return true;
      case sf::Event::MouseButtonPressed:
        event.kind = InputEvent::Kind::MOUSE_CLICKED;
        event.button = translateButton(window_event.mouseButton.button);
        event.position = Vector(static_cast<float>(window_event.mouseButton.x),
                                static_cast<float>(window_event.mouseButton.y));
        return true;
      default:
        break;  // button releases, wheel, resize, focus: not the engine's
    }
  }
  return false;
}

void WindowBackend::notePointer(const sf::Event &window_event) {
  switch (window_event.type) {
    case sf::Event::MouseMoved:
      pointer_x = static_cast<float>(window_event.mouseMove.x);
      pointer_y = static_cast<float>(window_event.mouseMove.y);
      break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
      pointer_x = static_cast<float>(window_event.mouseButton.x);
      pointer_y = static_cast<float>(window_event.mouseButton.y);
      for (int i = 0; i < 3; i++)
        if (window_event.mouseButton.button == BUTTONS[i])
          buttons_down[i] = window_event.type == sf::Event::MouseButtonPressed;
      break;
    default:
      break;
  }
}

bool WindowBackend::readHeld(HeldInput &held) {
  held = HeldInput();
#if defined(__linux__)
  if (x_display) {
    // The pointer as the events left it; the whole keyboard in one request.
    held.pointer_x = pointer_x;
    held.pointer_y = pointer_y;
    for (int i = 0; i < 3; i++) held.buttons[i] = buttons_down[i];
    char keymap[32] = {};
    XQueryKeymap(x_display, keymap);
    for (const HeldCode &k : key_codes)
      if ((keymap[k.code / 8] >> (k.code % 8)) & 1) held.keys[k.key] = true;
    return true;
  }
#endif
  const sf::Vector2i pointer = sf::Mouse::getPosition(*window);
  held.pointer_x = static_cast<float>(pointer.x);
  held.pointer_y = static_cast<float>(pointer.y);
  for (int i = 0; i < 3; i++) held.buttons[i] = sf::Mouse::isButtonPressed(BUTTONS[i]);
  for (int code = 0; code < sf::Keyboard::KeyCount; code++) {
    const Keyboard::Key key = translateKey(code);
    if (!isPolledKey(key)) continue;
    if (sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(code))) held.keys[key] = true;
  }
  return true;
}

int WindowBackend::savePicture(const std::string &path) {
  RenderWindow &target = flushed();
  sf::Texture picture;
  const sf::Vector2u size = target.getSize();
  if (!picture.create(size.x, size.y)) return -1;
  picture.update(target);
  return picture.copyToImage().saveToFile(path) ? 0 : -1;
}

}  // namespace

std::unique_ptr<DisplayBackend> openWindowBackend(int &width, int &height) {
  if (!windowSizeIsPossible(width, height)) return nullptr;
  auto backend = std::make_unique<WindowBackend>();
  if (!backend->open(width, height)) return nullptr;
  return backend;
}

void composeFrames(bool on) {
  frames_composed = on;
}

void composeFramesAlways(bool on) {
  frames_always_composed = on;
}

RenderWindow *renderWindowOf(DisplayBackend *backend) {
  if (windowSystemLost()) return nullptr;
  auto *window_backend = dynamic_cast<WindowBackend *>(backend);
  return window_backend ? &window_backend->handedOut() : nullptr;
}

RenderWindow *renderWindow() {
  return renderWindowOf(displayBackend());
}

const RenderWindow *peekWindowOf(const DisplayBackend *backend) {
  if (windowSystemLost()) return nullptr;
  const auto *window_backend = dynamic_cast<const WindowBackend *>(backend);
  return window_backend ? &window_backend->peek() : nullptr;
}

sf::Color colorToSFML(Color color) {
  if (color >= BLACK && color <= WHITE) {
    unsigned char red = 0, green = 0, blue = 0;
    colorToRGB(color, red, green, blue);
    return sf::Color(red, green, blue, 255);
  }
  if (color == CUSTOM)
    LogManager::getInstance().writeLog(5, "colorToSFML(): Color is CUSTOM.");
  else
    LogManager::getInstance().writeLog(5, "colorToSFML(): Color %d not supported.",
                                       static_cast<int>(color));
  return sf::Color::White;
}

}  // namespace kx
