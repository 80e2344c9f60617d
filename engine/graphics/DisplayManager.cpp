#include "graphics/DisplayManager.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <cstdlib>
#include <locale>
#include <new>

#include "core/Config.h"
#include "core/LogManager.h"
#include "core/internal/FileCheck.h"
#include "graphics/RenderWindowAccess.h"
#include "graphics/internal/WindowSystemErrors.h"
#include "world/WorldManager.h"

#if defined(__linux__)
#include <chrono>
#include <thread>

// Last: Xlib's macros (None, Status, Bool, ...) must not reach the headers above.
#include <X11/Xlib.h>
#endif

namespace kx {

/// Everything the display draws with besides the window. Made only when there is a
/// window, so headless mode creates none of it.
///
/// Characters are not drawn one SFML call at a time: each cell's rectangle and glyph are
/// appended, in drawing order, to one batch of textured triangles on the font's texture
/// (rectangles use the texture's reserved white square), and the batch goes to the window
/// in a single call when anything else needs the window. The pixels are those of the
/// reused rectangle and text (same geometry, same glyph quads), at a fraction of the cost.
struct DisplayDrawing {
  sf::Font font;
  sf::RectangleShape *rectangle = nullptr;
  sf::Text *text = nullptr;
  sf::Color window_background_color = sf::Color::Black;
  sf::VertexArray batch{sf::Triangles};
  ~DisplayDrawing() {
    delete text;
    delete rectangle;
  }

  /// Appends the quad (a, b, c, d clockwise from the top left) as two triangles.
  void addQuad(const sf::Vector2f (&corner)[4], const sf::Vector2f (&tex)[4], sf::Color color) {
    static const int order[6] = {0, 1, 3, 3, 1, 2};
    for (int i : order) batch.append(sf::Vertex(corner[i], color, tex[i]));
  }

  /// Draws what has been batched into the window and empties the batch.
  void flush(sf::RenderTarget &target) {
    if (batch.getVertexCount() == 0) return;
    target.draw(batch, sf::RenderStates(&font.getTexture(text->getCharacterSize())));
    batch.clear();
  }
};

namespace {

struct Rgb {
  unsigned char red, green, blue;
};

// BLACK to WHITE, in the order of Color.
const Rgb COLOR_TABLE[] = {
    {0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

bool isNamedColor(Color color) {
  return color >= BLACK && color <= WHITE;
}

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

}  // namespace

DisplayManager::DisplayManager()
    : window(nullptr),
      drawing(nullptr),
      window_horizontal_pixels(0),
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

void DisplayManager::release() {
  if (windowSystemLost()) {
    // Closing the window or freeing the font's textures would call the lost window
    // system again: both are left to the end of the process.
    window = nullptr;
    drawing = nullptr;
    return;
  }
  if (window) {
    window->close();
    delete window;
    window = nullptr;
  }
  delete drawing;
  drawing = nullptr;
}

int DisplayManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  const LogManager &log_manager = LogManager::getInstance();
  const Config &config = Config::getInstance();

  window_horizontal_pixels = config.getWindowHorizontalPixels();
  window_vertical_pixels = config.getWindowVerticalPixels();
  window_horizontal_chars = config.getWindowHorizontalChars();
  window_vertical_chars = config.getWindowVerticalChars();
  shake_duration = shake_scale_x = shake_scale_y = 0;
  shake_offset_x = shake_offset_y = 0;

  if (config.getHeadless()) {
    log_manager.writeLog(1, "DisplayManager::startUp(): no graphics in headless mode.");
  } else {
    if (!windowSizeIsPossible(window_horizontal_pixels, window_vertical_pixels)) return -1;
    const WindowSystem window_system;
    if (!window_system.reachable()) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
      return -1;
    }
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    log_manager.writeLog(5, "DisplayManager::startUp(): window resolution (%d, %d) pixels.",
                         static_cast<int>(desktop.width), static_cast<int>(desktop.height));
    if (window_horizontal_pixels == 0) window_horizontal_pixels = static_cast<int>(desktop.width);
    if (window_vertical_pixels == 0) window_vertical_pixels = static_cast<int>(desktop.height);
    catchWindowSystemErrors();
    clearWindowSystemErrors();

    // A failed start-up releases what it made at once, so no window lingers
    // until the end of the program.
    sf::Uint32 style = static_cast<sf::Uint32>(config.getWindowStyle());
    if (config.getWindowState() == 1) style |= sf::Style::Fullscreen;
    const sf::VideoMode mode(static_cast<unsigned>(window_horizontal_pixels),
                             static_cast<unsigned>(window_vertical_pixels), 32);
    window = new (std::nothrow)
        RenderWindow(mode, sf::String(config.getWindowTitle(), std::locale()), style);
    if (!window || !window->isOpen() || windowSystemError()) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
      release();
      return -1;
    }
    window->setMouseCursorVisible(config.getShowMouse());
    window->setVerticalSyncEnabled(true);

    drawing = new (std::nothrow) DisplayDrawing;
    // Only a regular file is opened: a FIFO would block, a device would never end.
    if (!drawing || !isRegularFile(config.getFontFile()) ||
        !drawing->font.loadFromFile(config.getFontFile())) {
      log_manager.writeLog("DisplayManager::startUp(): Error! Unable to open font from file '%s'.",
                           config.getFontFile().c_str());
      release();
      return -1;
    }
    drawing->rectangle =
        new (std::nothrow) sf::RectangleShape(sf::Vector2f(cellWidth(), cellHeight()));
    if (!drawing->rectangle) {
      log_manager.writeLog("DisplayManager::startUp(): Error! Unable to allocate rectangle.");
      release();
      return -1;
    }
    drawing->text = new (std::nothrow) sf::Text("", drawing->font, 30);
    if (!drawing->text) {
      log_manager.writeLog("DisplayManager::startUp(): Error! Unable to allocate text.");
      release();
      return -1;
    }
    const float smaller = cellWidth() < cellHeight() ? cellWidth() : cellHeight();
    drawing->text->setFont(drawing->font);
    drawing->text->setStyle(sf::Text::Bold);
    drawing->text->setCharacterSize(static_cast<unsigned>(config.getFontScale() * smaller));
    drawing->window_background_color = colorToSFML(config.getWindowBackgroundColor());
    drawing->rectangle->setFillColor(drawing->window_background_color);
  }

  Manager::startUp();
  log_manager.writeLog(5, "DisplayManager::startUp(): successfully started.");
  return 0;
}

void DisplayManager::shutDown() {
  release();
  shake_duration = shake_offset_x = shake_offset_y = 0;
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "DisplayManager::shutDown(): successfully stopped.");
}

RenderWindow *DisplayManager::getRenderWindow() const {
  if (windowSystemLost()) return nullptr;
  if (window && drawing) drawing->flush(*window);
  return window;
}

int DisplayManager::presentFrame() {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!window || !drawing) return -1;

  drawing->flush(*window);
  window->display();
  window->clear(drawing->window_background_color);

  if (shake_duration > 0) {
    shake_offset_x = shake_scale_x + 1 - 2 * (std::rand() % (shake_scale_x + 1));
    shake_offset_y = shake_scale_y + 1 - 2 * (std::rand() % (shake_scale_y + 1));
    shake_duration--;
  } else {
    shake_offset_x = 0;
    shake_offset_y = 0;
  }
  return 0;
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, Color color, float angle) const {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!window || !drawing) return -1;
  // CUSTOM and unsupported colours draw in black.
  unsigned char red = 0, green = 0, blue = 0;
  colorToRGB(color, red, green, blue);
  return drawCharacter(world_pos, ch, red, green, blue, angle);
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, unsigned char red, unsigned char green,
                                  unsigned char blue, float angle) const {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!window || !drawing) return -1;

  const Vector view_pos = worldToView(world_pos);
  const float cell_width = cellWidth();
  const float cell_height = cellHeight();
  const float px = view_pos.getX() * cell_width;
  const float py = view_pos.getY() * cell_height;
  LogManager::getInstance().writeLog(30,
                                     "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)",
                                     view_pos.getX(), view_pos.getY(), px, py);

  // A character wholly outside the window cannot show (a rotated cell reaches less than
  // three cell widths or two cell heights from its corner): it is left out of the batch.
  if (px < -3 * cell_width || px > static_cast<float>(window_horizontal_pixels) + 3 * cell_width ||
      py < -2 * cell_height || py > static_cast<float>(window_vertical_pixels) + 2 * cell_height)
    return 0;

  // The rectangle paints the cell behind the glyph, a fifth of a cell down and a tenth
  // to the left, where SFML puts the glyph; the shake leaves it in place.
  const sf::Vector2f white(1, 1);  // inside the font texture's reserved white square
  const sf::Vector2f plain[4] = {white, white, white, white};
  sf::Transform cell;
  cell.translate(px - cell_width / 10, py + cell_height / 5).rotate(angle);
  const sf::Vector2f box[4] = {cell.transformPoint(0, 0), cell.transformPoint(cell_width, 0),
                               cell.transformPoint(cell_width, cell_height),
                               cell.transformPoint(0, cell_height)};
  drawing->addQuad(box, plain, drawing->window_background_color);

  // The glyph, placed as a one-character text at the (shaken) cell corner: its quad
  // stands on the baseline, one character size down, padded by a pixel all round.
  const sf::String string(ch, std::locale());
  if (string.isEmpty()) return 0;
  const sf::Uint32 code = string[0];
  if (code == ' ' || code == '\t' || code == '\n') return 0;
  const unsigned size = drawing->text->getCharacterSize();
  const bool bold = (drawing->text->getStyle() & sf::Text::Bold) != 0;
  const sf::Glyph &glyph = drawing->font.getGlyph(code, size, bold);
  const float pad = 1;
  const float baseline = static_cast<float>(size);
  const float left = glyph.bounds.left - pad, top = baseline + glyph.bounds.top - pad;
  const float right = glyph.bounds.left + glyph.bounds.width + pad;
  const float bottom = baseline + glyph.bounds.top + glyph.bounds.height + pad;
  const float u1 = static_cast<float>(glyph.textureRect.left) - pad;
  const float v1 = static_cast<float>(glyph.textureRect.top) - pad;
  const float u2 = static_cast<float>(glyph.textureRect.left + glyph.textureRect.width) + pad;
  const float v2 = static_cast<float>(glyph.textureRect.top + glyph.textureRect.height) + pad;
  sf::Transform at;
  at.translate(px + static_cast<float>(shake_offset_x), py + static_cast<float>(shake_offset_y))
      .rotate(angle);
  const sf::Vector2f quad[4] = {at.transformPoint(left, top), at.transformPoint(right, top),
                                at.transformPoint(right, bottom), at.transformPoint(left, bottom)};
  const sf::Vector2f tex[4] = {{u1, v1}, {u2, v1}, {u2, v2}, {u1, v2}};
  drawing->addQuad(quad, tex, sf::Color(red, green, blue, 255));
  return 0;
}

int DisplayManager::drawText(Vector world_pos, std::string str, Justification just,
                             Color color) const {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (!window || !drawing) return -1;

  const int length = static_cast<int>(str.size());
  float start = world_pos.getX();
  switch (just) {
    case JUSTIFY_CENTER:
      start -= static_cast<float>(length / 2);  // NOLINT(bugprone-integer-division): whole cells
      break;
    case JUSTIFY_RIGHT:
      start -= static_cast<float>(length);
      break;
    default:
      break;
  }
  unsigned char red = 0, green = 0, blue = 0;
  colorToRGB(color, red, green, blue);
  for (int i = 0; i < length; i++)
    drawCharacter(Vector(start + static_cast<float>(i), world_pos.getY()),
                  str[static_cast<size_t>(i)], red, green, blue, 0);
  return 0;
}

void DisplayManager::shakeScreen(int scale_x, int scale_y, int duration, bool additive) {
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
  if (dm.getCharColumns() <= 0) return 0;
  return static_cast<float>(dm.getHorizontalPixels()) / static_cast<float>(dm.getCharColumns());
}

float cellHeight() {
  const DisplayManager &dm = DisplayManager::getInstance();
  if (dm.getCharRows() <= 0) return 0;
  return static_cast<float>(dm.getVerticalPixels()) / static_cast<float>(dm.getCharRows());
}

Vector spacesToPixels(Vector spaces) {
  const Vector pixels(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
  LogManager::getInstance().writeLog(30,
                                     "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)",
                                     spaces.getX(), spaces.getY(), pixels.getX(), pixels.getY());
  return pixels;
}

Vector pixelsToSpaces(Vector pixels) {
  const float cell_width = cellWidth();
  const float cell_height = cellHeight();
  const Vector spaces(cell_width > 0 ? pixels.getX() / cell_width : 0,
                      cell_height > 0 ? pixels.getY() / cell_height : 0);
  LogManager::getInstance().writeLog(30,
                                     "pixelsToSpaces(): pixels (%.2f,%.2f) = spaces (%.2f,%.2f)",
                                     pixels.getX(), pixels.getY(), spaces.getX(), spaces.getY());
  return spaces;
}

void colorToRGB(Color color, unsigned char &red, unsigned char &green, unsigned char &blue) {
  if (isNamedColor(color)) {
    const Rgb &rgb = COLOR_TABLE[color];
    red = rgb.red;
    green = rgb.green;
    blue = rgb.blue;
    return;
  }
  if (color != CUSTOM)
    LogManager::getInstance().writeLog(5, "colorToRGB(): Color %d not supported.",
                                       static_cast<int>(color));
}

sf::Color colorToSFML(Color color) {
  if (isNamedColor(color)) {
    const Rgb &rgb = COLOR_TABLE[color];
    return sf::Color(rgb.red, rgb.green, rgb.blue, 255);
  }
  if (color == CUSTOM)
    LogManager::getInstance().writeLog(5, "colorToSFML(): Color is CUSTOM.");
  else
    LogManager::getInstance().writeLog(5, "colorToSFML(): Color %d not supported.",
                                       static_cast<int>(color));
  return sf::Color::White;
}

}  // namespace kx
