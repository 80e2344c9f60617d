#include "core/Config.h"

#include <cctype>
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

const char *boolText(bool b) {
  return b ? "true" : "false";
}

// Splits at runs of `separator`, skipping empty pieces.
std::vector<std::string> split(const std::string &s, char separator) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  while (start < s.size()) {
    if (s[start] == separator) {
      start++;
      continue;
    }
    std::string::size_type end = s.find(separator, start);
    if (end == std::string::npos) end = s.size();
    pieces.push_back(s.substr(start, end - start));
    start = end;
  }
  return pieces;
}

// Removes every white-space character.
std::string packText(const std::string &text) {
  std::string packed;
  packed.reserve(text.size());
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) packed += c;
  return packed;
}

// The key:value pairs of a text, in order, read as match() reads them (without its log).
std::vector<std::pair<std::string, std::string>> parseEntries(const std::string &text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string &item : split(packText(text), ',')) {
    std::vector<std::string> pieces = split(item, ':');
    if (pieces.empty()) break;
    std::string val = pieces.size() > 1 ? pieces[1] : std::string();
    pairs.emplace_back(std::move(pieces[0]), std::move(val));
  }
  return pairs;
}

// The value of the first pair with the key, or "".
std::string lookUp(const std::vector<std::pair<std::string, std::string>> &pairs,
                   const std::string &key) {
  for (const auto &pair : pairs)
    if (pair.first == key) return pair.second;
  return "";
}

}  // namespace

Config::Config() {
  reset();
}

Config &Config::getInstance() {
  static Config config;
  return config;
}

void Config::reset() {
  override_text.clear();
  window_horizontal_pixels = 1024;
  window_vertical_pixels = 768;
  window_horizontal_chars = 80;
  window_vertical_chars = 24;
  window_style = 5;
  window_state = 0;
  window_background_color = BLACK;
  frame_time = 33;
  font_scale = 2.0f;
  window_title = "Kestrix";
  show_mouse = false;
  headless = false;
  font_file = "kx-font.ttf";
  logfile = "kestrix.log";
  random_seed = 0;
  networking = true;
  network_max_pending = 1024 * 1024;
  network_max_message = 16 * 1024 * 1024;
  network_connect_timeout = 5000;
  grid_width = 20;
  grid_height = 8;
  terminal = false;
  terminal_key_delay = 500;
  terminal_key_repeat = 100;
  spectate_port = 0;
  spectate_address = "127.0.0.1";
  spectate_max_viewers = 16;
  spectate_max_pending = 1 << 20;
}

std::string Config::readConfig() const {
  const char *env = platform::environment("KESTRIX_CONFIG");
  const std::string name = env ? std::string(env) : dataPath(DEFAULT_CONFIG_FILE);
  // Only a regular file is read: a FIFO would block, a device would never end.
  std::ifstream file;
  if (isRegularFile(name)) file.open(name, std::ios::binary);
  if (!file.is_open()) {
    LogManager::getInstance().writeLog(
        1, "Config::readConfig(): Cannot open Kestrix configuration file '%s'.", name.c_str());
    return "";
  }
  std::string text, line;
  bool too_long = false;
  int line_number = 0;
  while (getBoundedLine(file, line, too_long)) {
    line_number++;
    if (too_long) {
      LogManager::getInstance().writeLog(
          "Config::readConfig(): Warning! Line %d is longer than %d characters; ignored.",
          line_number, static_cast<int>(MAX_LINE_LENGTH));
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    text += line;
  }
  return text;
}

void Config::loadConfig(std::string text) {
  LogManager &log_manager = LogManager::getInstance();
  // The override comes first: the first entry with a key wins.
  if (text.empty())
    text = override_text.empty() ? readConfig() : override_text + "," + readConfig();

  // The text is split once; every key is then looked up the way match() does. A log
  // verbose enough for match()'s own lines goes through match() for each key instead.
  const bool verbose = log_manager.getLogLevel() >= 25;
  const std::vector<std::pair<std::string, std::string>> entries =
      verbose ? std::vector<std::pair<std::string, std::string>>() : parseEntries(text);
  std::string value;
  auto get = [&](const char *key) {
    value = verbose ? match(text, key) : lookUp(entries, key);
    return !value.empty();
  };
  auto to_int = [&]() { return static_cast<int>(std::strtol(value.c_str(), nullptr, 10)); };

  if (get("frame_time")) frame_time = to_int();
  if (get("font_scale")) font_scale = std::strtof(value.c_str(), nullptr);
  if (get("window_horizontal_pixels")) window_horizontal_pixels = to_int();
  if (get("window_vertical_pixels")) window_vertical_pixels = to_int();
  if (get("window_horizontal_chars")) window_horizontal_chars = to_int();
  if (get("window_vertical_chars")) window_vertical_chars = to_int();
  if (get("window_background_color") && !colorFromName(value, window_background_color))
    log_manager.writeLog("loadConfig(): Unsupported window color '%s'", value.c_str());
  if (get("window_style")) {
    if (value == "none") {
      window_style = 0;
    } else if (to_int() != 0) {
      window_style = to_int();
    } else {
      log_manager.writeLog("loadConfig(): Unsupported window style '%s'", value.c_str());
    }
  }
  if (get("window_state")) {
    if (value == "fullscreen")
      window_state = 1;
    else if (value == "default")
      window_state = 0;
    else
      log_manager.writeLog("loadConfig(): Unsupported window state '%s'", value.c_str());
  }
  if (get("window_title")) window_title = value;
  if (get("show_mouse")) show_mouse = value == "true";
  if (get("headless")) headless = value == "true";
  if (get("font_file")) font_file = value;
  if (get("logfile")) logfile = value;
  if (get("random_seed")) random_seed = to_int();
  if (get("networking")) networking = value == "true";
  if (get("network_max_pending")) network_max_pending = to_int();
  if (get("network_max_message")) network_max_message = to_int();
  if (get("network_connect_timeout")) network_connect_timeout = to_int();
  if (get("grid_width")) grid_width = to_int();
  if (get("grid_height")) grid_height = to_int();
  if (get("display")) {
    if (value == "terminal" || value == "window")
      terminal = value == "terminal";
    else
      log_manager.writeLog("loadConfig(): Unsupported display '%s'", value.c_str());
  }
  // Negative or zero values of the numbers below make no sense: they are refused.
  auto positive = [&](const char *key, int &setting) {
    if (!get(key)) return;
    const int n = to_int();
    if (n > 0)
      setting = n;
    else
      log_manager.writeLog("loadConfig(): Unsupported %s '%s'", key, value.c_str());
  };
  positive("terminal_key_delay", terminal_key_delay);
  positive("terminal_key_repeat", terminal_key_repeat);
  if (get("spectate_port")) {
    const int port = to_int();
    if (port >= 0 && port <= 65535)
      spectate_port = port;
    else
      log_manager.writeLog("loadConfig(): Unsupported spectate_port '%s'", value.c_str());
  }
  if (get("spectate_address")) spectate_address = value;
  positive("spectate_max_viewers", spectate_max_viewers);
  positive("spectate_max_pending", spectate_max_pending);
}

void Config::dump() const {
  const LogManager &lm = LogManager::getInstance();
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
  if (text.empty()) return "";

  const std::string packed = packText(text);
  // Items are at most the commas + 1; only what is really there is stored.
  std::vector<std::pair<std::string, std::string>> pairs;
  if (verbose) {
    long items = 1;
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
    if (pieces.empty()) break;
    if (verbose) {
      lm.writeLog(28, "\ttoken is '%s' (%p)", pieces[0].c_str(),
                  static_cast<const void *>(&pieces[0]));
      lm.writeLog(25, "\tkey %s", pieces[0].c_str());
    }
    std::string val = pieces.size() > 1 ? pieces[1] : std::string();
    if (verbose) lm.writeLog(25, "\tval %s", val.c_str());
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
    if (pairs[i].first == key) return pairs[i].second;
  }
  return "";
}

}  // namespace kx
