#include "ConfigCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace kxkit {

namespace {

enum class Kind { Int, Float, Color, Style, State, Bool, Text };

const std::map<std::string, Kind> &keyKinds() {
  static const std::map<std::string, Kind> kinds = {
      {"frame_time", Kind::Int},
      {"font_scale", Kind::Float},
      {"window_horizontal_pixels", Kind::Int},
      {"window_vertical_pixels", Kind::Int},
      {"window_horizontal_chars", Kind::Int},
      {"window_vertical_chars", Kind::Int},
      {"window_background_color", Kind::Color},
      {"window_style", Kind::Style},
      {"window_state", Kind::State},
      {"window_title", Kind::Text},
      {"show_mouse", Kind::Bool},
      {"headless", Kind::Bool},
      {"font_file", Kind::Text},
      {"logfile", Kind::Text},
      {"random_seed", Kind::Int},
      {"networking", Kind::Bool},
      {"grid_width", Kind::Int},
      {"grid_height", Kind::Int},
  };
  return kinds;
}

bool isBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string withoutBlanks(const std::string &s) {
  std::string out;
  for (char c : s)
    if (!isBlank(c)) out += c;
  return out;
}

// Splits at `sep`, a run of separators counting as one, empty pieces skipped.
std::vector<std::string> pieces(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : s) {
    if (c == sep) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

bool isWholeNumber(const std::string &v) {
  std::size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
  if (i >= v.size()) return false;
  for (; i < v.size(); i++)
    if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

// What the engine makes of a value that is not a whole number.
std::string engineReadsInt(const std::string &v) {
  return std::to_string(std::atoi(v.c_str()));
}

std::string quoted(const std::string &s) {
  return "'" + s + "'";
}

// The problem with a value for a key of this kind, or empty.
std::string valueProblem(const std::string &key, Kind kind, const std::string &value) {
  static const char *const colors[] = {"black", "red",     "green", "yellow",
                                       "blue",  "magenta", "cyan",  "white"};
  switch (kind) {
    case Kind::Int:
      if (isWholeNumber(value)) return "";
      return key + ": " + quoted(value) + " is not a whole number (the engine reads " +
             engineReadsInt(value) + ")";
    case Kind::Float: {
      char *end = nullptr;
      std::strtod(value.c_str(), &end);
      if (end != value.c_str() && *end == '\0') return "";
      return key + ": " + quoted(value) + " is not a number (the engine reads " +
             std::to_string(std::strtod(value.c_str(), nullptr)) + ")";
    }
    case Kind::Color:
      for (const char *c : colors)
        if (value == c) return "";
      return key + ": " + quoted(value) +
             " is not a colour (black, red, green, yellow, blue, magenta, cyan or white, "
             "lower case): the setting is left as it was";
    case Kind::Style:
      if (value == "none") return "";
      if (isWholeNumber(value) && std::atoi(value.c_str()) != 0) return "";
      if (std::atoi(value.c_str()) == 0)
        return key + ": " + quoted(value) +
               " is refused (a number other than 0, or none): the setting is left as it was";
      return key + ": " + quoted(value) + " is not a whole number (the engine reads " +
             engineReadsInt(value) + ")";
    case Kind::State:
      if (value == "default" || value == "fullscreen") return "";
      return key + ": " + quoted(value) +
             " is neither default nor fullscreen: the setting is left as it was";
    case Kind::Bool:
      if (value == "true" || value == "false") return "";
      return key + ": " + quoted(value) +
             " is neither true nor false (lower case): the engine reads false";
    case Kind::Text:
      return "";
  }
  return "";
}

std::size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); i++) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); j++) {
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

struct Line {
  int number;
  std::string text;  // blanks removed
};

}  // namespace

const std::vector<std::string> &configKeys() {
  static const std::vector<std::string> keys = {"frame_time",
                                                "font_scale",
                                                "window_horizontal_pixels",
                                                "window_vertical_pixels",
                                                "window_horizontal_chars",
                                                "window_vertical_chars",
                                                "window_background_color",
                                                "window_style",
                                                "window_state",
                                                "window_title",
                                                "show_mouse",
                                                "headless",
                                                "font_file",
                                                "logfile",
                                                "random_seed",
                                                "networking",
                                                "grid_width",
                                                "grid_height"};
  return keys;
}

std::string nearestConfigKey(const std::string &key) {
  std::string lower;
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string &known : configKeys()) {
    const std::size_t d = editDistance(lower, known);
    if (best.empty() || d < best_distance) {
      best = known;
      best_distance = d;
    }
  }
  // Close enough to be a slip: a third of the key's letters at most.
  if (best_distance > std::max<std::size_t>(2, best.size() / 3)) return "";
  return best;
}

std::vector<ConfigProblem> checkConfigText(const std::string &text) {
  std::vector<ConfigProblem> problems;
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    number++;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.empty() || raw[0] == '#') continue;  // what the engine skips
    const std::string compact = withoutBlanks(raw);
    if (compact.empty()) continue;  // blanks only: nothing joins
    if (compact[0] == '#')
      problems.push_back({number,
                          "the blanks before '#' make this no comment: the engine reads "
                          "it as settings"});
    lines.push_back({number, compact});
  }

  std::map<std::string, int> first_line_of;
  for (std::size_t i = 0; i < lines.size(); i++) {
    const Line &line = lines[i];
    const bool more_follows = i + 1 < lines.size();
    if (more_follows && line.text.back() != ',') {
      const std::vector<std::string> items = pieces(line.text, ',');
      const std::vector<std::string> next_items = pieces(lines[i + 1].text, ',');
      const std::string joined =
          (items.empty() ? "" : items.back()) + (next_items.empty() ? "" : next_items.front());
      problems.push_back({line.number, "no comma at the end of the line: line " +
                                           std::to_string(lines[i + 1].number) +
                                           " joins this entry, and the engine reads " +
                                           quoted(joined)});
    }
    if (line.text.find(':') == std::string::npos && line.text.find(',') == std::string::npos) {
      problems.push_back({line.number, "no colon: " + quoted(line.text) +
                                           " is no key:value entry and is ignored"});
      continue;
    }
    for (const std::string &item : pieces(line.text, ',')) {
      const std::vector<std::string> parts = pieces(item, ':');
      if (item.find(':') == std::string::npos) {
        problems.push_back(
            {line.number, "no colon: " + quoted(item) + " is no key:value entry and is ignored"});
        continue;
      }
      if (parts.empty()) {
        problems.push_back({line.number, "an entry of colons only: the engine stops reading here"});
        continue;
      }
      const std::string &key = parts[0];
      const auto kind = keyKinds().find(key);
      if (kind == keyKinds().end()) {
        const std::string near = nearestConfigKey(key);
        problems.push_back(
            {line.number, "unknown key " + quoted(key) +
                              (near.empty() ? std::string(" (ignored)")
                                            : " (did you mean " + quoted(near) + "?)")});
        continue;
      }
      const auto seen = first_line_of.find(key);
      if (seen != first_line_of.end()) {
        problems.push_back({line.number, key + " is set again: the first, on line " +
                                             std::to_string(seen->second) + ", wins"});
        continue;
      }
      first_line_of[key] = line.number;
      if (parts.size() < 2) {
        problems.push_back({line.number, key + " has no value: the setting keeps its default"});
        continue;
      }
      if (parts.size() > 2)
        problems.push_back({line.number, key + ": everything after the second colon is ignored"});
      const std::string message = valueProblem(key, kind->second, parts[1]);
      if (!message.empty()) problems.push_back({line.number, message});
    }
  }
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ConfigProblem &a, const ConfigProblem &b) { return a.line < b.line; });
  return problems;
}

}  // namespace kxkit
