// The replay file's text form.
//
// Contents: the button names (the keys' are in the key table); number, hash, key and button words;
// Lines (the file line by line, each at most MAX_REPLAY_LINE); the names written and the settings;
// ReplayParser (header, settings, steps and their events, the end line, the caps);
// ReplayScript::find and parseReplay.

#include "input/internal/ReplayFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/Config.h"
#include "core/GameManager.h"
#include "core/internal/FileCheck.h"
#include "core/internal/KeyTable.h"

namespace kx {

namespace {

// The index of each name is the Mouse::Button value it stands for. parseButton casts the index to
// the enum and replayButtonName uses the enum as the index, so the order here must follow the
// enum.
const char *const BUTTON_NAMES[] = {"LEFT", "RIGHT", "MIDDLE"};

/// The most words on one line (a held line naming every key has fewer).
const std::size_t MAX_WORDS_PER_LINE = 100;

// Reads a whole word as a decimal number within low..high and leaves `out` alone on failure.
// Callers pass bounds that fit an int, which is what makes the final cast lossless.
bool parseInt(const std::string &word, long low, long high, int &out) {
  if (word.empty() || word.size() > 12) return false;
  char *end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an error left from earlier
  // would reject a good number.
  errno = 0;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// `out` changes only on success. The isfinite test turns away words such as "nan" and "inf", which
// strtof accepts, and numbers too large for a float, which come back as infinity.
bool parseFloat(const std::string &word, float &out) {
  if (word.empty() || word.size() > 40) return false;
  char *end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Exactly 16 lower-case hex digits, so the value fills 64 bits and can't overflow. Upper-case
// digits are refused.
bool parseHash(const std::string &word, std::uint64_t &out) {
  if (word.size() != 16) return false;
  std::uint64_t value = 0;
  for (char c : word) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    // Each digit moves the earlier ones up by four bits: a word ending in "1f" goes from 1 to 1 *
    // 16 + 15 = 31.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  out = value;
  return true;
}

bool parseKey(const std::string &word, Keyboard::Key &out) {
  // replayKeyName gives this word for a key without a table entry, so it is handled before the
  // table lookup. Callers that need a real key, such as held(), refuse it themselves.
  if (word == "UNDEFINED_KEY") {
    out = Keyboard::UNDEFINED_KEY;
    return true;
  }
  const KeyInfo *p_info = keyOfReplayName(word);
  if (!p_info) return false;
  out = p_info->key;
  return true;
}

bool parseButton(const std::string &word, Mouse::Button &out) {
  if (word == "UNDEFINED") {
    out = Mouse::UNDEFINED_MOUSE_BUTTON;
    return true;
  }
  for (int b = 0; b < 3; b++) {
    if (word == BUTTON_NAMES[b]) {
      out = static_cast<Mouse::Button>(b);
      return true;
    }
  }
  return false;
}

// Splits at spaces only, with runs of them counting as one; a tab stays part of its word. It stops
// after MAX_WORDS_PER_LINE + 1 words: the one extra word lets parse() tell a line that is too long
// from one that just fits.
std::vector<std::string> splitWords(const std::string &line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size() && words.size() <= MAX_WORDS_PER_LINE) {
    while (i < line.size() && line[i] == ' ') i++;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') i++;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

/// Reads the file line by line, keeping the number of the line read last.
class Lines {
 public:
  explicit Lines(std::istream &stream) : in(stream) {}
  /// False at the end of the file. A line longer than MAX_REPLAY_LINE sets `too_long`.
  bool next(std::string &line) {
    if (!getBoundedLine(in, line, too_long, MAX_REPLAY_LINE)) return false;
    // Files with CRLF line ends read the same as those with LF; otherwise the last word of each
    // line would carry the '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines count too, so the number in a message is the line an editor shows.
    number++;
    return true;
  }
  int number = 0;
  bool too_long = false;

 private:
  std::istream &in;
};

// Two decimals, so 1.5 gives "1.50". The header compares engine versions as this text, not as
// floats.
std::string versionText(float version) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(version));
  return text;
}

}  // namespace

const char *replayKeyName(Keyboard::Key key) {
  const KeyInfo *p_info = keyInfo(key);
  return p_info ? p_info->replay_name : "UNDEFINED_KEY";
}

const char *replayButtonName(Mouse::Button button) {
  if (button < 0 || button > 2) return "UNDEFINED";
  return BUTTON_NAMES[button];
}

// Spaces must be escaped because splitWords cuts at them, and '%' because it starts an escape: "a
// b%" becomes "a%20b%25". As a '%' in the value always turns into "%25", the word "%%" is free to
// mean the empty value.
std::string replayWord(const std::string &value) {
  if (value.empty()) return "%%";
  static const char digits[] = "0123456789ABCDEF";
  std::string word;
  for (const char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the range test wrongly and
    // index outside `digits`.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || byte == '%') {
      word += '%';
      word += digits[byte >> 4];
      word += digits[byte & 15];
    } else {
      word += c;
    }
  }
  return word;
}

// The inverse of replayWord, accepting just the spelling it writes, so every value has a single
// word. On failure `value` may hold the part decoded so far.
bool parseReplayWord(const std::string &word, std::string &value) {
  value.clear();
  if (word == "%%") return true;
  if (word.empty()) return false;
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < word.size(); i++) {
    const auto byte = static_cast<unsigned char>(word[i]);
    if (byte <= 0x20 || byte >= 0x7f) return false;
    if (byte != '%') {
      value += word[i];
      continue;
    }
    // Both digits must lie inside the word: in "a%2" the '%' is at 1, and 1 + 2 is not below the
    // size of 3, so the word is refused.
    if (i + 2 >= word.size()) return false;
    const int high = hex(word[i + 1]);
    const int low = hex(word[i + 2]);
    if (high < 0 || low < 0) return false;
    const int decoded = high * 16 + low;
    // Only what replayWord writes in this form: anything else is written as itself.
    if (decoded > 0x20 && decoded < 0x7f && decoded != '%') return false;
    value += static_cast<char>(decoded);
    // Skips the two digits; the loop's own step moves past the '%'.
    i += 2;
  }
  return true;
}

// Reads the current Config on each call. ReplayParser takes just the names from it, to decide
// which settings a file must and may contain, so a new entry here becomes required in files unless
// isRestoredSetting names it.
std::vector<std::pair<std::string, std::string>> replaySettings() {
  const Config &config = Config::getInstance();
  char scale[32];
  // Nine significant digits are enough for any float to read back as the same value.
  std::snprintf(scale, sizeof(scale), "%.9g", static_cast<double>(config.getFontScale()));
  return {
      {"frame_time", std::to_string(config.getFrameTime())},
      {"window_horizontal_chars", std::to_string(config.getWindowHorizontalChars())},
      {"window_vertical_chars", std::to_string(config.getWindowVerticalChars())},
      {"window_horizontal_pixels", std::to_string(config.getWindowHorizontalPixels())},
      {"window_vertical_pixels", std::to_string(config.getWindowVerticalPixels())},
      {"font_scale", scale},
      {"grid_width", std::to_string(config.getGridWidth())},
      {"grid_height", std::to_string(config.getGridHeight())},
      {"networking", config.getNetworking() ? "true" : "false"},
      {"key_repeat_delay", std::to_string(config.getKeyRepeatDelay())},
      {"key_repeat_interval", std::to_string(config.getKeyRepeatInterval())},
  };
}

bool isRestoredSetting(const std::string &name) {
  return name == "key_repeat_delay" || name == "key_repeat_interval";
}

namespace {

/// Reads a replay file in three parts: the header (format, engine, seed), the settings,
/// then the steps up to the end line. Each part returns 0, or -1 through `fail`.
class ReplayParser {
 public:
  ReplayParser(std::istream &in, const std::string &file_name, ReplayScript &out,
               std::string &message)
      : lines(in), name(file_name), script(out), error(message) {}
  int parse();

 private:
  int fail(const std::string &what) {
    error = name + ":" + std::to_string(lines.number > 0 ? lines.number : 1) + ": " + what;
    return -1;
  }
  bool nextWords();
  int header();
  int setting();
  int option();
  int settingsComplete();
  int endLine();
  int stepLine();
  int event(ReplayStep &entry, const std::string &what);
  int keyEvent(ReplayStep &entry, const std::string &what);
  int mouseEvent(ReplayStep &entry, const std::string &what);
  int held(ReplayStep &entry);
  int buttons(ReplayStep &entry);
  ReplayStep *entryFor(int step);
  int addEvent(ReplayStep &entry, const StepEvent &event);

  Lines lines;
  // The name, script and error are the caller's objects, held by reference, so they must outlive
  // the parser.
  const std::string &name;
  ReplayScript &script;
  std::string &error;
  std::string line;
  // The words of the current line. nextWords() replaces them, and the functions for each kind of
  // line read them from here rather than taking them as an argument.
  std::vector<std::string> words;
  const std::vector<std::pair<std::string, std::string>> known = replaySettings();
};

// The next line's words, blank lines skipped. False at the end of the file.
bool ReplayParser::nextWords() {
  while (lines.next(line)) {
    words = splitWords(line);
    if (!words.empty() || lines.too_long) return true;
  }
  return false;
}

// Reads the first three lines in fixed order: format, engine, seed. It calls lines.next directly,
// so unlike later on, a blank line here is an error. The format version is checked before anything
// else is interpreted.
int ReplayParser::header() {
  if (!lines.next(line)) return fail("empty file: not a replay file");
  words = splitWords(line);
  int version = 0;
  if (words.size() != 2 || words[0] != "kestrix-replay")
    return fail("not a replay file (it must start with 'kestrix-replay " +
                std::to_string(REPLAY_VERSION) + "')");
  if (!parseInt(words[1], 0, 1000000, version))
    return fail("bad format version '" + words[1] + "'");
  if (version != REPLAY_VERSION)
    return fail("format version " + std::to_string(version) + " is not supported (this is " +
                std::to_string(REPLAY_VERSION) + ")");

  if (!lines.next(line)) return fail("truncated: no engine line");
  words = splitWords(line);
  if (words.size() != 2 || words[0] != "engine") return fail("expected 'engine VERSION'");
  script.engine = words[1];
  const std::string this_engine = versionText(KESTRIX_VERSION);
  if (script.engine != this_engine)
    return fail("recorded by engine " + script.engine + "; this is engine " + this_engine);

  if (!lines.next(line)) return fail("truncated: no seed line");
  words = splitWords(line);
  if (words.size() != 2 || words[0] != "seed" ||
      !parseInt(words[1], -2147483647L - 1, 2147483647L, script.seed))
    return fail("expected 'seed NUMBER'");
  if (script.seed == 0) return fail("seed 0 cannot have been used by a run");
  return 0;
}

// Accepts known names, once each. That is why settingsComplete can compare sizes alone to see that
// none is missing.
int ReplayParser::setting() {
  if (!script.steps.empty()) return fail("setting after the first step");
  if (words.size() != 3) return fail("expected 'config NAME VALUE'");
  bool is_known = false;
  for (const auto &entry : known) is_known = is_known || entry.first == words[1];
  if (!is_known) return fail("unknown setting '" + words[1] + "'");
  if (script.settings.count(words[1])) return fail("setting '" + words[1] + "' given twice");
  int restored = 0;
  // The restored settings must be whole numbers of 0 or more. Other values are stored as the text
  // in the file, along with their line number.
  if (isRestoredSetting(words[1]) && !parseInt(words[2], 0, 2147483647L, restored))
    return fail("bad value '" + words[2] + "' of setting " + words[1]);
  script.settings[words[1]] = {words[2], lines.number};
  return 0;
}

int ReplayParser::option() {
  if (!script.steps.empty()) return fail("option after the first step");
  // The size test refuses a bare "--". An option without values is fine and gets an empty list.
  if (words.size() < 2 || words[1].size() < 3 || words[1].compare(0, 2, "--") != 0)
    return fail("expected 'option --NAME VALUE...'");
  if (script.options.size() >= MAX_REPLAY_OPTIONS)
    return fail("more than " + std::to_string(MAX_REPLAY_OPTIONS) + " options");
  ReplayOption recorded;
  std::string value;
  // The name must decode to itself, so it can't contain escapes: "--a%20b" decodes to "--a b" and
  // is refused. Values, below, may use them.
  if (!parseReplayWord(words[1], recorded.name) || recorded.name != words[1])
    return fail("bad option name '" + words[1] + "'");
  for (std::size_t i = 2; i < words.size(); i++) {
    if (!parseReplayWord(words[i], value))
      return fail("bad value '" + words[i] + "' of option " + words[1]);
    recorded.values.push_back(value);
  }
  script.options.push_back(recorded);
  return 0;
}

// Runs for each line that is neither a config nor an option line. The first such call reports a
// missing setting or fills in the restored ones; after that the sizes match and it returns at
// once.
int ReplayParser::settingsComplete() {
  if (script.settings.size() == known.size()) return 0;
  for (const auto &entry : known) {
    if (script.settings.count(entry.first)) continue;
    // Files written before key repeat was a setting have none: they ran without it.
    if (!isRestoredSetting(entry.first)) return fail("setting '" + entry.first + "' missing");
    // The default gets the number of the current line, as it has no line of its own.
    script.settings[entry.first] = {"0", lines.number};
  }
  return 0;
}

int ReplayParser::endLine() {
  if (words.size() != 4 || words[2] != "hash" ||
      !parseInt(words[1], 0, 2147483647L, script.end_steps) ||
      !parseHash(words[3], script.end_hash))
    return fail("expected 'end STEPS hash HEX16'");
  // Steps count from 0, so the last one recorded must lie below the total: with 'end 300', step
  // 299 is accepted and step 300 is not.
  if (!script.steps.empty() && script.steps.back().step >= script.end_steps)
    return fail("the end at step " + words[1] + " comes before step " +
                std::to_string(script.steps.back().step));
  return 0;
}

// The entry of a step at or after the last one, made when new; none after a failure.
ReplayStep *ReplayParser::entryFor(int step) {
  if (!script.steps.empty() && script.steps.back().step == step) return &script.steps.back();
  if (script.steps.size() >= MAX_INPUT_STEPS) {
    fail("more than " + std::to_string(MAX_INPUT_STEPS) +
         " steps with input: too long for a replay file");
    return nullptr;
  }
  script.steps.emplace_back();
  script.steps.back().step = step;
  // The new step's events start where the list ends now. Since only the last entry ever gains
  // events, each step's events stay contiguous, from first_event on for event_count entries.
  script.steps.back().first_event = static_cast<std::uint32_t>(script.events.size());
  return &script.steps.back();
}

// Appends to the shared event list and counts the event for its step; both must happen together,
// or first_event and event_count would no longer describe the list. The two caps bound one step
// and the whole file.
int ReplayParser::addEvent(ReplayStep &entry, const StepEvent &event) {
  if (entry.event_count >= static_cast<std::uint32_t>(MAX_EVENTS_PER_STEP))
    return fail("more than " + std::to_string(MAX_EVENTS_PER_STEP) + " events in step " +
                std::to_string(entry.step));
  if (script.events.size() >= MAX_REPLAY_EVENTS)
    return fail("more than " + std::to_string(MAX_REPLAY_EVENTS) +
                " events: too long for a replay file");
  script.events.push_back(event);
  entry.event_count++;
  return 0;
}

// Handles 'STEP press KEY ...' and 'STEP release KEY'. A release takes exactly three words; just a
// press may go on with a character and modifiers.
int ReplayParser::keyEvent(ReplayStep &entry, const std::string &what) {
  StepEvent event;
  const bool press = what == "press";
  // A press may say what it typed: U+XXXX, then shift, ctrl, alt (each once, in order).
  if (words.size() < 3 || (!press && words.size() != 3))
    return fail("expected '" + words[0] + " " + what + " KEY'");
  if (!parseKey(words[2], event.key)) return fail("unknown key '" + words[2] + "'");
  event.kind = press ? StepEvent::Kind::KEY_PRESSED : StepEvent::Kind::KEY_RELEASED;
  event.key_name = replayKeyName(event.key);
  std::size_t i = 3;
  if (i < words.size() && words[i].size() > 2 && words[i].compare(0, 2, "U+") == 0) {
    const std::string digits = words[i].substr(2);
    char *p_end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &p_end, 16);
    // strtoul would also take a sign, leading white space or a "0x" prefix, so the digits are
    // checked separately: at most six, upper-case only.
    const bool hex =
        digits.size() <= 6 && digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    // Zero is refused because a character of 0 means that nothing was typed. The rest keeps to
    // Unicode's range, which ends at 0x10ffff and excludes the surrogates 0xd800 to 0xdfff.
    if (!hex || *p_end != '\0' || code == 0 || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff))
      return fail("bad character '" + words[i] + "'");
    event.character = static_cast<char32_t>(code);
    i++;
  }
  const char *const modifiers[] = {"shift", "ctrl", "alt"};
  bool *const flags[] = {&event.shift, &event.control, &event.alt};
  // Each modifier is tried once, in order, and `i` advances on a match. For "ctrl shift", ctrl
  // matches at m = 1, then shift meets only alt; a word is left over and the line fails below.
  for (int m = 0; m < 3 && i < words.size(); m++) {
    if (words[i] != modifiers[m]) continue;
    *flags[m] = true;
    i++;
  }
  if (i < words.size())
    return fail("expected '" + words[0] + " press KEY [U+XXXX] [shift] [ctrl] [alt]'");
  // Text that came without a known key gets its own name in place of "UNDEFINED_KEY".
  if (event.key == Keyboard::UNDEFINED_KEY && event.character != 0) event.key_name = TEXT_KEY_NAME;
  return addEvent(entry, event);
}

int ReplayParser::mouseEvent(ReplayStep &entry, const std::string &what) {
  StepEvent event;
  // Index of X in the words: a click has its button at 2, so X and Y are at 3 and 4; a move has
  // them at 2 and 3.
  const std::size_t first = what == "click" ? 3 : 2;
  if (words.size() != first + 2)
    return fail(what == "click" ? "expected 'STEP click BUTTON X Y'" : "expected 'STEP move X Y'");
  if (what == "click" && !parseButton(words[2], event.button))
    return fail("unknown button '" + words[2] + "'");
  float x = 0, y = 0;
  if (!parseFloat(words[first], x) || !parseFloat(words[first + 1], y))
    return fail("bad position '" + words[first] + " " + words[first + 1] + "'");
  event.kind = what == "click" ? StepEvent::Kind::MOUSE_CLICKED : StepEvent::Kind::MOUSE_MOVED;
  event.position = Vector(x, y);
  return addEvent(entry, event);
}

// Lists the complete set of keys for the step. A line with no keys is valid and leaves the set
// empty; `held_given` tells that apart from a step without a 'held' line.
int ReplayParser::held(ReplayStep &entry) {
  if (entry.held_given) return fail("'held' given twice in step " + words[0]);
  entry.held_given = true;
  for (std::size_t i = 2; i < words.size(); i++) {
    Keyboard::Key key = Keyboard::UNDEFINED_KEY;
    if (!parseKey(words[i], key) || key == Keyboard::UNDEFINED_KEY)
      return fail("unknown key '" + words[i] + "'");
    // The keys polled while held are the first KEY_LIMIT; the others come as presses and
    // releases only.
    if (static_cast<int>(key) >= KEY_LIMIT) return fail("key '" + words[i] + "' is never held");
    entry.keys.set(static_cast<std::size_t>(key));
  }
  return 0;
}

// The pointer position is required, the buttons are optional: "7 buttons 10 4" records a pointer
// with no button held.
int ReplayParser::buttons(ReplayStep &entry) {
  if (entry.buttons_given) return fail("'buttons' given twice in step " + words[0]);
  if (words.size() < 4) return fail("expected 'STEP buttons X Y BUTTON...'");
  float x = 0, y = 0;
  if (!parseFloat(words[2], x) || !parseFloat(words[3], y))
    return fail("bad position '" + words[2] + " " + words[3] + "'");
  entry.buttons_given = true;
  entry.pointer = Vector(x, y);
  for (std::size_t i = 4; i < words.size(); i++) {
    Mouse::Button button = Mouse::UNDEFINED_MOUSE_BUTTON;
    if (!parseButton(words[i], button) || button == Mouse::UNDEFINED_MOUSE_BUTTON)
      return fail("unknown button '" + words[i] + "'");
    // parseButton yields 0 to 2 once the undefined button is refused, which keeps the index inside
    // the array of three.
    entry.buttons[button] = true;
  }
  return 0;
}

// Dispatches on the second word. Presses, releases, moves, clicks and closes are appended to the
// event list and may repeat within a step; held, buttons, path and hash fill fields of the entry,
// so a second one in the same step is refused.
int ReplayParser::event(ReplayStep &entry, const std::string &what) {
  if (what == "press" || what == "release") return keyEvent(entry, what);
  if (what == "move" || what == "click") return mouseEvent(entry, what);
  if (what == "close") {
    if (words.size() != 2) return fail("expected 'STEP close'");
    return addEvent(entry, StepEvent());
  }
  if (what == "held") return held(entry);
  if (what == "buttons") return buttons(entry);
  if (what == "path") {
    // A count of 0 marks "not given yet", so the file may not state 0 itself.
    if (entry.path_steps != 0) return fail("'path' given twice in step " + words[0]);
    if (words.size() != 3 || !parseInt(words[2], 1, 1000000000L, entry.path_steps))
      return fail("expected 'STEP path COUNT' with a count of 1 or more");
    return 0;
  }
  if (what == "hash") {
    if (entry.hash_given) return fail("'hash' given twice in step " + words[0]);
    if (words.size() != 3 || !parseHash(words[2], entry.hash))
      return fail("expected 'STEP hash HEX16'");
    entry.hash_given = true;
    return 0;
  }
  return fail("unknown event '" + what + "'");
}

int ReplayParser::stepLine() {
  int step = 0;
  // The limit is one below the largest int, so that an end line can still give a higher total.
  if (words.size() < 2 || !parseInt(words[0], 0, 2147483646L, step))
    return fail("expected 'STEP EVENT ...' or 'end STEPS hash HEX16'");
  const int previous_step = script.steps.empty() ? 0 : script.steps.back().step;
  // Equal steps are allowed, as one step may take several lines. Refusing lower ones keeps the
  // steps sorted, which ReplayScript::find relies on.
  if (step < previous_step)
    return fail("step " + words[0] + " comes after step " + std::to_string(previous_step));
  ReplayStep *p_entry = entryFor(step);
  if (!p_entry) return -1;
  return event(*p_entry, words[1]);
}

int ReplayParser::parse() {
  // Whatever the caller's script held is dropped first. After a failure it may be left partly
  // filled, so it is usable only when the result is 0.
  script = ReplayScript();
  if (header() != 0) return -1;
  bool ended = false;
  while (nextWords()) {
    if (ended) return fail("text after the end line");
    // `too_long` is tested before words[0] is used, since such a line may have no words.
    if (lines.too_long || words.size() > MAX_WORDS_PER_LINE) return fail("line too long");
    int result;
    if (words[0] == "config") {
      result = setting();
    } else if (words[0] == "option") {
      // Options and settings may come in any order among themselves. The first other line closes
      // that part: settingsComplete runs in the next condition and, when it returns 0, control
      // falls through to the end or step branch.
      result = option();
    } else if (settingsComplete() != 0) {
      return -1;
    } else if (words[0] == "end") {
      result = endLine();
      ended = true;
    } else {
      result = stepLine();
    }
    if (result != 0) return -1;
  }
  // The end line is required, so a file cut off between two lines is noticed too.
  if (!ended) return fail("truncated: the file ends without its end line");
  script.steps.shrink_to_fit();
  script.events.shrink_to_fit();
  return 0;
}

}  // namespace

const ReplayStep *ReplayScript::find(int step) const {
  // A binary search, valid because the parser stores each step once and in rising order. With
  // steps 3 and 7, find(5) lands on 7, which differs, and gives null. The pointer refers into
  // `steps` and holds only while that is unchanged.
  const auto found =
      std::lower_bound(steps.begin(), steps.end(), step,
                       [](const ReplayStep &entry, int wanted) { return entry.step < wanted; });
  return found != steps.end() && found->step == step ? &*found : nullptr;
}

int parseReplay(std::istream &in, const std::string &name, ReplayScript &script,
                std::string &error) {
  return ReplayParser(in, name, script, error).parse();
}

int parseReplay(const std::string &text, const std::string &name, ReplayScript &script,
                std::string &error) {
  std::istringstream in(text);
  return parseReplay(in, name, script, error);
}

}  // namespace kx
