#pragma once
/// \file
/// Config: the engine's start-up settings, read once from a key:value file.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/Color.h"

namespace kx {

/// How the configuration reader turns a key's value into its setting.
enum class ConfigKind {
  INT,           ///< the leading whole number, as the C library reads it (none gives 0)
  POSITIVE,      ///< a whole number above 0; any other value is refused
  PORT,          ///< a TCP port, 0 to 65535; any other value is refused
  FLOAT,         ///< a number, as the C library reads it
  COLOR,         ///< a colour name in lower case; any other value is refused
  STYLE,         ///< a whole number other than 0, or "none" for 0; 0 is refused
  STATE,         ///< "default" (0) or "fullscreen" (1); any other value is refused
  BOOL,          ///< exactly "true" is true, any other value false
  TEXT,          ///< the value as written, blanks removed
  DISPLAY,       ///< "window" or "terminal"; any other value is refused
  NON_NEGATIVE,  ///< a whole number, 0 or above; any other value is refused (added last,
                 ///< so that the values before it stay)
};

/// One key of the configuration file: what it is called, how its value reads, its
/// default as a file would write it, and what it means (one line of Markdown).
struct ConfigKey {
  const char *name;
  ConfigKind kind;
  const char *default_value;
  const char *meaning;
};

/// The largest configuration file read, in bytes; a larger file is ignored whole.
const std::size_t MAX_CONFIG_FILE_SIZE = std::size_t{1024} * 1024;

/// Holds the start-up settings. Every setting has a default; `loadConfig` applies a
/// comma-separated key:value text, by default the contents of "kx-config.txt"
/// (or the file named by "KESTRIX_CONFIG").
///
/// Lifetime: the settings last from the game manager's start-up, which reads the file,
/// to the end of its shut-down, which restores the defaults. Settings applied before the
/// start-up are kept (the file is read on top of them); a second start-up in the same
/// process begins again from the defaults.
class Config {
 public:
  static Config &getInstance();
  Config(const Config &) = delete;
  void operator=(const Config &) = delete;

  /// Applies settings from a key:value text; an empty text reads the configuration file.
  void loadConfig(std::string text = "");
  /// Reads the configuration file into one key:value text: comment and empty lines
  /// skipped, the rest joined. Empty when there is no file.
  std::string readConfig() const;
  /// Writes every setting to the log, at level 1.
  void dump() const;
  /// Restores every default and drops the override; the game manager's shut-down ends
  /// with it.
  void reset();
  /// Settings, as a key:value text, that win over the configuration file's whenever the
  /// file is read (a program's command-line options, a replay's recorded seed).
  void setOverride(std::string text) { override_text = std::move(text); }
  const std::string &getOverride() const { return override_text; }

  /// Every key the engine reads, in the order `loadConfig` looks them up. The reader,
  /// the defaults, `kx-config check` and the documented table of keys all come from it.
  static const std::vector<ConfigKey> &keys();

  int getWindowHorizontalPixels() const { return window_horizontal_pixels; }
  int getWindowVerticalPixels() const { return window_vertical_pixels; }
  int getWindowHorizontalChars() const { return window_horizontal_chars; }
  int getWindowVerticalChars() const { return window_vertical_chars; }
  int getWindowStyle() const { return window_style; }
  int getWindowState() const { return window_state; }
  Color getWindowBackgroundColor() const { return window_background_color; }
  int getFrameTime() const { return frame_time; }
  float getFontScale() const { return font_scale; }
  std::string getWindowTitle() const { return window_title; }
  bool getShowMouse() const { return show_mouse; }
  bool getHeadless() const { return headless; }
  std::string getFontFile() const { return font_file; }
  std::string getLogfile() const { return logfile; }
  int getRandomSeed() const { return random_seed; }
  bool getNetworking() const { return networking; }
  /// The most bytes that may wait to be sent on one network connection; a connection
  /// whose waiting bytes would pass it is closed ("network_max_pending", 1 MiB by default).
  int getNetworkMaxPending() const { return network_max_pending; }
  /// The longest framed message a peer may send, in bytes; a longer one ends its
  /// connection ("network_max_message", 16 MiB by default).
  int getNetworkMaxMessage() const { return network_max_message; }
  /// How long `NetworkManager::connect` waits for a peer by default, in milliseconds
  /// ("network_connect_timeout", 5000 by default).
  int getNetworkConnectTimeout() const { return network_connect_timeout; }
  int getGridWidth() const { return grid_width; }
  int getGridHeight() const { return grid_height; }
  /// True when "display" is "terminal": the game shows in the terminal it runs in.
  bool getTerminal() const { return terminal; }
  /// Milliseconds without a byte after a key's first byte, and after a repeat, before a
  /// terminal key counts as released ("terminal_key_delay", "terminal_key_repeat").
  int getTerminalKeyDelay() const { return terminal_key_delay; }
  int getTerminalKeyRepeat() const { return terminal_key_repeat; }
  /// Key repeat, on every front end, in milliseconds: how long a polled key is held
  /// before its first repeated KEY_PRESSED, then the time between repeats
  /// ("key_repeat_delay", "key_repeat_interval"). 0, the default, for either turns
  /// repeat off.
  int getKeyRepeatDelay() const { return key_repeat_delay; }
  int getKeyRepeatInterval() const { return key_repeat_interval; }
  /// TCP port for viewers; 0 (the default) for none ("spectate_port").
  int getSpectatePort() const { return spectate_port; }
  std::string getSpectateAddress() const { return spectate_address; }
  int getSpectateMaxViewers() const { return spectate_max_viewers; }
  /// Bytes waiting for one viewer beyond which it is disconnected.
  int getSpectateMaxPending() const { return spectate_max_pending; }
  /// Host names, separated by ';', of the pages whose WebSocket may watch; `*` (the
  /// default) for any ("spectate_origins").
  std::string getSpectateOrigins() const { return spectate_origins; }

 private:
  Config();

  struct Setting;
  static const std::vector<Setting> &settings();
  /// Converts the value and stores it; false, with the setting unchanged, when refused.
  bool apply(const Setting &setting, const std::string &value);

  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  int window_style;
  int window_state;
  Color window_background_color;
  int frame_time;
  float font_scale;
  std::string window_title;
  bool show_mouse;
  bool headless;
  std::string font_file;
  std::string logfile;
  int random_seed;
  bool networking;
  int network_max_pending;
  int network_max_message;
  int network_connect_timeout;
  int grid_width;
  int grid_height;
  bool terminal;
  int terminal_key_delay;
  int terminal_key_repeat;
  int key_repeat_delay;
  int key_repeat_interval;
  int spectate_port;
  std::string spectate_address;
  int spectate_max_viewers;
  int spectate_max_pending;
  std::string spectate_origins;
  std::string override_text;
};

/// The value stored under `key` in a "key:value,key:value" text, or "" when there is none.
/// White space anywhere in the text is ignored; the first entry with the key wins.
std::string match(std::string text, std::string key);

}  // namespace kx
