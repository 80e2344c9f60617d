#include "graphics/internal/WindowBackend.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <cstdlib>
#include <locale>

#include "core/Config.h"
#include "core/LogManager.h"
#include "core/internal/FileCheck.h"
#include "graphics/DisplayManager.h"
#include "graphics/internal/RenderWindowAccess.h"
#include "graphics/internal/WindowSystemErrors.h"
#include "input/internal/InputTranslation.h"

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

const sf::Mouse::Button BUTTONS[] = {sf::Mouse::Left, sf::Mouse::Right, sf::Mouse::Middle};

/// The window, the font and everything the display draws with.
///
/// Characters are not drawn one SFML call at a time: each cell's rectangle and glyph are
/// appended, in drawing order, to one batch of textured triangles on the font's texture
/// (rectangles use the texture's reserved white square), and the batch goes to the window
/// in a single call when anything else needs the window. The pixels are those of the
/// reused rectangle and text (same geometry, same glyph quads), at a fraction of the cost.
class WindowBackend : public DisplayBackend {
 public:
  WindowBackend() = default;
  WindowBackend(const WindowBackend &) = delete;
  void operator=(const WindowBackend &) = delete;
  ~WindowBackend() override {
    if (window) window->close();
  }

  /// Opens everything; false after the display's failure message.
  bool open(int &width, int &height);

  bool hasWindow() const override { return true; }
  void drawGlyph(const GlyphDraw &glyph) override;
  void drawFigure(const FigureDraw &figure) override;
  void present(const Screen &screen) override;
  bool pollEvent(InputEvent &event) override;
  void readHeld(HeldInput &held) override;
  void setKeyRepeat(bool on) override { window->setKeyRepeatEnabled(on); }

  RenderWindow &flushed() {
    flush();
    return *window;
  }

 private:
  /// Appends the quad (a, b, c, d clockwise from the top left) as two triangles.
  void addQuad(const sf::Vector2f (&corner)[4], const sf::Vector2f (&tex)[4], sf::Color color) {
    static const int order[6] = {0, 1, 3, 3, 1, 2};
    for (int i : order) batch.append(sf::Vertex(corner[i], color, tex[i]));
  }
  /// Draws what has been batched into the window and empties the batch.
  void flush() {
    if (batch.getVertexCount() == 0) return;
    window->draw(batch, sf::RenderStates(&font.getTexture(text->getCharacterSize())));
    batch.clear();
  }

  std::unique_ptr<RenderWindow> window;
  sf::Font font;
  std::unique_ptr<sf::RectangleShape> rectangle;
  std::unique_ptr<sf::Text> text;
  /// The one figure every shape draws with, reconfigured for each draw.
  sf::CircleShape figure{0, 30};
  sf::Color background = sf::Color::Black;
  sf::VertexArray batch{sf::Triangles};
  float window_width = 0;
  float window_height = 0;
  float cell_width = 0;
  float cell_height = 0;
};

bool WindowBackend::open(int &width, int &height) {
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
  window = std::make_unique<RenderWindow>(mode, sf::String(config.getWindowTitle(), std::locale()),
                                          style);
  if (!window->isOpen() || windowSystemError()) {
    log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
    return false;
  }
  window->setMouseCursorVisible(config.getShowMouse());
  window->setVerticalSyncEnabled(true);

  // Only a regular file is opened: a FIFO would block, a device would never end.
  if (!isRegularFile(config.getFontFile()) || !font.loadFromFile(config.getFontFile())) {
    log_manager.writeLog("DisplayManager::startUp(): Error! Unable to open font from file '%s'.",
                         config.getFontFile().c_str());
    return false;
  }
  window_width = static_cast<float>(width);
  window_height = static_cast<float>(height);
  const int columns = config.getWindowHorizontalChars();
  const int rows = config.getWindowVerticalChars();
  cell_width = columns > 0 ? static_cast<float>(width) / static_cast<float>(columns) : 0;
  cell_height = rows > 0 ? static_cast<float>(height) / static_cast<float>(rows) : 0;
  rectangle = std::make_unique<sf::RectangleShape>(sf::Vector2f(cell_width, cell_height));
  text = std::make_unique<sf::Text>("", font, 30);
  const float smaller = cell_width < cell_height ? cell_width : cell_height;
  text->setFont(font);
  text->setStyle(sf::Text::Bold);
  text->setCharacterSize(static_cast<unsigned>(config.getFontScale() * smaller));
  background = colorToSFML(config.getWindowBackgroundColor());
  rectangle->setFillColor(background);
  return true;
}

void WindowBackend::drawGlyph(const GlyphDraw &g) {
  const float px = g.x, py = g.y;
  // A character wholly outside the window cannot show (a rotated cell reaches less than
  // three cell widths or two cell heights from its corner): it is left out of the batch.
  if (px < -3 * cell_width || px > window_width + 3 * cell_width || py < -2 * cell_height ||
      py > window_height + 2 * cell_height)
    return;

  // The rectangle paints the cell behind the glyph, a fifth of a cell down and a tenth
  // to the left, where SFML puts the glyph; the shake leaves it in place.
  const sf::Vector2f white(1, 1);  // inside the font texture's reserved white square
  const sf::Vector2f plain[4] = {white, white, white, white};
  sf::Transform cell;
  cell.translate(px - cell_width / 10, py + cell_height / 5).rotate(g.angle);
  const sf::Vector2f box[4] = {cell.transformPoint(0, 0), cell.transformPoint(cell_width, 0),
                               cell.transformPoint(cell_width, cell_height),
                               cell.transformPoint(0, cell_height)};
  addQuad(box, plain, background);

  // The glyph, placed as a one-character text at the (shaken) cell corner: its quad
  // stands on the baseline, one character size down, padded by a pixel all round.
  const sf::String string(g.ch, std::locale());
  if (string.isEmpty()) return;
  const sf::Uint32 code = string[0];
  if (code == ' ' || code == '\t' || code == '\n') return;
  const unsigned size = text->getCharacterSize();
  const bool bold = (text->getStyle() & sf::Text::Bold) != 0;
  const sf::Glyph &glyph = font.getGlyph(code, size, bold);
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
  at.translate(px + g.shake_x, py + g.shake_y).rotate(g.angle);
  const sf::Vector2f quad[4] = {at.transformPoint(left, top), at.transformPoint(right, top),
                                at.transformPoint(right, bottom), at.transformPoint(left, bottom)};
  const sf::Vector2f tex[4] = {{u1, v1}, {u2, v1}, {u2, v2}, {u1, v2}};
  addQuad(quad, tex, sf::Color(g.red, g.green, g.blue, 255));
}

void WindowBackend::drawFigure(const FigureDraw &f) {
  flush();  // the figure lands on top of the characters drawn so far
  figure.setFillColor(sf::Color(f.red, f.green, f.blue, f.alpha));
  figure.setPointCount(static_cast<std::size_t>(f.points));
  figure.setRadius(f.radius);
  figure.setRotation(f.rotation);
  figure.setPosition(f.x, f.y);
  window->draw(figure);
}

void WindowBackend::present(const Screen &) {
  flush();
  window->display();
  window->clear(background);
}

bool WindowBackend::pollEvent(InputEvent &event) {
  sf::Event window_event;
  while (window->pollEvent(window_event)) {
    event = InputEvent();
    switch (window_event.type) {
      case sf::Event::Closed:
        event.kind = InputEvent::CLOSED;
        return true;
      case sf::Event::KeyPressed:
      case sf::Event::KeyReleased:
        event.kind = window_event.type == sf::Event::KeyPressed ? InputEvent::KEY_PRESSED
                                                                : InputEvent::KEY_RELEASED;
        event.key = translateKey(window_event.key.code);
        event.key_name = keyName(window_event.key.code);
        return true;
      case sf::Event::MouseMoved:
        event.kind = InputEvent::MOUSE_MOVED;
        event.x = static_cast<float>(window_event.mouseMove.x);
        event.y = static_cast<float>(window_event.mouseMove.y);
        return true;
      case sf::Event::MouseButtonPressed:
        event.kind = InputEvent::MOUSE_CLICKED;
        event.button = translateButton(window_event.mouseButton.button);
        event.x = static_cast<float>(window_event.mouseButton.x);
        event.y = static_cast<float>(window_event.mouseButton.y);
        return true;
      default:
        break;  // button releases, wheel, resize, focus, text: not the engine's
    }
  }
  return false;
}

void WindowBackend::readHeld(HeldInput &held) {
  held = HeldInput();
  const sf::Vector2i pointer = sf::Mouse::getPosition(*window);
  held.pointer_x = static_cast<float>(pointer.x);
  held.pointer_y = static_cast<float>(pointer.y);
  for (int i = 0; i < 3; i++) held.buttons[i] = sf::Mouse::isButtonPressed(BUTTONS[i]);
  for (int code = 0; code < sf::Keyboard::KeyCount; code++) {
    const Keyboard::Key key = translateKey(code);
    if (key == Keyboard::UNDEFINED_KEY || key == Keyboard::F11 || key == Keyboard::F12) continue;
    if (sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(code))) held.keys[key] = true;
  }
}

}  // namespace

std::unique_ptr<DisplayBackend> openWindowBackend(int &width, int &height) {
  auto backend = std::make_unique<WindowBackend>();
  if (!backend->open(width, height)) return nullptr;
  return backend;
}

RenderWindow *renderWindowOf(DisplayBackend *backend) {
  if (windowSystemLost()) return nullptr;
  auto *window_backend = dynamic_cast<WindowBackend *>(backend);
  return window_backend ? &window_backend->flushed() : nullptr;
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
