// Contents
//   [SECTION] Terminal state and restoring it (signal-safe)
//   [SECTION] Signal handlers: installed over the quit handlers, removed in reverse
//   [SECTION] Stopped and continued: the shell gets its terminal while the game is stopped
//   [SECTION] TerminalBackend: present the screen as ANSI, read keys and mouse
//   [SECTION] Opening the terminal: size check, raw mode, alternate screen

#include "backends/terminal/TerminalBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backends/terminal/TerminalInput.h"
#include "core/Config.h"
#include "core/LogManager.h"
#include "core/internal/QuitRequest.h"
#include "graphics/internal/AnsiScreen.h"

// The terminal front end. The terminal is restored by restoreTerminal(), which only
// uses async-signal-safe calls on state kept in plain globals, so that the display's
// shut-down, the exit handler and the signal handlers can all run it.

namespace kx {

namespace {

// Taking the terminal: alternate screen, hidden cursor, no line wrap, mouse reports of
// presses, releases and motion in SGR form, then a query whether the terminal speaks the
// kitty keyboard protocol (the answer arrives with the input).
const char ENTER_SEQUENCE[] =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[0m\x1b[H\x1b[2J"
    "\x1b[?u";
// Asking for every key as a code, with presses, repeats and releases.
const char PROTOCOL_ON[] = "\x1b[>11u";
const char PROTOCOL_OFF[] = "\x1b[<u";
const char LEAVE_SEQUENCE[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";

volatile sig_atomic_t g_active = 0;     // the game holds the terminal
volatile sig_atomic_t g_protocol = 0;   // the keyboard protocol was switched on
volatile sig_atomic_t g_suspended = 0;  // given back while the game is stopped
volatile sig_atomic_t g_repaint = 0;    // the screen must be painted whole
// The terminal: /dev/tty for both, or the standard input and output when the process has
// no controlling terminal (copies of fds 0 and 1).
int g_in = -1;
int g_out = -1;
struct termios g_saved;
struct termios g_raw;
bool g_too_small = false;
bool g_handlers_installed = false;

const int HANDLED_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                               SIGABRT, SIGBUS,  SIGFPE, SIGILL};
constexpr int SIGNAL_COUNT = sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0];
struct sigaction g_previous[SIGNAL_COUNT];
const int JOB_SIGNALS[] = {SIGTSTP, SIGCONT};
constexpr int JOB_SIGNAL_COUNT = sizeof JOB_SIGNALS / sizeof JOB_SIGNALS[0];
struct sigaction g_previous_job[JOB_SIGNAL_COUNT];
bool g_job_handled[JOB_SIGNAL_COUNT] = {};

// False when the terminal refused the bytes (EIO once it is gone).
bool writeRaw(int fd, const char *data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

void onSignal(int sig, siginfo_t *info, void *context) {
  const int saved_errno = errno;
  restoreTerminal();
  int index = 0;
  while (index < SIGNAL_COUNT && HANDLED_SIGNALS[index] != sig) index++;
  if (index < SIGNAL_COUNT) {
    const struct sigaction &previous = g_previous[index];
    const bool fatal = sig != SIGINT && sig != SIGTERM && sig != SIGHUP && sig != SIGQUIT;
    const bool ignored = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
    const bool own_handler = (previous.sa_flags & SA_SIGINFO)
                                 ? previous.sa_sigaction != nullptr
                                 : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
    if (!fatal && own_handler) {
      // The program's own handler (which may end the game loop cleanly) runs as before.
      if (previous.sa_flags & SA_SIGINFO)
        previous.sa_sigaction(sig, info, context);
      else
        previous.sa_handler(sig);
    } else if (!(ignored && !fatal)) {
      // Whatever was there before (the default action, or a handler for fatal signals
      // such as a sanitizer's) gets the signal again, now that the terminal is back.
      if (ignored) {
        signal(sig, SIG_DFL);
      } else {
        sigaction(sig, &previous, nullptr);
      }
      raise(sig);
    }
  }
  errno = saved_errno;
}

// ---- Stopped and continued ----
// A stop from outside (kill -TSTP; Ctrl+Z is only a key in raw mode) gives the shell its
// terminal back before the process stops; when it is continued in the foreground the game
// takes the terminal again and paints it whole on its next frame. Continued in the
// background, it waits (drawing nothing, reading nothing) until it is in the foreground.
// Everything here is async-signal-safe.

void suspendTerminal() {
  if (!g_active) return;
  restoreTerminal();
  g_suspended = 1;
}

// True when the game may use the terminal: it is in the terminal's foreground process
// group, or the terminal is not the process's controlling one (no job control there).
bool inForeground() {
  const pid_t group = tcgetpgrp(g_in);
  return group == getpgrp() || (group == -1 && errno == ENOTTY);
}

void resumeTerminal() {
  if (!g_suspended || g_in < 0 || !inForeground()) return;
  g_suspended = 0;
  tcsetattr(g_in, TCSANOW, &g_raw);
  g_active = 1;
  // The same sequence as at the start: it asks again for the keyboard protocol, which
  // the answer switches back on.
  writeRaw(g_out, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
  g_repaint = 1;
}

void onContinue(int) {
  const int saved_errno = errno;
  resumeTerminal();
  errno = saved_errno;
}

void onStop(int sig) {
  const int saved_errno = errno;
  suspendTerminal();
  // Stop with the default action: it is put back, the signal raised again (held while
  // this handler runs) and let through; the process stops inside sigprocmask and goes on
  // from there when continued.
  struct sigaction ours, stop_now;
  std::memset(&stop_now, 0, sizeof stop_now);
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(sig, &stop_now, &ours);
  raise(sig);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  sigaction(sig, &ours, nullptr);
  resumeTerminal();  // when continuing did not already
  errno = saved_errno;
}

void installJobHandlers() {
  for (int i = 0; i < JOB_SIGNAL_COUNT; i++) {
    struct sigaction current;
    // A stop signal the program was started to ignore stays ignored.
    g_job_handled[i] = sigaction(JOB_SIGNALS[i], nullptr, &current) == 0 &&
                       ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_IGN);
    if (!g_job_handled[i]) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = JOB_SIGNALS[i] == SIGTSTP ? onStop : onContinue;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(JOB_SIGNALS[i], &action, &g_previous_job[i]);
  }
}

void removeJobHandlers() {
  for (int i = 0; i < JOB_SIGNAL_COUNT; i++) {
    struct sigaction current;
    if (g_job_handled[i] && sigaction(JOB_SIGNALS[i], nullptr, &current) == 0 &&
        !(current.sa_flags & SA_SIGINFO) &&
        (current.sa_handler == onStop || current.sa_handler == onContinue))
      sigaction(JOB_SIGNALS[i], &g_previous_job[i], nullptr);
    g_job_handled[i] = false;
  }
  g_suspended = 0;
}

// Installed when the front end opens, over the game manager's quit handlers (installed
// at the engine's start-up): a quit signal first puts the terminal back, then reaches the
// quit handler, which ends the loop cleanly; fatal signals put the terminal back and go
// on to what was there before (the default action, or a sanitizer). removeHandlers runs
// at the display's shut-down, before the game manager releases its own, and puts back
// only the handlers that are still ours. The exit handler stays for the whole process.
void installHandlers() {
  if (g_handlers_installed) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < SIGNAL_COUNT; i++) sigaction(HANDLED_SIGNALS[i], &action, &g_previous[i]);
  installJobHandlers();
  g_handlers_installed = true;
  static bool exit_handler = false;
  if (!exit_handler) {
    std::atexit(restoreTerminal);
    exit_handler = true;
  }
}

void removeHandlers() {
  if (!g_handlers_installed) return;
  for (int i = 0; i < SIGNAL_COUNT; i++) {
    struct sigaction current;
    // Only put back what is still ours: a handler installed later stays.
    if (sigaction(HANDLED_SIGNALS[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
        current.sa_sigaction == onSignal)
      sigaction(HANDLED_SIGNALS[i], &g_previous[i], nullptr);
  }
  removeJobHandlers();
  g_handlers_installed = false;
}

bool terminalSize(int fd, int &columns, int &rows) {
  struct winsize size;
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class TerminalBackend : public DisplayBackend {
 public:
  TerminalBackend(int columns, int rows, float width, float height, int key_delay, int key_repeat)
      : game_columns(columns),
        game_rows(rows),
        cell_width(width),
        cell_height(height),
        tracker(key_delay, key_repeat) {}
  ~TerminalBackend() override {
    restoreTerminal();
    removeHandlers();
    if (g_out >= 0 && g_out != g_in) ::close(g_out);
    if (g_in >= 0) ::close(g_in);
    g_in = -1;
    g_out = -1;
    logFigures();
  }

  bool showsFrames() const override { return true; }
  void drawGlyph(const GlyphDraw &) override {}
  void drawFigure(const FigureDraw &) override {}  // figures have no cells
  void present(const Screen &screen) override;
  bool pollEvent(InputEvent &event) override;
  bool readHeld(HeldInput &held) override;
  void setKeyRepeat(bool) override {}

  int terminal_columns = 0;
  int terminal_rows = 0;

 private:
  void pump();
  void queueMouse(const TerminalToken &token);
  // The terminal is gone (end of its input, or it refuses what is written): the game
  // ends as on a hang-up.
  void lost(const char *what);
  void queueKey(const KeyTracker::Change &change);
  void logFigures() const;

  int game_columns;
  int game_rows;
  float cell_width;
  float cell_height;
  AnsiPainter painter;
  std::string out;
  bool small_shown = false;
  TerminalInputParser parser;
  KeyTracker tracker;
  std::vector<TerminalToken> tokens;
  std::vector<KeyTracker::Change> changes;
  std::deque<InputEvent> queue;
  bool pumped = false;
  bool buttons[3] = {};
  int pointer_column = 0;
  int pointer_row = 0;
  std::vector<int> frame_bytes;  // bytes written per frame, for the figures at the end
};

void TerminalBackend::present(const Screen &screen) {
  if (g_suspended) resumeTerminal();  // continued in the background, now in the foreground
  if (!g_active) return;
  out.clear();
  if (g_repaint) {
    g_repaint = 0;
    painter.invalidate();
    small_shown = false;
  }
  int columns = terminal_columns, rows = terminal_rows;
  if (terminalSize(g_out, columns, rows) &&
      (columns != terminal_columns || rows != terminal_rows)) {
    terminal_columns = columns;
    terminal_rows = rows;
    painter.invalidate();  // a resized terminal is painted whole
    small_shown = false;
  }
  if (terminal_columns < game_columns || terminal_rows < game_rows) {
    if (!small_shown) {
      char message[160];
      std::snprintf(message, sizeof message,
                    "\x1b[0m\x1b[H\x1b[2JTerminal too small: the game needs %dx%d, this is %dx%d.",
                    game_columns, game_rows, terminal_columns, terminal_rows);
      out = message;
      small_shown = true;
    }
  } else {
    painter.update(screen, out);
  }
  if (!out.empty() && !writeRaw(g_out, out.data(), out.size())) {
    lost(std::strerror(errno));
    return;
  }
  if (frame_bytes.size() < 1000000) frame_bytes.push_back(static_cast<int>(out.size()));
}

void TerminalBackend::logFigures() const {
  if (frame_bytes.empty()) return;
  std::vector<int> sorted = frame_bytes;
  std::sort(sorted.begin(), sorted.end());
  long long total = 0;
  int empty = 0;
  for (int b : sorted) {
    total += b;
    if (b == 0) empty++;
  }
  LogManager::getInstance().writeLog(
      "TerminalBackend: %d frames, %lld bytes written, median %d bytes per frame, %d frames "
      "without output.",
      static_cast<int>(sorted.size()), total, sorted[sorted.size() / 2], empty);
}

void TerminalBackend::lost(const char *what) {
  LogManager::getInstance().writeLog("TerminalBackend: the terminal is gone (%s).", what);
  restoreTerminal();  // where it still exists
  requestQuit(EXIT_STATUS_SIGNAL_BASE + SIGHUP);
}

void TerminalBackend::queueKey(const KeyTracker::Change &change) {
  InputEvent event;
  event.kind = change.pressed ? InputEvent::Kind::KEY_PRESSED : InputEvent::Kind::KEY_RELEASED;
  event.key = change.key;
  event.key_name = change.name;
  event.character = change.character;
  event.shift = change.shift;
  event.control = change.control;
  event.alt = change.alt;
  queue.push_back(event);
}

// A mouse report: a move when the pointer changed cell (or moved, or the wheel turned),
// and a click when a button went down.
void TerminalBackend::queueMouse(const TerminalToken &token) {
  const bool moved = token.column != pointer_column || token.row != pointer_row;
  pointer_column = token.column;
  pointer_row = token.row;
  InputEvent event;
  // In pixels, as every front end hands them over: the input manager's cells are the
  // pixels over the cell's size, which in single precision is not always the column
  // itself (1024 pixels over 80 columns, say), and games have always had that value.
  event.position = Vector(static_cast<float>(token.column) * cell_width,
                          static_cast<float>(token.row) * cell_height);
  const int button = token.mouse_code & 3;
  const bool wheel = (token.mouse_code & 64) != 0;
  const bool motion = (token.mouse_code & 32) != 0;
  if (moved || motion || wheel) {
    event.kind = InputEvent::Kind::MOUSE_MOVED;
    queue.push_back(event);
  }
  if (wheel || motion || button == 3) return;
  // SGR reports number the buttons left 0, middle 1, right 2.
  static const Mouse::Button button_of[] = {Mouse::LEFT, Mouse::MIDDLE, Mouse::RIGHT};
  static const int held_index[] = {0, 2, 1};  // LEFT, RIGHT, MIDDLE order of HeldInput
  buttons[held_index[button]] = !token.mouse_release;
  if (!token.mouse_release) {
    event.kind = InputEvent::Kind::MOUSE_CLICKED;
    event.button = button_of[button];
    queue.push_back(event);
  }
}

void TerminalBackend::pump() {
  if (!g_active) return;
  tokens.clear();
  char buffer[4096];
  // A bounded number of reads per frame: a flood of input cannot hold the loop.
  // With VMIN and VTIME 0 a read gives 0 both when nothing came and at the end of the
  // input, so poll tells them apart: a terminal that is gone (hung up, or a pty whose
  // other side closed) reports a hang-up or an error, and its reads fail or give 0.
  for (int reads = 0; reads < 16; reads++) {
    struct pollfd ready = {g_in, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = (ready.revents & POLLIN) ? ::read(g_in, buffer, sizeof buffer) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n > 0) {
      parser.feed(buffer, static_cast<std::size_t>(n), tokens);
      continue;
    }
    if (n < 0 || (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      lost(n < 0 ? std::strerror(errno) : "end of input");
      return;
    }
    break;
  }
  parser.flush(tokens);
  const long long now = nowMs();
  bool interrupt = false;
  for (const TerminalToken &token : tokens) {
    switch (token.kind) {
      case TerminalToken::MOUSE:
        queueMouse(token);
        break;
      case TerminalToken::PROTOCOL:
        if (!g_protocol) {
          writeRaw(g_out, PROTOCOL_ON, sizeof PROTOCOL_ON - 1);
          g_protocol = 1;
        }
        break;
      case TerminalToken::INTERRUPT:
        interrupt = true;
        break;
      default:
        changes.clear();
        tracker.token(token, now, changes);
        for (const KeyTracker::Change &change : changes) queueKey(change);
        break;
    }
  }
  changes.clear();
  tracker.expire(now, changes);
  for (const KeyTracker::Change &change : changes) queueKey(change);
  // With the keyboard protocol Ctrl+C is a key report, not a signal: make it one.
  if (interrupt) raise(SIGINT);
}

bool TerminalBackend::pollEvent(InputEvent &event) {
  // The terminal is read again once what it gave has been taken (a step takes a bounded
  // number of events): a flood of input waits in the terminal, not in memory.
  if (!pumped && queue.empty()) {
    pump();
    pumped = true;
  }
  if (queue.empty()) return false;
  event = queue.front();
  queue.pop_front();
  return true;
}

bool TerminalBackend::readHeld(HeldInput &held) {
  pumped = false;  // the next frame reads the terminal again
  held = HeldInput();
  for (int k = 0; k <= Keyboard::BACKTICK; k++)
    held.keys[k] = tracker.isHeld(static_cast<Keyboard::Key>(k));
  for (int b = 0; b < 3; b++) held.buttons[b] = buttons[b];
  held.pointer_x = static_cast<float>(pointer_column) * cell_width;
  held.pointer_y = static_cast<float>(pointer_row) * cell_height;
  return true;
}

// The terminal to play in: /dev/tty for input and output (`in` and `out` the same), or
// copies of the standard input and output when the process has no controlling terminal
// (su -c, setsid, a service's pty) but both are a terminal. False after saying why not.
bool openTerminal(int &in, int &out) {
  const LogManager &log_manager = LogManager::getInstance();
  in = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  out = in;
  if (in >= 0) return true;
  const int tty_errno = errno;
  if (::isatty(0) && ::isatty(1)) {
    in = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    out = in < 0 ? -1 : ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (out < 0 && in >= 0) ::close(in);
    if (out < 0) in = -1;
  }
  if (in < 0) {
    log_manager.writeLog("DisplayManager::startUp(): Error! No terminal to play in (%s).",
                         std::strerror(tty_errno));
    std::fprintf(stderr, "No terminal to play in (%s).\n", std::strerror(tty_errno));
    return false;
  }
  log_manager.writeLog(
      "DisplayManager::startUp(): no controlling terminal (%s); playing on the standard input "
      "and output.",
      std::strerror(tty_errno));
  return true;
}

}  // namespace

bool terminalTooSmall() {
  return g_too_small;
}

void restoreTerminal() {
  if (!g_active) return;
  g_active = 0;
  if (g_protocol) writeRaw(g_out, PROTOCOL_OFF, sizeof PROTOCOL_OFF - 1);
  g_protocol = 0;
  writeRaw(g_out, LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
  tcsetattr(g_in, TCSANOW, &g_saved);
}

std::unique_ptr<DisplayBackend> openTerminalBackend(int columns, int rows, float cell_width,
                                                    float cell_height) {
  const LogManager &log_manager = LogManager::getInstance();
  g_too_small = false;
  if (g_active) {
    log_manager.writeLog("DisplayManager::startUp(): Error! The terminal is already in use.");
    return nullptr;
  }
  int fd = -1, out_fd = -1;
  if (!openTerminal(fd, out_fd)) return nullptr;
  const auto close_terminal = [&fd, &out_fd] {
    if (out_fd != fd) ::close(out_fd);
    ::close(fd);
  };
  int terminal_columns = 0, terminal_rows = 0;
  struct termios saved;
  if (!terminalSize(out_fd, terminal_columns, terminal_rows) || tcgetattr(fd, &saved) != 0) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Error! Cannot read the terminal's size or settings.");
    std::fprintf(stderr, "Cannot read the terminal's size or settings.\n");
    close_terminal();
    return nullptr;
  }
  if (terminal_columns < columns || terminal_rows < rows) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Error! Terminal too small: the game needs %dx%d characters, "
        "the terminal has %dx%d.",
        columns, rows, terminal_columns, terminal_rows);
    std::fprintf(stderr,
                 "Terminal too small: the game needs %dx%d characters (columns x rows), the "
                 "terminal has %dx%d.\n",
                 columns, rows, terminal_columns, terminal_rows);
    g_too_small = true;
    requestQuit(EXIT_STATUS_TERMINAL_TOO_SMALL);  // the program's exit status says so
    close_terminal();
    return nullptr;
  }

  // Raw input, but Ctrl+C, Ctrl+\ still raise their signals; Ctrl+Z is only a key (a
  // stopped game would leave the terminal raw).
  struct termios raw = saved;
  raw.c_iflag &=
      static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
  raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));
  raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  g_in = fd;
  g_out = out_fd;
  g_saved = saved;
  g_raw = raw;
  installHandlers();
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    log_manager.writeLog("DisplayManager::startUp(): Error! Cannot put the terminal in raw mode.");
    removeHandlers();
    close_terminal();
    g_in = -1;
    g_out = -1;
    return nullptr;
  }
  g_active = 1;
  writeRaw(out_fd, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
  const Config &config = Config::getInstance();
  auto backend = std::make_unique<TerminalBackend>(columns, rows, cell_width, cell_height,
                                                   config.getTerminalKeyDelay(),
                                                   config.getTerminalKeyRepeat());
  backend->terminal_columns = terminal_columns;
  backend->terminal_rows = terminal_rows;
  log_manager.writeLog(1, "DisplayManager::startUp(): playing in a %dx%d terminal.",
                       terminal_columns, terminal_rows);
  return backend;
}

}  // namespace kx
