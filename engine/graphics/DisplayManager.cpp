/*
 * Draws the game's characters through one interchangeable front end: a window, a terminal or
 * nothing at all. startUp() copies the sizes from Config, opens the backend and, if asked, a
 * server for spectators. During a step the draw calls turn world positions into view cells, record
 * them in screen and pass glyphs to the backend; presentFrame() then shows the result, hands the
 * same cells to the spectators, clears them and advances the screen shake. The front ends and the
 * view corner are plugged in from outside, so this code needs neither of them at link time.
 */
#include "graphics/DisplayManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "core/Config.h"
#include "core/EngineRandom.h"
#include "core/LogManager.h"
#include "core/Utf8.h"
#include "graphics/internal/DisplayBackend.h"
#include "graphics/internal/HeadlessBackend.h"

namespace kx {

namespace {

DisplayManager::FrontEnds &frontEnds() {
  // Built on first use, so that front ends can be registered before the manager has started,
  // whatever the order of static initialisation.
  static DisplayManager::FrontEnds front_ends;
  return front_ends;
}

// What shows nothing: the front end of a display that is configured headless.
HeadlessBackend &headlessBackend() {
  static HeadlessBackend headless;
  return headless;
}

// A program that links the display without the front ends (no Kestrix::kestrix).
std::unique_ptr<DisplayBackend> noFrontEnd(const char *which) {
  LogManager::getInstance().writeLog("DisplayManager::startUp(): Error! No %s front end linked.",
                                     which);
  return nullptr;
}

}  // namespace

DisplayManager::DisplayManager()
    : window_horizontal_pixels(0),
      window_vertical_pixels(0),
      window_horizontal_chars(0),
      window_vertical_chars(0),
      shake_duration(0),
      shake_scale_x(0),
      shake_scale_y(0),
      shake_offset_x(0),
      shake_offset_y(0) {
  setType("DisplayManager");
}

DisplayManager &DisplayManager::getInstance() {
  static DisplayManager display_manager;
  return display_manager;
}

DisplayManager::~DisplayManager() = default;

DisplayBackend *displayBackend() {
  DisplayBackend *p_backend = DisplayManager::getInstance().getBackend();
  if (!p_backend && Config::getInstance().getHeadless()) return &headlessBackend();
  return p_backend;
}

// The one place that chooses the front end. A failed start-up releases what it made at
// once, so no window lingers until the end of the program.
std::unique_ptr<DisplayBackend> DisplayManager::openBackend() {
  const Config &config = Config::getInstance();
  // Headless is tested first and so wins over the terminal setting.
  if (config.getHeadless()) {
    LogManager::getInstance().writeLog(1,
                                       "DisplayManager::startUp(): no graphics in headless mode.");
    return std::make_unique<HeadlessBackend>();
  }
  const FrontEnds &front_ends = frontEnds();
  if (config.getTerminal()) {
    if (!front_ends.terminal) return noFrontEnd("terminal");
    // cellWidth() and cellHeight() read the sizes stored in the manager, so startUp() must set
    // them before it opens the backend.
    return front_ends.terminal(window_horizontal_chars, window_vertical_chars, cellWidth(),
                               cellHeight());
  }
  if (!front_ends.window) return noFrontEnd("window");
  return front_ends.window(window_horizontal_pixels, window_vertical_pixels);
}

void DisplayManager::setFrontEnds(const FrontEnds &front_ends) {
  // Takes effect at the next startUp(), which is when the front ends are looked up.
  frontEnds() = front_ends;
}

namespace {
Vector (*p_view_corner)() = nullptr;  // set by the engine's wiring
}  // namespace

void DisplayManager::setViewCorner(Vector (*p_corner)()) {
  p_view_corner = p_corner;
}

Vector DisplayManager::viewCorner() {
  // With no function set, the view starts at the world's origin and world and view positions are
  // the same.
  return p_view_corner ? p_view_corner() : Vector(0, 0);
}

int DisplayManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  const LogManager &log_manager = LogManager::getInstance();
  const Config &config = Config::getInstance();

  // These are copies: a later change in Config has no effect on the display until it is started
  // again.
  window_horizontal_pixels = config.getWindowHorizontalPixels();
  window_vertical_pixels = config.getWindowVerticalPixels();
  window_horizontal_chars = config.getWindowHorizontalChars();
  window_vertical_chars = config.getWindowVerticalChars();
  shake_duration = shake_scale_x = shake_scale_y = 0;
  shake_offset_x = shake_offset_y = 0;

  backend = openBackend();
  if (!backend) return -1;
  screen.resize(window_horizontal_chars, window_vertical_chars);
  // A port of 0 or less means no spectators.
  if (config.getSpectatePort() > 0) {
    std::string error;
    const FrontEnds &front_ends = frontEnds();
    if (front_ends.spectators)
      spectators = front_ends.spectators(
          config.getSpectateAddress(), config.getSpectatePort(), config.getSpectateMaxViewers(),
          static_cast<std::size_t>(config.getSpectateMaxPending()), error);
    else
      error = "no spectators' server linked";
    // Viewers that were asked for but cannot be served fail the whole start-up. The reason in
    // error comes from the factory or from the branch above.
    if (!spectators) {
      log_manager.writeLog(
          "DisplayManager::startUp(): Error! Cannot listen for viewers on %s:%d: %s.",
          config.getSpectateAddress().c_str(), config.getSpectatePort(), error.c_str());
      std::fprintf(stderr, "Cannot listen for viewers on %s:%d: %s.\n",
                   config.getSpectateAddress().c_str(), config.getSpectatePort(), error.c_str());
      backend.reset();
      return -1;
    }
  }

  // Comes after the steps that can fail, so a failed start returns without it.
  Manager::startUp();
  log_manager.writeLog(5, "DisplayManager::startUp(): successfully started.");
  return 0;
}

void DisplayManager::shutDown() {
  spectators.reset();
  backend.reset();
  screen.resize(0, 0);
  shake_duration = shake_offset_x = shake_offset_y = 0;
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "DisplayManager::shutDown(): successfully stopped.");
}

int DisplayManager::savePicture(const std::string &path) {
  // A missing backend and a failed write are reported alike; the short circuit keeps the null
  // pointer from being used.
  if (!backend || backend->savePicture(path) != 0) {
    LogManager::getInstance().writeLog("DisplayManager::savePicture(): Error! Cannot write '%s'.",
                                       path.c_str());
    return -1;
  }
  return 0;
}

bool DisplayManager::showsFrames() const {
  return backend && backend->showsFrames();
}

int DisplayManager::presentFrame() {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!backend) return -1;
  backend->present(screen);
  if (spectators) spectators->frame(screen);
  // Cleared after both the backend and the spectators have had the frame; any earlier and one of
  // them would get empty cells.
  screen.clear();

  // The shake advances in headless mode too, so that the random numbers it takes are the
  // same with and without a window.
  if (shake_duration > 0) {
    // Steps of 2 from scale + 1 down to 1 - scale: a scale of 2 gives 3, 1 or -1. Each axis takes
    // one random number even when its scale is 0, so a shaken frame uses exactly two.
    // shakeScreen() keeps the scales at 0 or more, so the divisor is at least 1.
    shake_offset_x = shake_scale_x + 1 - 2 * (engineRand() % (shake_scale_x + 1));
    shake_offset_y = shake_scale_y + 1 - 2 * (engineRand() % (shake_scale_y + 1));
    shake_duration--;
  } else {
    shake_offset_x = 0;
    shake_offset_y = 0;
  }
  // -1 here can also mean a backend that shows no frames; the cells have been handed on and the
  // shake advanced all the same.
  return backend->showsFrames() ? 0 : -1;
}

namespace {

// The code point a char call draws: ASCII is itself, a lone byte beyond it U+FFFD.
char32_t fromByte(char ch) {
  // Plain char may be signed, and a byte such as 0xE9 would then be negative and pass the test
  // below 0x80.
  const auto byte = static_cast<unsigned char>(ch);
  return byte < 0x80 ? static_cast<char32_t>(byte) : REPLACEMENT_CHARACTER;
}

// Strings whose broken UTF-8 has been logged; bounded, as games may build new ones
// every step.
bool firstReportOf(const std::string &str) {
  static std::unordered_set<std::string> reported;
  constexpr std::size_t max_reported = 256;
  // Once 256 strings are held, new ones go unreported too: the set never shrinks, and this caps
  // both its memory and the log lines.
  if (reported.count(str) != 0 || reported.size() >= max_reported) return false;
  reported.insert(str);
  return true;
}

}  // namespace

int DisplayManager::drawCharacter(Vector world_pos, char ch, Color color, float angle) const {
  return drawCharacter(world_pos, fromByte(ch), color, angle);
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, unsigned char red, unsigned char green,
                                  unsigned char blue, float angle) const {
  return drawCharacter(world_pos, fromByte(ch), red, green, blue, angle);
}

int DisplayManager::drawCharacter(Vector world_pos, char32_t ch, Color color, float angle) const {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  // CUSTOM and unsupported colours draw in black.
  unsigned char red = 0, green = 0, blue = 0;
  colorToRGB(color, red, green, blue);
  return drawCharacter(world_pos, ch, red, green, blue, angle);
}

int DisplayManager::drawCharacter(Vector world_pos, char32_t ch, unsigned char red,
                                  unsigned char green, unsigned char blue, float angle) const {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!backend) return -1;
  ch = cellCharacter(ch);

  // World to view to pixels: with the view corner at (40, 10) and cells of 10 by 20 pixels, world
  // (45, 12) is view (5, 2) and pixel (50, 40).
  const Vector view_pos = world_pos - viewCorner();
  const float px = view_pos.getX() * cellWidth();
  const float py = view_pos.getY() * cellHeight();
  // Recorded before the test for a visible backend, so that screen, and with it the spectators,
  // gets the character even when nothing is shown here and the call returns -1.
  screen.put(view_pos.getX(), view_pos.getY(), ch, red, green, blue);
  if (!backend->showsFrames()) return -1;
  LogManager::getInstance().writeLog(30,
                                     "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)",
                                     view_pos.getX(), view_pos.getY(), px, py);

  GlyphDraw glyph;
  glyph.x = px;
  glyph.y = py;
  // The shake travels apart from the position and affects the glyph alone; the cell put in screen
  // above is placed without it.
  glyph.shake_x = static_cast<float>(shake_offset_x);
  glyph.shake_y = static_cast<float>(shake_offset_y);
  glyph.ch = ch;
  glyph.red = red;
  glyph.green = green;
  glyph.blue = blue;
  glyph.angle = angle;
  backend->drawGlyph(glyph);
  return 0;
}

int DisplayManager::drawText(Vector world_pos, std::string str, Justification just,
                             Color color) const {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!backend) return -1;

  bool replaced = false;
  // Pure ASCII needs no decoding, as each byte is one cell; replaced then stays false.
  const std::u32string cells =
      isAscii(str) ? std::u32string(str.begin(), str.end()) : decodeUtf8(str, &replaced);
  if (replaced && firstReportOf(str))
    LogManager::getInstance().writeLog(
        "DisplayManager::drawText(): Warning! Text is not valid UTF-8; its broken bytes are "
        "drawn as U+FFFD.");
  // Counts code points, not bytes, so that justification works in cells: an accented letter of two
  // bytes takes one.
  const int length = static_cast<int>(cells.size());
  float start = world_pos.getX();
  switch (just) {
    case JUSTIFY_CENTER:
      // Five characters centred on x = 10 start at 10 - 2 = 8 and fill 8 to 12. Four also start at
      // 8 and fill 8 to 11.
      start -= static_cast<float>(length / 2);  // NOLINT(bugprone-integer-division): whole cells
      break;
    case JUSTIFY_RIGHT:
      // The text ends one cell before the position: three characters at x = 10 fill 7, 8 and 9.
      start -= static_cast<float>(length);
      break;
    default:
      break;
  }
  unsigned char red = 0, green = 0, blue = 0;
  colorToRGB(color, red, green, blue);
  for (int i = 0; i < length; i++)
    drawCharacter(Vector(start + static_cast<float>(i), world_pos.getY()),
                  cells[static_cast<size_t>(i)], red, green, blue, 0);
  return backend->showsFrames() ? 0 : -1;
}

void DisplayManager::shakeScreen(int scale_x, int scale_y, int duration, bool additive) {
  // The duration counts presented frames, since presentFrame() takes one off each time. An
  // additive call lengthens and strengthens the current shake: 5 frames left plus 10 make 15.
  if (additive) {
    shake_duration += duration;
    shake_scale_x += scale_x;
    shake_scale_y += scale_y;
  } else {
    shake_duration = duration;
    shake_scale_x = scale_x;
    shake_scale_y = scale_y;
  }
  // Negative amplitudes would make the offset's modulo meaningless.
  if (shake_scale_x < 0) shake_scale_x = 0;
  if (shake_scale_y < 0) shake_scale_y = 0;
  if (shake_duration < 0) shake_duration = 0;
}

float cellWidth() {
  const DisplayManager &dm = DisplayManager::getInstance();
  // Avoids a division by zero before start-up. Otherwise 800 pixels over 80 columns give cells 10
  // pixels wide.
  if (dm.getCharColumns() <= 0) return 0;
  return static_cast<float>(dm.getHorizontalPixels()) / static_cast<float>(dm.getCharColumns());
}

float cellHeight() {
  const DisplayManager &dm = DisplayManager::getInstance();
  if (dm.getCharRows() <= 0) return 0;
  return static_cast<float>(dm.getVerticalPixels()) / static_cast<float>(dm.getCharRows());
}

Vector spacesToPixels(Vector spaces) {
  // Scales only: the view corner is not subtracted, so world positions must be made relative to
  // the view first.
  const Vector pixels(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
  LogManager::getInstance().writeLog(30,
                                     "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)",
                                     spaces.getX(), spaces.getY(), pixels.getX(), pixels.getY());
  return pixels;
}

Vector pixelsToSpaces(Vector pixels) {
  const float cell_width = cellWidth();
  const float cell_height = cellHeight();
  // A cell size of 0, as before start-up, gives 0 instead of a division by zero.
  const Vector spaces(cell_width > 0 ? pixels.getX() / cell_width : 0,
                      cell_height > 0 ? pixels.getY() / cell_height : 0);
  LogManager::getInstance().writeLog(30,
                                     "pixelsToSpaces(): pixels (%.2f,%.2f) = spaces (%.2f,%.2f)",
                                     pixels.getX(), pixels.getY(), spaces.getX(), spaces.getY());
  return spaces;
}

}  // namespace kx
