/*
 * Turns the text of a configuration file into a list of problems by holding it against the key
 * table of kx::Config::keys(). readConfigFile fetches the text; checkConfigText reduces it to
 * numbered lines without blanks, then splits those at commas and colons. The first value of a
 * known key is judged by its ConfigKind in valueProblem, while an unknown key goes to
 * nearestConfigKey for a suggestion. configKeysMarkdown prints the same table, so the check and
 * the documentation draw on one list. No function here keeps state between calls.
 */
#include "ConfigCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "core/Config.h"
#include "core/utility.h"

namespace kxkit {

namespace {

using kx::ConfigKind;

// The table entry of a key, or null for a key the engine does not read.
const kx::ConfigKey *findKey(const std::string &name) {
  // The match is exact, so a known key in the wrong case counts as unknown.
  for (const kx::ConfigKey &key : kx::Config::keys())
    if (name == key.name) return &key;
  return nullptr;
}

bool isBlank(char c) {
  // The cast matters: isspace is undefined for a negative char, which a UTF-8 byte can be.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string withoutBlanks(const std::string &s) {
  std::string out;
  for (char c : s)
    if (!isBlank(c)) out += c;
  return out;
}

// One sign may lead, but at least one digit must follow: "+5" passes, while "-" and the empty
// string fail. The number of digits is not limited, so range checks are up to the caller.
bool isWholeNumber(const std::string &v) {
  std::size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
  if (i >= v.size()) return false;
  for (; i < v.size(); i++)
    if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

// What the engine makes of a value that is not a whole number.
std::string engineReadsInt(const std::string &v) {
  // atoi takes the leading digits and gives 0 when there are none: "12x" shows as 12, "x" as 0.
  return std::to_string(std::atoi(v.c_str()));
}

std::string quoted(const std::string &s) {
  return "'" + s + "'";
}

// The refusal of a whole number outside the range the key takes.
std::string refusedNumber(const std::string &key, const std::string &value, const char *range) {
  return key + ": " + quoted(value) + " is refused (" + range + "): the setting is left as it was";
}

// The problem with a value for a key of this kind, or empty.
std::string valueProblem(const std::string &key, ConfigKind kind, const std::string &value) {
  // strtol also stops at the first character that is no digit, so the range is tested on the
  // leading number and the spelling afterwards. For a POSITIVE key "12x" gives 12, passes the
  // range and is reported as not whole; "x" gives 0 and is refused. For a PORT key 0 is in range,
  // so there "x" is reported as not whole.
  const long number = std::strtol(value.c_str(), nullptr, 10);
  const std::string not_whole = key + ": " + quoted(value) +
                                " is not a whole number (the engine reads " +
                                engineReadsInt(value) + ")";
  switch (kind) {
    case ConfigKind::INT:
      return isWholeNumber(value) ? "" : not_whole;
    case ConfigKind::POSITIVE:
      if (number <= 0 || number > 2147483647L) return refusedNumber(key, value, "a number above 0");
      return isWholeNumber(value) ? "" : not_whole;
    case ConfigKind::PORT:
      if (number < 0 || number > 65535) return refusedNumber(key, value, "a port, 0 to 65535");
      return isWholeNumber(value) ? "" : not_whole;
    case ConfigKind::NON_NEGATIVE:
      if (number < 0 || number > 2147483647L)
        return refusedNumber(key, value, "a number, 0 or above");
      return isWholeNumber(value) ? "" : not_whole;
    case ConfigKind::FLOAT: {
      char *end = nullptr;
      std::strtod(value.c_str(), &end);
      // The first test fails when no number was read at all, the second when something follows it,
      // as the x in "1.5x".
      if (end != value.c_str() && *end == '\0') return "";
      return key + ": " + quoted(value) + " is not a number (the engine reads " +
             std::to_string(std::strtod(value.c_str(), nullptr)) + ")";
    }
    case ConfigKind::COLOR: {
      // Only receives the result; the check needs no more than whether the name was known.
      kx::Color color = kx::BLACK;
      if (kx::colorFromName(value, color)) return "";
      return key + ": " + quoted(value) +
             " is not a colour (black, red, green, yellow, blue, magenta, cyan or white, "
             "lower case): the setting is left as it was";
    }
    case ConfigKind::STYLE:
      // Has to come before atoi, which would read "none" as 0 and have it refused.
      if (value == "none") return "";
      if (std::atoi(value.c_str()) == 0)
        return refusedNumber(key, value, "a number other than 0, or none");
      return isWholeNumber(value) ? "" : not_whole;
    case ConfigKind::STATE:
      if (value == "default" || value == "fullscreen") return "";
      return key + ": " + quoted(value) +
             " is neither default nor fullscreen: the setting is left as it was";
    case ConfigKind::BOOL:
      if (value == "true" || value == "false") return "";
      return key + ": " + quoted(value) +
             " is neither true nor false (lower case): the engine reads false";
    case ConfigKind::TEXT:
      return "";
    case ConfigKind::DISPLAY:
      if (value == "window" || value == "terminal") return "";
      return key + ": " + quoted(value) +
             " is neither window nor terminal: the setting is left as it was";
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a new ConfigKind. kindText describes the same kinds and has to change along with the rules
  // above.
  return "";
}

// Levenshtein distance, kept in a single row: after round i, row[j] is the cost of turning the
// first i letters of `a` into the first j of `b`. Swapped letters count as two changes, so "prot"
// and "port" are 2 apart.
std::size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); i++) {
    // The previous round's value one column to the left, saved here because row[j - 1] is
    // overwritten before column j needs it.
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

// A line that holds settings. The number counts the skipped lines too, so neighbours in the list
// may lie apart in the file.
struct Line {
  int number;
  std::string text;  // blanks removed
};

}  // namespace

// Only the given key is lowered; table names are compared as they stand. The limit on the distance
// is never below 2: a nearest key of six letters allows 2 changes, one of twelve allows 4.
std::string nearestConfigKey(const std::string &key) {
  std::string lower;
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string best;
  std::size_t best_distance = 0;
  for (const kx::ConfigKey &entry : kx::Config::keys()) {
    const std::string known = entry.name;
    const std::size_t d = editDistance(lower, known);
    // The strict comparison keeps the earlier table entry on a tie.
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
    // Counted before anything is skipped, so that messages name the line as an editor shows it.
    number++;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.empty() || raw[0] == '#') continue;  // what the engine skips
    const std::string compact = withoutBlanks(raw);
    if (compact.empty()) continue;  // blanks only: nothing joins
    if (compact[0] == '#')
      problems.push_back({number,
                          "the blanks before '#' make this no comment: the engine reads "
                          "it as settings"});
    // A line with blanks before its '#' is kept as well: " #a:1" becomes "#a:1" and is checked as
    // an entry with the key "#a".
    lines.push_back({number, compact});
  }

  // Holds known keys only, each with the line of its first entry.
  std::map<std::string, int> first_line_of;
  for (std::size_t i = 0; i < lines.size(); i++) {
    const Line &line = lines[i];
    const bool more_follows = i + 1 < lines.size();
    // The last line needs no comma. back() has a character to return, since empty lines were not
    // kept.
    if (more_follows && line.text.back() != ',') {
      // The joined entry is the last item here plus the first of the next line: "a:1" before "b:2"
      // is quoted as 'a:1b:2'. It serves the message only; below, each line is still checked by
      // itself, so one missing comma does not hide other mistakes.
      const std::vector<std::string> items = kx::split(line.text, ',');
      const std::vector<std::string> next_items = kx::split(lines[i + 1].text, ',');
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
      // Without this the loop below would report the same text a second time.
      continue;
    }
    for (const std::string &item : kx::split(line.text, ',')) {
      const std::vector<std::string> parts = kx::split(item, ':');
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
      const kx::ConfigKey *known = findKey(key);
      if (!known) {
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
      // Noted before the value is looked at, so an entry with a missing or bad value still counts
      // as the first, and a later one is reported as a repeat.
      first_line_of[key] = line.number;
      if (parts.size() < 2) {
        problems.push_back({line.number, key + " has no value: the setting keeps its default"});
        continue;
      }
      if (parts.size() > 2)
        problems.push_back({line.number, key + ": everything after the second colon is ignored"});
      // Reached with extra parts too: "a:1:2" is reported for its second colon, and its value 1 is
      // still checked.
      const std::string message = valueProblem(key, known->kind, parts[1]);
      if (!message.empty()) problems.push_back({line.number, message});
    }
  }
  // Reading the lines and checking the entries each add problems, so the list is not in line order
  // yet. A stable sort keeps problems of one line in the order they were found.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ConfigProblem &a, const ConfigProblem &b) { return a.line < b.line; });
  return problems;
}

// `error` is set only on failure. The text is to be used only after true: a failed open leaves it
// untouched, and a failed read can leave part of the file in it.
bool readConfigFile(const std::string &path, std::string &text, std::string &error) {
  // Opened without blocking, so that a FIFO with no writer cannot hold the check up;
  // the descriptor is then checked, not the name, so nothing can swap the file between.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  struct stat info;
  bool ok = false;
  if (fstat(fd, &info) != 0)
    error = std::string("cannot read the file: ") + std::strerror(errno);
  else if (S_ISDIR(info.st_mode))
    error = "is a directory, not a configuration file";
  else if (!S_ISREG(info.st_mode))
    error = "is not a regular file (a FIFO, a device or a socket): the engine does not read it";
  else if (static_cast<std::uint64_t>(info.st_size) > kx::MAX_CONFIG_FILE_SIZE)
    error = "is larger than " + std::to_string(kx::MAX_CONFIG_FILE_SIZE) +
            " bytes: the engine ignores it whole";
  else
    ok = true;
  text.clear();
  // Bounded even if the file grows while it is read.
  char buffer[65536];
  // Skipped when a check above failed, so that every path after a successful open reaches the
  // close below.
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it delivered anything; it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the file: ") + std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > kx::MAX_CONFIG_FILE_SIZE) {
      error = "is larger than " + std::to_string(kx::MAX_CONFIG_FILE_SIZE) +
              " bytes: the engine ignores it whole";
      ok = false;
    } else {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return ok;
}

namespace {

// What the values of a kind are, for the documented table.
const char *kindText(ConfigKind kind) {
  // These texts have to agree with what valueProblem accepts for the same kind.
  switch (kind) {
    case ConfigKind::INT:
      return "whole number";
    case ConfigKind::POSITIVE:
      return "whole number above 0";
    case ConfigKind::PORT:
      return "0 to 65535";
    case ConfigKind::NON_NEGATIVE:
      return "whole number, 0 or above";
    case ConfigKind::FLOAT:
      return "number";
    case ConfigKind::COLOR:
      return "`black`, `red`, `green`, `yellow`, `blue`, `magenta`, `cyan` or `white`";
    case ConfigKind::STYLE:
      return "whole number other than 0, or `none` for 0";
    case ConfigKind::STATE:
      return "`default` or `fullscreen`";
    case ConfigKind::BOOL:
      return "`true` or `false`";
    case ConfigKind::TEXT:
      return "text (blanks removed)";
    case ConfigKind::DISPLAY:
      return "`window` or `terminal`";
  }
  return "";
}

}  // namespace

std::string configKeysMarkdown() {
  std::string table = "| Key | Value | Default | Meaning |\n|---|---|---|---|\n";
  // Rows follow the order of the table. Nothing is escaped, so a '|' in a default or meaning would
  // begin a new cell.
  for (const kx::ConfigKey &key : kx::Config::keys())
    table += std::string("| `") + key.name + "` | " + kindText(key.kind) + " | `" +
             key.default_value + "` | " + key.meaning + " |\n";
  return table;
}

}  // namespace kxkit
