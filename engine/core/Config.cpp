/*
 * Turns comma-separated key:value text into the fields of the one shared Config. A single table
 * ties each key to its kind, default text and target field; reset, keys and loadConfig all walk
 * that table, so a new setting starts as a row there. Loading takes the caller's text or, when
 * that is empty, the override text followed by the configuration file, finds the value for each
 * key of the table and hands it to apply, which converts, checks and stores it. Refused values are
 * logged and loading goes on. The look-up exists twice, in parseEntries with lookUp and in match,
 * and both must read a text alike.
 */
#include "core/Config.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

#include "core/LogManager.h"
#include "core/internal/FileCheck.h"
#include "core/internal/Platform.h"
#include "core/utility.h"

namespace kx {

namespace {

const char *const DEFAULT_CONFIG_FILE = "kx-config.txt";

// Removes every white-space character.
std::string packText(const std::string &text) {
  // White space inside values goes too, not just around them: "window_title: My Game" is packed to
  // "window_title:MyGame".
  std::string packed;
  packed.reserve(text.size());
  // The cast matters for bytes beyond ASCII: std::isspace is undefined for a negative char other
  // than EOF, and UTF-8 bytes are negative where char is signed.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) packed += c;
  return packed;
}

// The key:value pairs of a text, in order, read as match() reads them (without its log).
std::vector<std::pair<std::string, std::string>> parseEntries(const std::string &text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Commas separate entries before colons are looked at, so a value cannot contain a comma; this
  // is why a list such as spectate_origins uses ';'.
  for (const std::string &item : split(packText(text), ',')) {
    std::vector<std::string> pieces = split(item, ':');
    // An item that yields no pieces ends the parse instead of being skipped, and entries after it
    // are not seen. match() stops at the same point, so the two must change together.
    if (pieces.empty()) break;
    // A key without a colon gets an empty value, which loadConfig treats as not given. Pieces
    // after the second are dropped. The value is copied out before pieces[0] is moved from.
    std::string val = pieces.size() > 1 ? pieces[1] : std::string();
    pairs.emplace_back(std::move(pieces[0]), std::move(val));
  }
  return pairs;
}

// The value of the first pair with the key, or "".
std::string lookUp(const std::vector<std::pair<std::string, std::string>> &pairs,
                   const std::string &key) {
  // The scan stops at the first hit, which is what lets the override text, placed in front, win
  // over the file. A later duplicate is not tried even if the first value is then refused.
  for (const auto &pair : pairs)
    if (pair.first == key) return pair.second;
  return "";
}

// Writes the message for a refused value, naming the setting.
void reportRefusal(const ConfigKey &key, const std::string &value) {
  const LogManager &log_manager = LogManager::getInstance();
  // Three kinds have a wording of their own; the others name the key, so a spectate_port of 70000
  // logs "Unsupported spectate_port '70000'".
  switch (key.kind) {
    case ConfigKind::COLOR:
      log_manager.writeLog("loadConfig(): Unsupported window color '%s'", value.c_str());
      break;
    case ConfigKind::STYLE:
      log_manager.writeLog("loadConfig(): Unsupported window style '%s'", value.c_str());
      break;
    case ConfigKind::STATE:
      log_manager.writeLog("loadConfig(): Unsupported window state '%s'", value.c_str());
      break;
    default:
      log_manager.writeLog("loadConfig(): Unsupported %s '%s'", key.name, value.c_str());
      break;
  }
}

}  // namespace

// One key and the field it sets: exactly one of the field pointers is set, the one
// its kind stores into.
struct Config::Setting {
  ConfigKey key;
  int Config::*number = nullptr;
  float Config::*real = nullptr;
  bool Config::*flag = nullptr;
  Color Config::*color = nullptr;
  std::string Config::*text = nullptr;

  // The type of the field passed in selects the constructor and so the one pointer that is set.
  // Nothing here compares it with the key's kind: a row pairing K::BOOL with an int field would
  // compile, and apply would then go through a null member pointer.
  Setting(ConfigKey k, int Config::*field) : key(k), number(field) {}
  Setting(ConfigKey k, float Config::*field) : key(k), real(field) {}
  Setting(ConfigKey k, bool Config::*field) : key(k), flag(field) {}
  Setting(ConfigKey k, Color Config::*field) : key(k), color(field) {}
  Setting(ConfigKey k, std::string Config::*field) : key(k), text(field) {}
};

// The key table: name, kind, default, meaning, field. The order is the order of look-up.
const std::vector<Config::Setting> &Config::settings() {
  using K = ConfigKind;
  // Built on the first call, so it is ready whenever the Config constructor needs it. Number-like
  // kinds, STYLE and STATE need an int field, BOOL and DISPLAY a bool. Defaults are written as
  // text because reset sends them through apply, without packText, so they must be in a form apply
  // accepts.
  static const std::vector<Setting> table = {
      {{"frame_time", K::INT, "33", "milliseconds per frame"}, &Config::frame_time},
      {{"font_scale", K::FLOAT, "2.0", "character size relative to the cell"}, &Config::font_scale},
      {{"window_horizontal_pixels", K::INT, "1024", "window width in pixels"},
       &Config::window_horizontal_pixels},
      {{"window_vertical_pixels", K::INT, "768", "window height in pixels"},
       &Config::window_vertical_pixels},
      {{"window_horizontal_chars", K::INT, "80", "window width in character cells"},
       &Config::window_horizontal_chars},
      {{"window_vertical_chars", K::INT, "24", "window height in character cells"},
       &Config::window_vertical_chars},
      {{"window_background_color", K::COLOR, "black", "colour the window is cleared to"},
       &Config::window_background_color},
      {{"window_style", K::STYLE, "5", "window decorations: title bar 1, resize 2, close 4"},
       &Config::window_style},
      {{"window_state", K::STATE, "default", "a normal window or the full screen"},
       &Config::window_state},
      {{"window_title", K::TEXT, "Kestrix", "window title"}, &Config::window_title},
      {{"show_mouse", K::BOOL, "false", "show the mouse cursor over the window"},
       &Config::show_mouse},
      {{"headless", K::BOOL, "false", "run without window, drawing or input"}, &Config::headless},
      {{"font_file", K::TEXT, "kx-font.ttf", "TrueType font for the characters"},
       &Config::font_file},
      {{"logfile", K::TEXT, "kestrix.log",
        "log file (the environment variable `KESTRIX_LOG` takes precedence)"},
       &Config::logfile},
      {{"random_seed", K::INT, "0", "0 seeds with the time, -1 leaves the generator unseeded"},
       &Config::random_seed},
      {{"networking", K::BOOL, "true", "start and poll the network manager"}, &Config::networking},
      {{"grid_width", K::INT, "20", "width of one collision-grid cell, in world cells"},
       &Config::grid_width},
      {{"grid_height", K::INT, "8", "height of one collision-grid cell, in world cells"},
       &Config::grid_height},
      {{"network_max_pending", K::INT, "1048576",
        "bytes that may wait to be sent on one network connection; past it the connection "
        "is closed"},
       &Config::network_max_pending},
      {{"network_max_message", K::INT, "16777216",
        "longest framed message a peer may send, in bytes; a longer one ends its connection"},
       &Config::network_max_message},
      {{"network_connect_timeout", K::INT, "5000",
        "milliseconds `NetworkManager::connect` waits for a peer by default"},
       &Config::network_connect_timeout},
      {{"display", K::DISPLAY, "window", "`terminal` plays in the terminal the program runs in"},
       &Config::terminal},
      {{"terminal_key_delay", K::POSITIVE, "500",
        "ms without a byte after a terminal key's press (its first byte or a new tap) before "
        "it counts as released"},
       &Config::terminal_key_delay},
      {{"terminal_key_repeat", K::POSITIVE, "100",
        "ms without a byte after a terminal key's repeat before it counts as released"},
       &Config::terminal_key_repeat},
      {{"key_repeat_delay", K::NON_NEGATIVE, "0",
        "ms a key is held before it repeats, on every front end; 0 for no repeat"},
       &Config::key_repeat_delay},
      {{"key_repeat_interval", K::NON_NEGATIVE, "0",
        "ms between the repeats of a held key; 0 for no repeat"},
       &Config::key_repeat_interval},
      {{"spectate_port", K::PORT, "0", "TCP port where viewers can watch the game; 0 for none"},
       &Config::spectate_port},
      {{"spectate_address", K::TEXT, "127.0.0.1", "IPv4 address the viewers' port listens on"},
       &Config::spectate_address},
      {{"spectate_max_viewers", K::POSITIVE, "16",
        "viewers at once; one more gets a one-line refusal"},
       &Config::spectate_max_viewers},
      {{"spectate_max_pending", K::POSITIVE, "1048576",
        "bytes waiting for one viewer beyond which it is disconnected"},
       &Config::spectate_max_pending},
      {{"spectate_origins", K::TEXT, "*",
        "host names, separated by ';', of the pages whose WebSocket may watch; * for any"},
       &Config::spectate_origins},
  };
  return table;
}

const std::vector<ConfigKey> &Config::keys() {
  // The public view of the table: the keys are copied once, in table order, without the field
  // pointers.
  static const std::vector<ConfigKey> keys = [] {
    std::vector<ConfigKey> out;
    for (const Setting &setting : settings()) out.push_back(setting.key);
    return out;
  }();
  return keys;
}

// Converts the text as the setting's kind demands and stores it through the matching field
// pointer; false means the value is refused. The range and word checks come before the store, so a
// value they refuse leaves the field as it was.
bool Config::apply(const Setting &setting, const std::string &value) {
  // strtol reads the leading number and gives 0 when there is none: "12ab" is 12 and "abc" is 0.
  // Hence POSITIVE refuses "abc", while PORT and NON_NEGATIVE take it as 0.
  const long number = std::strtol(value.c_str(), nullptr, 10);
  const int as_int = static_cast<int>(number);
  switch (setting.key.kind) {
    case ConfigKind::INT:
      this->*setting.number = as_int;
      return true;
    case ConfigKind::POSITIVE:
      // The limits are tested on the long, before the narrowed copy is used; where long has 64
      // bits, 4294967297 would otherwise pass as 1.
      if (number <= 0 || number > INT_MAX) return false;
      this->*setting.number = as_int;
      return true;
    case ConfigKind::PORT:
      if (number < 0 || number > 65535) return false;
      this->*setting.number = as_int;
      return true;
    case ConfigKind::NON_NEGATIVE:
      if (number < 0 || number > INT_MAX) return false;
      this->*setting.number = as_int;
      return true;
    case ConfigKind::FLOAT:
      this->*setting.real = std::strtof(value.c_str(), nullptr);
      return true;
    case ConfigKind::COLOR:
      return colorFromName(value, this->*setting.color);
    case ConfigKind::STYLE:
      // A zero from strtol may mean text that is no number, so it is refused, a literal "0"
      // included; "none" is the way to ask for no decorations. The default "5" is title bar 1 plus
      // close 4.
      if (value != "none" && as_int == 0) return false;
      this->*setting.number = value == "none" ? 0 : as_int;
      return true;
    case ConfigKind::STATE:
      if (value != "fullscreen" && value != "default") return false;
      this->*setting.number = value == "fullscreen" ? 1 : 0;
      return true;
    case ConfigKind::BOOL:
      // Only the exact text "true" turns a flag on; "True", "1" or "yes" store false and are not
      // reported as refused.
      this->*setting.flag = value == "true";
      return true;
    case ConfigKind::TEXT:
      this->*setting.text = value;
      return true;
    case ConfigKind::DISPLAY:
      if (value != "terminal" && value != "window") return false;
      this->*setting.flag = value == "terminal";
      return true;
  }
  // Reached only if the kind is none of the cases above.
  return false;
}

Config::Config() {
  // The fields take their defaults from the table, so a fresh Config and one that was reset hold
  // the same settings.
  reset();
}

Config &Config::getInstance() {
  static Config config;
  return config;
}

void Config::reset() {
  // The override text is no row of the table, so it has to be cleared separately. The results of
  // apply are ignored below: a default it refused would leave its field untouched without a
  // message.
  override_text.clear();
  for (const Setting &setting : settings()) apply(setting, setting.key.default_value);
}

std::string Config::readConfig() const {
  const char *env = platform::environment("KESTRIX_CONFIG");
  // The environment variable replaces the whole file name; dataPath is applied just to the default
  // name.
  const std::string name = env ? std::string(env) : dataPath(DEFAULT_CONFIG_FILE);
  // Only a regular file is read: a FIFO would block, a device would never end.
  std::ifstream file;
  if (isRegularFile(name)) file.open(name, std::ios::binary);
  if (!file.is_open()) {
    LogManager::getInstance().writeLog(
        1, "Config::readConfig(): Cannot open Kestrix configuration file '%s'.", name.c_str());
    return "";
  }
  // In binary mode the position at the end is the size in bytes. The second seek returns to the
  // start for the reading loop. A failed tellg gives -1, which is why the size is tested for being
  // negative before the cast to an unsigned type.
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size < 0 || static_cast<std::size_t>(size) > MAX_CONFIG_FILE_SIZE) {
    LogManager::getInstance().writeLog(
        "Config::readConfig(): Error! '%s' is larger than %d bytes; ignored.", name.c_str(),
        static_cast<int>(MAX_CONFIG_FILE_SIZE));
    return "";
  }
  std::string text, line;
  bool too_long = false;
  int line_number = 0;
  while (getBoundedLine(file, line, too_long)) {
    // Counted before the length test, so that skipped lines count too and the number logged is the
    // line's place in the file.
    line_number++;
    if (too_long) {
      LogManager::getInstance().writeLog(
          "Config::readConfig(): Warning! Line %d is longer than %d characters; ignored.",
          line_number, static_cast<int>(MAX_LINE_LENGTH));
      continue;
    }
    // Some editors start a UTF-8 file with a byte order mark: it is no part of a key.
    if (line_number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      // Removed before the '#' test below, since the mark would otherwise hide a comment on the
      // first line.
      line.erase(0, 3);
      LogManager::getInstance().writeLog(
          "Config::readConfig(): Note! '%s' starts with a UTF-8 byte order mark; it is skipped.",
          name.c_str());
    }
    // Binary mode keeps the '\r' of a Windows line ending; with it, a blank line would not count
    // as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment needs its '#' in the very first column: an indented one is kept and parsed as
    // settings.
    if (line.empty() || line[0] == '#') continue;
    // Lines are joined with nothing between them, so the comma ending an entry has to be in the
    // file. This also lets one entry run over several lines.
    text += line;
  }
  return text;
}

// Non-empty text is used alone: neither the override nor the file is read. Fields are not reset
// first, so a key that is missing or has an empty value keeps its current setting, and repeated
// loads build on each other. Keys the table does not know are ignored.
void Config::loadConfig(std::string text) {
  const LogManager &log_manager = LogManager::getInstance();
  // The override comes first: the first entry with a key wins.
  if (text.empty())
    text = override_text.empty() ? readConfig() : override_text + "," + readConfig();

  // The text is split once; every key is then looked up the way match() does. A log
  // verbose enough for match()'s own lines goes through match() for each key instead.
  const bool verbose = log_manager.getLogLevel() >= 25;
  // With the override "frame_time:20" and a file holding "frame_time:33," the text is
  // "frame_time:20,frame_time:33," and the look-up gives 20.
  const std::vector<std::pair<std::string, std::string>> entries =
      verbose ? std::vector<std::pair<std::string, std::string>>() : parseEntries(text);
  for (const Setting &setting : settings()) {
    const char *key = setting.key.name;
    const std::string value = verbose ? match(text, key) : lookUp(entries, key);
    // An empty value cannot be told from a missing key here, so "window_title:" does not clear the
    // title.
    if (!value.empty() && !apply(setting, value)) reportRefusal(setting.key, value);
  }
}

void Config::dump() const {
  const LogManager &lm = LogManager::getInstance();
  // The lines are written out by hand rather than taken from the table, so a new setting appears
  // in the log only once it gets a line here.
  lm.writeLog(1, "-----------------------------------");
  lm.writeLog(1, "Kestrix configuration:");
  lm.writeLog(1, "  Window horizontal pixels: %d", window_horizontal_pixels);
  lm.writeLog(1, "  Window vertical pixels: %d", window_vertical_pixels);
  lm.writeLog(1, "  Window horizontal characters: %d", window_horizontal_chars);
  lm.writeLog(1, "  Window vertical characters: %d", window_vertical_chars);
  lm.writeLog(1, "  Window background color: %d", static_cast<int>(window_background_color));
  lm.writeLog(1, "  Frame time: %d", frame_time);
  lm.writeLog(1, "  Window style: %d", window_style);
  lm.writeLog(1, "  Window state: %s", window_state != 0 ? "fullscreen" : "default");
  lm.writeLog(1, "  Window title: %s", window_title.c_str());
  lm.writeLog(1, "  Show mouse: %s", boolText(show_mouse));
  lm.writeLog(1, "  Headless: %s", boolText(headless));
  lm.writeLog(1, "  Font file: %s", font_file.c_str());
  lm.writeLog(1, "  Log file: %s", logfile.c_str());
  lm.writeLog(1, "  Random seed: %d", random_seed);
  lm.writeLog(1, "  Networking: %s", boolText(networking));
  lm.writeLog(1, "  Scene graph: grid");
  lm.writeLog(1, "  Grid width: %d", grid_width);
  lm.writeLog(1, "  Grid height: %d", grid_height);
  if (terminal)
    lm.writeLog(1, "  Display: terminal (key delay %d ms, repeat %d ms)", terminal_key_delay,
                terminal_key_repeat);
  // Either value at 0 means no repeat, so the line is written only when both are set.
  if (key_repeat_delay > 0 && key_repeat_interval > 0)
    lm.writeLog(1, "  Key repeat: after %d ms, every %d ms", key_repeat_delay, key_repeat_interval);
  if (spectate_port > 0)
    lm.writeLog(1, "  Spectate: %s:%d, at most %d viewers, %d bytes pending",
                spectate_address.c_str(), spectate_port, spectate_max_viewers,
                spectate_max_pending);
  lm.writeLog(1, "-----------------------------------");
}

std::string match(std::string text, std::string key) {
  const LogManager &lm = LogManager::getInstance();
  const bool verbose = lm.getLogLevel() >= 25;
  if (verbose) lm.writeLog(25, "match(\"%s\", \"%s\")", text.c_str(), key.c_str());
  // Returned before any parsing; the caller sees the same "" as for a key that is not there.
  if (text.empty()) return "";

  // Just the text is packed, not the key, so a key passed with white space in it finds nothing.
  const std::string packed = packText(text);
  // Items are at most the commas + 1; only what is really there is stored.
  std::vector<std::pair<std::string, std::string>> pairs;
  if (verbose) {
    long items = 1;
    // Each comparison adds 1 for a comma: "a:1,b:2" has one, so 2 is logged. The count serves the
    // log alone.
    for (char c : packed) items += c == ',';
    lm.writeLog(25, "match(): number of elements allocated is %ld", items);
  }
  int index = 0;
  for (const std::string &item : split(packed, ',')) {
    if (verbose) {
      lm.writeLog(25, "\titem number %d", index);
      lm.writeLog(28, "\tp_element is '%s' (%p)", item.c_str(), static_cast<const void *>(&item));
    }
    index++;
    std::vector<std::string> pieces = split(item, ':');
    // The same stopping rule as in parseEntries, so that raising the log level does not change
    // which settings are read.
    if (pieces.empty()) break;
    if (verbose) {
      lm.writeLog(28, "\ttoken is '%s' (%p)", pieces[0].c_str(),
                  static_cast<const void *>(&pieces[0]));
      lm.writeLog(25, "\tkey %s", pieces[0].c_str());
    }
    std::string val = pieces.size() > 1 ? pieces[1] : std::string();
    if (verbose) lm.writeLog(25, "\tval %s", val.c_str());
    // The move empties the piece, so it has to follow the log lines that print it.
    pairs.emplace_back(std::move(pieces[0]), std::move(val));
  }
  if (verbose) {
    lm.writeLog(25, "match(): parsed.");
    for (std::size_t i = 0; i < pairs.size(); i++)
      lm.writeLog(28, "\t%d  %s : %s", static_cast<int>(i), pairs[i].first.c_str(),
                  pairs[i].second.c_str());
    lm.writeLog(25, "match(): Looking for match '%s' among %d items.", key.c_str(),
                static_cast<int>(pairs.size()));
  }
  for (std::size_t i = 0; i < pairs.size(); i++) {
    if (verbose)
      lm.writeLog(28, "match(): %d: %s == %s?", static_cast<int>(i), pairs[i].first.c_str(),
                  key.c_str());
    // The first pair with the key wins, as in lookUp.
    if (pairs[i].first == key) return pairs[i].second;
  }
  return "";
}

}  // namespace kx
