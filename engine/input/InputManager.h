#pragma once
/// \file
/// InputManager: turns window events and held keys and buttons into engine events.

#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/InputEvent.h"  // StepEvent
#include "core/Manager.h"
#include "core/Vector.h"

namespace kx {

/// Once per frame takes the display window's queued events (key presses and releases,
/// mouse clicks and moves, window close), at most 256 of them (what one step of a replay
/// file may hold; more wait for the next frames, in order), then polls the mouse buttons
/// and a fixed set of keys and sends MOUSE_HELD and KEY_HELD events for those that are down.
/// With "key_repeat_delay" and "key_repeat_interval" set, a polled key held long enough
/// gets a repeated KEY_PRESSED (`EventKeyboard::isRepeat`) just before its KEY_HELD.
/// Objects receive them through their interest in "kx-keyboard" and "kx-mouse".
class InputManager : public Manager {
 public:
  static InputManager &getInstance();
  InputManager(const InputManager &) = delete;
  void operator=(const InputManager &) = delete;

  /// Needs the display manager started first; turns the window's key repeat off.
  /// Returns 0, or -1.
  int startUp() override;
  /// Turns the window's key repeat back on.
  void shutDown() override;
  /// "kx-keyboard" and "kx-mouse".
  bool isValid(std::string event_type) const override;
  /// Reads and dispatches this frame's input (from the replay file when one plays): at
  /// most 256 events, the rest left queued for the next frames. A window close request
  /// sets game over and drops the rest of the frame's input.
  void getInput();

  /// Polling, beside the events. Each answer is the state as of the latest input read:
  /// read in a "kx-step" handler (which runs before the frame's input), it is the
  /// previous frame's. Live, recorded and replayed runs give the same answers.
  ///
  /// True while the key is down (the keys that KEY_HELD events cover; F11, F12, BACKTICK,
  /// the keys after it (HOME to NUMPAD_DECIMAL) and UNDEFINED_KEY are never down). In a terminal a
  /// tap counts as held for a while
  /// ("terminal_key_delay", 500 ms by default): act once per tap with `wasKeyPressed`.
  bool isKeyDown(Keyboard::Key key) const;
  /// True while the button (LEFT, RIGHT, MIDDLE) is down.
  bool isButtonDown(Mouse::Button button) const;
  /// Where the pointer is, in view cells: where the latest mouse event (a move, a click,
  /// a held button) put it; (0, 0) before the first.
  Vector getPointer() const { return pointer_at; }
  /// True when the latest input brought a KEY_PRESSED for the key: once per press, on
  /// every front end, in the window and in a terminal alike (for every engine key, the
  /// unpolled ones too). A repeated press (see `repeatStep`) counts too.
  bool wasKeyPressed(Keyboard::Key key) const;

  /// Key repeat, from steps and not the clock, so a replay repeats alike. A polled key
  /// down on `held_steps` consecutive steps (1 on the first) has been held
  /// (held_steps - 1) x frame_time ms; it repeats on the step where that time first
  /// reaches `delay`, then each time it passes one more `interval`, at most once a step.
  /// True when the step is such a step. Either setting 0 (or a frame time of 0 or less)
  /// turns repeat off.
  static bool repeatStep(int delay, int interval, int frame_time, int held_steps);

 private:
  InputManager();
  /// Delivers one event; false for a window close, after setting game over.
  bool deliver(const StepEvent &event);
  /// Delivers the held buttons, then the held keys (indexed by engine key).
  void deliverHeld(const bool *keys, const bool *buttons, Vector at);
  /// Forgets every key, button and press (nothing held, pointer at the origin).
  void clearPolled();

  static const int POLLED_KEYS = Keyboard::KEY_VALUES;
  bool keys_down[POLLED_KEYS] = {};
  bool keys_pressed[POLLED_KEYS] = {};
  /// Consecutive steps each key has been down at the poll (0 when up).
  int held_steps[POLLED_KEYS] = {};
  /// What each key's last real press typed, for its repeats.
  struct Typed {
    char32_t character = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
  };
  Typed last_typed[POLLED_KEYS];
  bool buttons_down[3] = {};
  Vector pointer_at;
};

}  // namespace kx
