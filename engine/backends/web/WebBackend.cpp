// The browser front end (Emscripten): the page's canvas and its keyboard and mouse.
//
// It stands in for the window front end in the browser build: the display's start-up
// asks for a window and gets this. The painting itself is the page's script
// (web/kestrix.js, packed into the game's .js): each frame goes to it as one list of
// records, characters and figures in drawing order, and a frame equal to the last one
// is not sent at all. Input comes back as a queue of the page's events.

#include <emscripten.h>

#include <cstring>
#include <string>
#include <vector>

#include "backends/terminal/TerminalBackend.h"
#include "backends/web/WebKeys.h"
#include "backends/window/WindowBackend.h"
#include "core/Color.h"
#include "core/Config.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/internal/FileCheck.h"
#include "graphics/DisplayManager.h"
#include "graphics/internal/DisplayBackend.h"

// The page's side, in web/kestrix.js (the global kxWeb).
// NOLINTBEGIN
// clang-format off
EM_ASYNC_JS(int, kx_web_open,
            (int width, int height, int columns, int rows, float font_scale, int background,
             const char *font_path),
            {
              return await kxWeb.open(width, height, columns, rows, font_scale, background,
                                      UTF8ToString(font_path));
            });
EM_JS(void, kx_web_present, (const float *records, int count),
      { kxWeb.present(HEAPF32.slice(records >> 2, (records >> 2) + count * 8), count); });
EM_JS(int, kx_web_next_event, (int *ints, float *floats, char *code, int code_size),
      { return kxWeb.nextEvent(ints >> 2, floats >> 2, code, code_size); });
EM_JS(void, kx_web_close, (), { kxWeb.close(); });
EM_JS(int, kx_web_hidden, (), { return typeof document !== 'undefined' && document.hidden ? 1 : 0; });
EM_ASYNC_JS(void, kx_web_yield, (), { await kxWeb.yieldToPage(); });
// clang-format on
// NOLINTEND

namespace kx {

namespace {

// Floats per record of a frame: a kind, then seven values.
const int RECORD = 8;
const float GLYPH = 0;
const float FIGURE = 1;
// The page's event kinds (kestrix.js).
enum PageEvent { NONE, KEY_DOWN, KEY_UP, POINTER_MOVE, BUTTON_DOWN, BUTTON_UP };
// The longest the engine runs without letting the page breathe (a replay at full speed
// never sleeps): milliseconds of the browser's own clock, which runs on while the page is
// hidden (the engine's does not).
const double MAX_BUSY_MILLISECONDS = 100;

float packedColor(unsigned char red, unsigned char green, unsigned char blue) {
  return static_cast<float>(red << 16 | green << 8 | blue);  // exact in a float
}

Mouse::Button buttonOf(int page_button) {
  switch (page_button) {  // MouseEvent.button
    case 0:
      return Mouse::LEFT;
    case 1:
      return Mouse::MIDDLE;
    case 2:
      return Mouse::RIGHT;
    default:
      return Mouse::UNDEFINED_MOUSE_BUTTON;
  }
}

int heldIndex(Mouse::Button button) {
  return button == Mouse::LEFT ? 0 : button == Mouse::RIGHT ? 1 : button == Mouse::MIDDLE ? 2 : -1;
}

class WebBackend : public DisplayBackend {
 public:
  WebBackend() = default;
  WebBackend(const WebBackend &) = delete;
  void operator=(const WebBackend &) = delete;
  ~WebBackend() override { kx_web_close(); }

  bool showsFrames() const override { return true; }

  void drawGlyph(const GlyphDraw &g) override {
    const float record[RECORD] = {GLYPH,
                                  g.x,
                                  g.y,
                                  g.shake_x,
                                  g.shake_y,
                                  static_cast<float>(g.ch),
                                  packedColor(g.red, g.green, g.blue),
                                  g.angle};
    frame.insert(frame.end(), record, record + RECORD);
  }

  void drawFigure(const FigureDraw &f) override {
    const float record[RECORD] = {FIGURE,
                                  static_cast<float>(f.points),
                                  f.radius,
                                  f.rotation,
                                  f.x,
                                  f.y,
                                  packedColor(f.red, f.green, f.blue),
                                  static_cast<float>(f.alpha)};
    frame.insert(frame.end(), record, record + RECORD);
  }

  void present(const Screen &) override {
    // A frame like the one shown is not sent: the page keeps showing it.
    if (frame != shown) {
      kx_web_present(frame.data(), static_cast<int>(frame.size()) / RECORD);
      shown.swap(frame);
    }
    frame.clear();
    breathe();
  }

  bool pollEvent(InputEvent &event) override;

  bool readHeld(HeldInput &held_now) override {
    held_now = held;
    return true;
  }

  void setKeyRepeat(bool on) override { key_repeat = on; }

 private:
  /// Yields to the page when the engine has not slept for a while, so that the page
  /// stays responsive (and shows the frames) during a replay at full speed. A hidden page
  /// shows nothing and its timers are slowed to one a second or less: it gets its turn
  /// through a message instead, so that the replay runs on at full speed to its end.
  void breathe() {
    const double now = emscripten_get_now();
    if (now - last_breath < MAX_BUSY_MILLISECONDS) return;
    if (kx_web_hidden())
      kx_web_yield();
    else
      emscripten_sleep(0);
    last_breath = emscripten_get_now();
  }

  std::vector<float> frame;
  std::vector<float> shown;
  HeldInput held;
  bool key_repeat = true;
  double last_breath = 0;
};

bool WebBackend::pollEvent(InputEvent &event) {
  int ints[2] = {};
  float floats[2] = {};
  char code[32] = {};
  while (int kind = kx_web_next_event(ints, floats, code, sizeof code)) {
    event = InputEvent();
    switch (kind) {
      case KEY_DOWN:
      case KEY_UP: {
        const KeyInfo &key = webKey(code);
        const bool down = kind == KEY_DOWN;
        if (down && ints[0] != 0 && !key_repeat) continue;  // the browser's own repeat
        if (isPolledKey(key.key)) held.keys[key.key] = down;
        event.kind = down ? InputEvent::Kind::KEY_PRESSED : InputEvent::Kind::KEY_RELEASED;
        event.key = key.key;
        event.key_name = key.name;
        if (down) {
          // A press brings its character as x and Shift, Ctrl and Alt (1, 2, 4) as button.
          const float typed = floats[0];
          const bool text = typed >= 32 && typed <= 0x10ffff && !(typed >= 0x7f && typed < 0xa0);
          event.character = text ? static_cast<char32_t>(typed) : 0;
          event.shift = (ints[1] & 1) != 0;
          event.control = (ints[1] & 2) != 0;
          event.alt = (ints[1] & 4) != 0;
        }
        return true;
      }
      case POINTER_MOVE:
        held.pointer_x = floats[0];
        held.pointer_y = floats[1];
        event.position = Vector(floats[0], floats[1]);
        event.kind = InputEvent::Kind::MOUSE_MOVED;
        return true;
      case BUTTON_DOWN:
      case BUTTON_UP: {
        const Mouse::Button button = buttonOf(ints[1]);
        const int index = heldIndex(button);
        held.pointer_x = floats[0];
        held.pointer_y = floats[1];
        event.position = Vector(floats[0], floats[1]);
        if (index >= 0) held.buttons[index] = kind == BUTTON_DOWN;
        if (kind == BUTTON_UP) continue;  // releases are not the engine's events
        event.kind = InputEvent::Kind::MOUSE_CLICKED;
        event.button = button;
        return true;
      }
      default:
        continue;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<DisplayBackend> openWindowBackend(int &width, int &height) {
  const Config &config = Config::getInstance();
  const LogManager &log_manager = LogManager::getInstance();
  // The page's canvas has the configured size in the engine's pixels (the desktop's
  // size makes no sense in a page: 0 gives the default window's).
  if (width <= 0) width = 1024;
  if (height <= 0) height = 768;
  if (width > 8192 || height > 8192) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Error! Cannot make a window of %d x %d pixels (each side 0 for "
        "the desktop's, or 1 to %d).",
        width, height, 8192);
    return nullptr;
  }
  if (!isRegularFile(config.getFontFile())) {
    log_manager.writeLog("DisplayManager::startUp(): Error! Unable to open font from file '%s'.",
                         config.getFontFile().c_str());
    return nullptr;
  }
  unsigned char red = 0, green = 0, blue = 0;
  colorToRGB(config.getWindowBackgroundColor(), red, green, blue);
  if (kx_web_open(width, height, config.getWindowHorizontalChars(), config.getWindowVerticalChars(),
                  config.getFontScale(), red << 16 | green << 8 | blue,
                  config.getFontFile().c_str()) != 0) {
    log_manager.writeLog("DisplayManager::startUp(): Error! Unable to open font from file '%s'.",
                         config.getFontFile().c_str());
    return nullptr;
  }
  return std::make_unique<WebBackend>();
}

std::unique_ptr<DisplayBackend> openTerminalBackend(int, int, float, float) {
  LogManager::getInstance().writeLog(
      "DisplayManager::startUp(): Error! There is no terminal in the browser.");
  return nullptr;
}

bool terminalTooSmall() {
  return false;
}

void restoreTerminal() {}

}  // namespace kx

/// The text form of the screen being drawn, for the page's tests (window.kx.screenText).
// NOLINTNEXTLINE(readability-identifier-naming): a C name the page calls
extern "C" EMSCRIPTEN_KEEPALIVE const char *kx_screen_text() {
  static std::string text;
  text = kx::DisplayManager::getInstance().getScreenText();
  return text.c_str();
}

/// The game loop's step count, for the page's figures (window.kx.steps).
// NOLINTNEXTLINE(readability-identifier-naming): a C name the page calls
extern "C" EMSCRIPTEN_KEEPALIVE int kx_step_count() {
  return kx::GameManager::getInstance().getStepCount();
}
