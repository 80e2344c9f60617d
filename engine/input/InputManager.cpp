#include "input/InputManager.h"

#include <climits>
#include <cstring>

#include "backends/DisplayBackend.h"
#include "core/Config.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "core/Replay.h"
#include "core/internal/KeyTable.h"
#include "core/internal/ReplayFile.h"
#include "core/utility.h"
#include "graphics/DisplayManager.h"

namespace kx {

namespace {

// Position i here is slot i of the button arrays, in the backend's held state, the recording and
// buttons_down alike, so a reordering must reach all of them.
const Mouse::Button BUTTON_ORDER[] = {Mouse::LEFT, Mouse::RIGHT, Mouse::MIDDLE};

}  // namespace

EventKeyboard keyboardEvent(Keyboard::Key key, const char *key_name) {
  const LogManager &log_manager = LogManager::getInstance();
  EventKeyboard keyboard_event;
  // An unknown key is only logged; the event is still returned, carrying UNDEFINED_KEY.
  if (key == Keyboard::UNDEFINED_KEY)
    log_manager.writeLog(1, "InputManager::toEventKeyboard(): Warning key '%s' not handled.",
                         key_name);
  keyboard_event.setKey(key);
  log_manager.writeLog(15, "InputManager::toEventKeyboard(): Keyboard event '%s' (%s)",
                       toString(key).c_str(), key_name);
  return keyboard_event;
}

InputManager::InputManager() {
  setType("InputManager");
}

InputManager &InputManager::getInstance() {
  static InputManager input_manager;
  return input_manager;
}

int InputManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  const LogManager &log_manager = LogManager::getInstance();
  // The front end of a display configured headless reads nothing and needs no display.
  DisplayBackend *p_backend = displayBackend();
  // Having no backend is an error only while DisplayManager is not started; otherwise the start
  // goes on with the warning below.
  if (!p_backend && !DisplayManager::getInstance().isStarted()) {
    log_manager.writeLog("InputManager::startUp(): Error! DisplayManager must be started first.");
    return -1;
  }
  if (p_backend)
    p_backend->startInput();
  else
    log_manager.writeLog(
        "InputManager::startUp(): Warning! DisplayManager null. Cannot disable keyboard repeat.");
  // Clears what an earlier run left, as shutDown does not touch the polled state.
  clearPolled();
  Manager::startUp();
  log_manager.writeLog(5, "InputManager::startUp(): successfully started.");
  return 0;
}

void InputManager::shutDown() {
  DisplayBackend *p_backend = displayBackend();
  if (p_backend) p_backend->stopInput();
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "InputManager::shutDown(): successfully stopped.");
}

bool InputManager::isValid(std::string event_type) const {
  return event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT;
}

void InputManager::getInput() {
  for (bool &pressed : keys_pressed) pressed = false;
  Replay &replay = Replay::getInstance();
  if (replay.isPlaying()) {
    // The recorded input, whatever the window and keyboard do; only closing the
    // window still ends the run.
    DisplayBackend *p_backend = displayBackend();
    InputEvent ignored;
    while (p_backend && p_backend->pollEvent(ignored)) {
      if (ignored.kind == InputEvent::Kind::CLOSED) {
        LogManager::getInstance().writeLog(
            1, "InputManager::getInput(): Window closed. Setting game over.");
        GameManager::getInstance().quit();
        return;
      }
    }
    const StepEvent *p_events = nullptr;
    int count = 0;
    const bool *p_keys = nullptr;
    const bool *p_buttons = nullptr;
    Vector pointer;
    replay.replayedInput(p_events, count, p_keys, p_buttons, pointer);
    for (int i = 0; i < count; i++)
      if (!deliver(p_events[i])) return;
    deliverHeld(p_keys, p_buttons, pointer);
    return;
  }

  DisplayBackend *p_backend = displayBackend();
  if (!p_backend) {
    LogManager::getInstance().writeLog(
        "InputManager::getInput(): DisplayManager unexpectedly returned null window!");
    return;
  }

  // A step takes at most as many events as a replay file may hold for one step; the rest
  // wait in the front end's queue, in order, for the next steps. So a flood of input is
  // spread over steps, live and recorded alike, and every recording replays.
  InputEvent input;
  int taken = 0;
  while (taken < MAX_EVENTS_PER_STEP && p_backend->pollEvent(input)) {
    taken++;
    StepEvent event = input;
    const bool mouse = input.kind == InputEvent::Kind::MOUSE_MOVED ||
                       input.kind == InputEvent::Kind::MOUSE_CLICKED;
    event.position = mouse ? pixelsToSpaces(input.position) : Vector();
    if (replay.isRecording()) replay.noteEvent(event);
    if (!deliver(event)) return;
  }

  HeldInput held;
  if (!p_backend->readHeld(held)) {  // a front end without input
    clearPolled();
    return;
  }
  const Vector pointer = pixelsToSpaces(Vector(held.pointer_x, held.pointer_y));
  if (replay.isRecording()) replay.noteHeld(held.keys, held.buttons, pointer);
  deliverHeld(held.keys, held.buttons, pointer);
}

bool InputManager::deliver(const StepEvent &event) {
  switch (event.kind) {
    case StepEvent::Kind::CLOSED:
      LogManager::getInstance().writeLog(
          1, "InputManager::getInput(): Window closed. Setting game over.");
      GameManager::getInstance().quit();  // from any state: no later loop runs
      return false;
    case StepEvent::Kind::KEY_PRESSED:
    case StepEvent::Kind::KEY_RELEASED: {
      if (event.kind == StepEvent::Kind::KEY_PRESSED && event.key >= 0 && event.key < POLLED_KEYS) {
        keys_pressed[event.key] = true;
        held_steps[event.key] = 0;  // a new press: its repeats count from this step
        last_typed[event.key] = Typed{event.character, event.shift, event.control, event.alt};
      }
      // A character typed without a key of the engine's is no unhandled key.
      const bool text_only = event.key == Keyboard::UNDEFINED_KEY && event.character != 0 &&
                             std::strcmp(event.key_name, TEXT_KEY_NAME) == 0;
      EventKeyboard keyboard_event =
          text_only ? EventKeyboard() : keyboardEvent(event.key, event.key_name);
      if (text_only)
        LogManager::getInstance().writeLog(15, "InputManager::getInput(): Character U+%04lX typed",
                                           static_cast<unsigned long>(event.character));
      keyboard_event.setKeyboardAction(event.kind == StepEvent::Kind::KEY_PRESSED ? KEY_PRESSED
                                                                                  : KEY_RELEASED);
      keyboard_event.setCharacter(event.character);
      keyboard_event.setShift(event.shift);
      keyboard_event.setControl(event.control);
      keyboard_event.setAlt(event.alt);
      onEvent(&keyboard_event);
      return true;
    }
    case StepEvent::Kind::MOUSE_MOVED:
    case StepEvent::Kind::MOUSE_CLICKED: {
      EventMouse mouse_event;
      const bool moved = event.kind == StepEvent::Kind::MOUSE_MOVED;
      pointer_at = event.position;
      mouse_event.setMouseAction(moved ? MOUSE_MOVED : MOUSE_CLICKED);
      mouse_event.setMouseButton(moved ? Mouse::UNDEFINED_MOUSE_BUTTON : event.button);
      mouse_event.setMousePosition(event.position);
      onEvent(&mouse_event);
      return true;
    }
  }
  return true;
}

void InputManager::deliverHeld(const bool *keys, const bool *buttons, Vector at) {
  // What polling answers until the next input: set before the held events go out.
  for (bool &down : keys_down) down = false;
  const KeyInfo *const table = keyTable();
  for (int i = 0; i < KEY_TABLE_SIZE; i++)
    if (table[i].polled) keys_down[table[i].key] = keys[table[i].key];
  for (int i = 0; i < 3; i++) buttons_down[i] = buttons[i];
  // The pointer is taken from the mouse's events (a move, a click, a held button): a
  // recording keeps those, so a replay answers alike.
  if (buttons[0] || buttons[1] || buttons[2]) pointer_at = at;
  // Held buttons: one event per button that is down, LEFT, RIGHT, MIDDLE in that order.
  EventMouse held_mouse;
  held_mouse.setMouseAction(MOUSE_HELD);
  held_mouse.setMousePosition(at);
  for (int i = 0; i < 3; i++) {
    if (!buttons[i]) continue;
    held_mouse.setMouseButton(BUTTON_ORDER[i]);
    onEvent(&held_mouse);
  }
  // Held keys, in the key table's order, each key's repeat (when due) before its held
  // event. The held time counts steps, so a replay repeats on the same steps.
  const Config &config = Config::getInstance();
  const int delay = config.getKeyRepeatDelay();
  const int interval = config.getKeyRepeatInterval();
  const int frame_time = config.getFrameTime();
  for (int i = 0; i < KEY_TABLE_SIZE; i++) {
    const Keyboard::Key key = table[i].key;
    if (!table[i].polled) continue;
    if (!keys[key]) {
      held_steps[key] = 0;
      continue;
    }
    if (held_steps[key] < INT_MAX) held_steps[key]++;
    if (repeatStep(delay, interval, frame_time, held_steps[key])) {
      keys_pressed[key] = true;
      const Typed &typed = last_typed[key];
      EventKeyboard repeated;
      repeated.setKey(key);
      repeated.setKeyboardAction(KEY_PRESSED);
      repeated.setCharacter(typed.character);
      repeated.setShift(typed.shift);
      repeated.setControl(typed.control);
      repeated.setAlt(typed.alt);
      repeated.setRepeat(true);
      onEvent(&repeated);
    }
    EventKeyboard held_key;
    held_key.setKey(key);
    held_key.setKeyboardAction(KEY_HELD);
    onEvent(&held_key);
  }
}

bool InputManager::repeatStep(int delay, int interval, int frame_time, int held_steps) {
  if (delay <= 0 || interval <= 0 || frame_time <= 0 || held_steps < 2) return false;
  // Repeats due after a held time: none before the delay, then one more per interval.
  const auto due = [=](long long held) { return held < delay ? 0 : 1 + (held - delay) / interval; };
  const long long now = static_cast<long long>(held_steps - 1) * frame_time;
  return due(now) > due(now - frame_time);
}

void InputManager::clearPolled() {
  for (int k = 0; k < POLLED_KEYS; k++) {
    keys_down[k] = keys_pressed[k] = false;
    held_steps[k] = 0;
    last_typed[k] = Typed();
  }
  for (bool &down : buttons_down) down = false;
  pointer_at = Vector();
}

bool InputManager::isKeyDown(Keyboard::Key key) const {
  // A key code outside the array answers false instead of reading past its end.
  return key >= 0 && key < POLLED_KEYS && keys_down[key];
}

bool InputManager::wasKeyPressed(Keyboard::Key key) const {
  return key >= 0 && key < POLLED_KEYS && keys_pressed[key];
}

bool InputManager::isButtonDown(Mouse::Button button) const {
  // The button's value is not used as an index but searched for to find its slot; a button that is
  // not listed is never down.
  for (int i = 0; i < 3; i++)
    if (BUTTON_ORDER[i] == button) return buttons_down[i];
  return false;
}

}  // namespace kx
