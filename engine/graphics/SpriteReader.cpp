// The two sprite file formats. The simple format is five header lines and the frames'
// rows; the robust format is three tagged sections (HEADER, BODY, FOOTER). Each load is
// split into header, body and footer steps; the sprite is owned by a unique_ptr until it
// is handed over, so every failure simply returns none.
//
// Sections are kept as one text with line offsets, not as a string per line, so a file of
// many short lines costs little more than its size.
//
// Contents: helpers (colour names, LineList, SpriteHeader); readSpriteInt and the line
// sink; the reader's shared steps (say, getLine, readData, matchLine*, takeFrame); the
// simple format (header, frames, end); the robust format (header, body, footer).

#include "graphics/internal/SpriteReader.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "core/LogManager.h"
#include "core/Utf8.h"
#include "core/internal/FileCheck.h"
#include "core/utility.h"
#include "graphics/Frame.h"
#include "graphics/Sprite.h"

namespace kx {

namespace {

SpriteLineSink line_sink;

// The eight colour names of the sprite files; "default" (white) only where allowed.
bool spriteColorFromName(const std::string &name, bool allow_default, Color &color) {
  if (colorFromName(name, color)) return true;
  if (allow_default && name == "default") {
    color = WHITE;
    return true;
  }
  return false;
}

// The lines of one section, stored end to end, with their file line numbers.
class LineList {
 public:
  void push(const std::string &line, int number) {
    starts.push_back(static_cast<std::uint32_t>(text.size()));
    numbers.push_back(number);
    text += line;
  }
  int number(std::size_t i) const { return numbers[first + i]; }
  std::size_t size() const { return starts.size() - first; }
  bool empty() const { return size() == 0; }
  std::string at(std::size_t i) const {
    const std::size_t k = first + i;
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    return text.substr(starts[k], end - starts[k]);
  }
  std::string front() const { return at(0); }
  void popFront() { first++; }
  // Keeps the lines for which keep(line) is true, in order.
  template <class Keep>
  void filter(Keep keep) {
    LineList kept;
    for (std::size_t i = 0; i < size(); i++) {
      const std::string line = at(i);
      if (keep(line, number(i))) kept.push(line, number(i));
    }
    *this = std::move(kept);
  }

 private:
  std::string text;
  std::vector<std::uint32_t> starts;
  std::vector<int> numbers;
  std::size_t first = 0;
};

// What a header gives.
struct SpriteHeader {
  int frames = 0;
  int width = 0;
  int height = 0;
  int slowdown = 0;
  Color color = WHITE;
  std::string color_name;  // robust: translated after the body is read
  int color_line = 0;
  char transparency = 0;
};

}  // namespace

int readSpriteInt(const std::string &text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    i++;
  }
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

const char *const SPRITE_BYTE_ORDER_MARK_NOTE =
    "RM::loadSprite(): Note! The file starts with a UTF-8 byte order mark; it is skipped.";

void setSpriteLineSink(SpriteLineSink sink) {
  line_sink = std::move(sink);
}

struct SpriteReader::State {
  explicit State(std::istream &stream) : in(stream) {}

  // Logs a message about file line `line` (0: none) and tells the sink.
  void say(int level, int line, const char *fmt, ...) const __attribute__((format(printf, 4, 5)));
  std::string getLine(bool count_line);
  // The number of the line an empty getLine stands for: the empty line read, or the one
  // missing at the end of the file.
  int missingLine() const { return in.good() ? line_number : line_number + 1; }
  bool readData(const std::string &tag, LineList &lines);
  int matchLineInt(LineList &lines, const std::string &key);
  std::string matchLineStr(LineList &lines, const std::string &key, int *p_line = nullptr);
  Frame takeFrame(LineList &lines, int width, int height, int &first_line);
  std::u32string rowCells(const std::string &line, int number);

  bool readSimpleHeaderLine(const char *missing, std::string &line);
  bool readSimpleHeader(SpriteHeader &h);
  bool readSimpleFrames(Sprite &sprite, const SpriteHeader &h);
  bool checkSimpleEnd();

  bool readRobustHeader(SpriteHeader &h);
  bool readRobustBody(Sprite &sprite, const SpriteHeader &h, LineList &body, int body_line);
  bool readRobustFooter();

  std::istream &in;
  std::streamoff start = 0;  // past a byte order mark
  int line_number = 0;
  bool reported_utf8 = false;
  const LogManager &log = LogManager::getInstance();
};

void SpriteReader::State::say(int level, int line, const char *fmt, ...) const {
  if (level > log.getLogLevel()) return;
  va_list args;
  va_start(args, fmt);
  char buffer[512];
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(buffer, sizeof(buffer), fmt, copy);
  va_end(copy);
  std::string text;
  if (length >= 0 && static_cast<std::size_t>(length) >= sizeof(buffer)) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), fmt, args);
    text.resize(static_cast<std::size_t>(length));
  } else if (length >= 0) {
    text = buffer;
  }
  va_end(args);
  log.writeLog(level, "%s", text.c_str());
  if (line_sink) line_sink(line, text);
}

std::string SpriteReader::State::getLine(bool count_line) {
  std::string line;
  bool too_long = false;
  getBoundedLine(in, line, too_long);
  if (too_long) {
    // Nothing after an overlong line is read: the load fails on the lines that are missing.
    say(0, line_number + 1, "getLine(): Error! Line longer than %d characters.",
        static_cast<int>(MAX_LINE_LENGTH));
    in.setstate(std::ios::failbit);
    return "";
  }
  // A line without its line feed (end of file) counts as no line at all.
  if (!in.good()) {
    say(0, line_number + 1, "getLine(): Error! Unexpected end of file.");
    return "";
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (count_line) line_number++;
  return line;
}

bool SpriteReader::State::readData(const std::string &tag, LineList &lines) {
  const std::string open_tag = "<" + tag + ">";
  const std::string close_tag = "</" + tag + ">";
  std::string line = getLine(true);
  if (line != open_tag) {
    say(0, missingLine(), "readData(): Error line %d! Expected '%s', have '%s'.", line_number,
        open_tag.c_str(), line.c_str());
    return false;
  }
  for (line = getLine(true); line != close_tag; line = getLine(true)) {
    if (line.empty()) {
      say(0, missingLine(), "readData(): Error! Stop at line %d, never encountered '%s'.",
          line_number, close_tag.c_str());
      return false;
    }
    lines.push(line, line_number);
  }
  return true;
}

// Every line that begins with the key is taken out of the list; the last one gives the
// value, read from one character past the key. -1 when no line matches.
int SpriteReader::State::matchLineInt(LineList &lines, const std::string &key) {
  int value = -1;
  lines.filter([&](const std::string &line, int number) {
    if (line.compare(0, key.size(), key) != 0) return true;
    if (value != -1)
      say(1, number, "matchLineInt(): Warning! '%s' matches multiple lines.", line.c_str());
    // A line holding the key alone reads as an empty text: 0.
    value = line.size() > key.size() ? readSpriteInt(line.substr(key.size() + 1)) : 0;
    return false;
  });
  return value;
}

// As matchLineInt, giving the value text unchanged; empty when no line matches.
std::string SpriteReader::State::matchLineStr(LineList &lines, const std::string &key,
                                              int *p_line) {
  std::string value;
  lines.filter([&](const std::string &line, int number) {
    if (line.compare(0, key.size(), key) != 0) return true;
    if (!value.empty())
      say(1, number, "matchLineStr(): Warning! '%s' matches multiple lines.", line.c_str());
    if (p_line) *p_line = number;
    value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
    return false;
  });
  return value;
}

// A row's characters as code points. Broken UTF-8 reads as U+FFFD, said once per file.
std::u32string SpriteReader::State::rowCells(const std::string &line, int number) {
  if (isAscii(line)) return std::u32string(line.begin(), line.end());
  bool replaced = false;
  std::u32string cells = decodeUtf8(line, &replaced);
  if (replaced && !reported_utf8) {
    reported_utf8 = true;
    say(0, number, "\tWarning! Line %d: Not valid UTF-8; its broken bytes read as U+FFFD.", number);
  }
  return cells;
}

// Takes `height` rows and the "end" line off the front of the body. `first_line` is the
// file line number of the body's first element and follows what is taken.
Frame SpriteReader::State::takeFrame(LineList &lines, int width, int height, int &first_line) {
  std::u32string characters;
  for (int row = 0; row < height; row++) {
    if (lines.empty()) {
      say(0, first_line, "\tError! Line %d: No more frame data before 'end'.", first_line);
      return Frame();
    }
    const std::string line = lines.front();
    lines.popFront();
    const int number = first_line++;
    say(20, number, "\tLine %2d: '%s'", number, line.c_str());
    const std::u32string cells = rowCells(line, number);
    if (static_cast<long long>(cells.size()) != width) {
      say(0, number, "\tError! Line %d: Line length is %d (frame width is %d).", number,
          static_cast<int>(cells.size()), width);
      say(0, number, "\tLine %d: '%s'", number, line.c_str());
      return Frame();
    }
    characters += cells;
  }
  if (lines.empty()) {
    say(0, first_line, "\tError! Line %d: No more frame data before 'end'.", first_line);
    return Frame();
  }
  if (lines.front() != "end") {
    say(0, first_line, "\tError! Line %d: Expected '%s'.", first_line, "end");
    say(0, first_line, "\tLine %d: '%s'", first_line, lines.front().c_str());
    return Frame();
  }
  lines.popFront();
  first_line++;
  return Frame(width, height, characters);
}

// Reads one of the five header lines of a simple file. False (after the end-of-file
// messages) when the line is empty.
bool SpriteReader::State::readSimpleHeaderLine(const char *missing, std::string &line) {
  line = getLine(true);
  if (line.empty()) {
    say(0, missingLine(), "RM::loadSimpleSprite(): Error! Unexpected end of file.");
    say(0, missingLine(), "\tMissing %s.", missing);
    return false;
  }
  say(20, line_number, "\tLine %2d: '%s'", line_number, line.c_str());
  return true;
}

bool SpriteReader::State::readSimpleHeader(SpriteHeader &h) {
  std::string line;
  if (!readSimpleHeaderLine("frames (an integer)", line)) return false;
  h.frames = readSpriteInt(line);
  if (h.frames <= 0) {
    say(0, line_number, "RM::loadSimpleSprite(): Error line %d! Number of frames is %d.",
        line_number, h.frames);
    return false;
  }
  if (!readSimpleHeaderLine("width (an integer)", line)) return false;
  h.width = readSpriteInt(line);
  if (h.width <= 0) {
    say(0, line_number, "RM::loadSimpleSprite(): Error line %d! Width is '%s'.", line_number,
        line.c_str());
    return false;
  }
  if (!readSimpleHeaderLine("height (an integer)", line)) return false;
  h.height = readSpriteInt(line);
  if (h.height <= 0) {
    say(0, line_number, "RM::loadSimpleSprite(): Error line %d! Height is '%s'.", line_number,
        line.c_str());
    return false;
  }
  if (!readSimpleHeaderLine("slowdown (an integer)", line)) return false;
  h.slowdown = readSpriteInt(line);
  if (h.slowdown < 0) {
    say(0, line_number, "RM::loadSimpleSprite(): Error line %d! Slowdown is '%s'.", line_number,
        line.c_str());
    return false;
  }
  if (!readSimpleHeaderLine("color (a string)", line)) return false;
  if (!spriteColorFromName(line, false, h.color)) {
    say(0, line_number, "RM::loadSimpleSprite(): Error line %d! Unrecognized color '%s'.",
        line_number, line.c_str());
    say(0, line_number, "  Valid colors are: black, red, green, yellow,");
    say(0, line_number, "                    blue, magenta, cyan or white.");
    return false;
  }
  return true;
}

bool SpriteReader::State::readSimpleFrames(Sprite &sprite, const SpriteHeader &h) {
  for (int k = 0; k < h.frames; k++) {
    if (k == MAX_SPRITE_FRAMES) {
      say(0, line_number + 1, "RM::loadSimpleSprite(): Error! More than %d frames.",
          MAX_SPRITE_FRAMES);
      return false;
    }
    say(15, 0, "RM::loadSimpleSprite(): Reading frame %d of %d.", k, h.frames);
    std::u32string characters;
    for (int row = 1; row <= h.height; row++) {
      const std::string line = getLine(true);
      if (line.empty()) {
        say(0, missingLine(), "RM::loadSimpleSprite(): Error! Unexpected end of file.");
        say(0, missingLine(), "\tReading frame %d of %d, row %d of %d.", k + 1, h.frames, row,
            h.height);
        return false;
      }
      const std::u32string cells = rowCells(line, line_number);
      if (static_cast<long long>(cells.size()) != h.width) {
        say(0, line_number, "RM::loadSimpleSprite(): Error line %d!", line_number);
        say(0, line_number, "\tLine %2d: '%s'", line_number, line.c_str());
        say(0, line_number, "\tWidth is %d, expected %d.", static_cast<int>(cells.size()), h.width);
        return false;
      }
      say(20, line_number, "\tLine %2d: '%s'", line_number, line.c_str());
      characters += cells;
    }
    if (sprite.pushFrame(Frame(h.width, h.height, characters)) != 0) {
      say(0, line_number, "RM::loadSimpleSprite(): Error! Cannot add Frame.");
      say(0, line_number, "\tFramecount is %d, max is %d.", sprite.getFrameCount() + 1, h.frames);
      return false;
    }
  }
  return true;
}

// The file must end with the line feed of the last row: even an empty line is extra.
bool SpriteReader::State::checkSimpleEnd() {
  std::string extra;
  bool extra_too_long = false;
  getBoundedLine(in, extra, extra_too_long);
  line_number++;
  if (in.fail()) return true;
  if (!extra.empty() && extra.back() == '\r') extra.pop_back();
  say(0, line_number, "RM::loadSimpleSprite(): Error line %d!", line_number);
  say(0, line_number, "\tExtra file data: '%s'", extra.c_str());
  return false;
}

SpriteReader::SpriteReader(std::istream &stream) : state(std::make_unique<State>(stream)) {}
SpriteReader::~SpriteReader() = default;

std::string SpriteReader::peekFirstLine() {
  State &s = *state;
  s.line_number = 0;
  char mark[3] = {};
  s.in.read(mark, sizeof mark);
  s.start =
      s.in.gcount() == 3 && mark[0] == '\xEF' && mark[1] == '\xBB' && mark[2] == '\xBF' ? 3 : 0;
  s.in.clear();
  s.in.seekg(s.start);
  if (s.start != 0) s.say(0, 1, "%s", SPRITE_BYTE_ORDER_MARK_NOTE);
  std::string line = s.getLine(false);
  s.in.clear();
  s.in.seekg(s.start);
  return line;
}

std::unique_ptr<Sprite> SpriteReader::loadSimpleSprite() {
  State &s = *state;
  SpriteHeader h;
  if (!s.readSimpleHeader(h)) return nullptr;
  s.say(5, 0, "\t      Frames: %d", h.frames);
  s.say(5, 0, "\t       Width: %d", h.width);
  s.say(5, 0, "\t      Height: %d", h.height);
  s.say(5, 0, "\t    Slowdown: %d", h.slowdown);
  s.say(5, 0, "\t       Color: %s", toString(h.color).c_str());

  // The sprite's frame storage grows with the frames read, so a header that claims more
  // frames than the file holds costs nothing.
  std::unique_ptr<Sprite> sprite(new (std::nothrow) Sprite(h.frames));
  if (!sprite) {
    s.say(0, 0, "RM::loadSimpleSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  sprite->setWidth(h.width);
  sprite->setHeight(h.height);
  sprite->setSlowdown(h.slowdown);
  sprite->setColor(h.color);
  sprite->setTransparency(0);
  if (!s.readSimpleFrames(*sprite, h) || !s.checkSimpleEnd()) return nullptr;
  return sprite;
}

bool SpriteReader::State::readRobustHeader(SpriteHeader &h) {
  LineList header;
  if (!readData("HEADER", header) || header.empty()) return false;
  say(20, 0, "ResourceManager::loadRobustSprite(): After header, line number: '%d'", line_number);
  const int closing = line_number;
  const struct {
    const char *key;
    int *value;
  } required[] = {{"frames", &h.frames}, {"width", &h.width}, {"height", &h.height}};
  for (const auto &entry : required) {
    *entry.value = matchLineInt(header, entry.key);
    if (*entry.value == -1) {
      say(0, closing, "RM::loadRobustSprite(): Error! Missing '%s' in header.", entry.key);
      return false;
    }
  }
  h.color_name = matchLineStr(header, "color", &h.color_line);
  if (h.color_name.empty()) {
    say(5, 0, "RM::loadRobustSprite(): Warning! No '%s' in header.", "color");
    h.color_name = "default";
  }
  const std::string transparency = matchLineStr(header, "transparency");
  if (transparency == "\" \"") {
    say(5, 0, "RM::loadRobustSprite(): transparency is 'space'");
    h.transparency = ' ';
  } else if (!transparency.empty() && static_cast<unsigned char>(transparency[0]) >= 0x80) {
    // The transparency is one ASCII character; another one would never match a cell.
    say(1, 0, "RM::loadRobustSprite(): Warning! Transparency '%s' is not ASCII; none is used.",
        transparency.c_str());
  } else if (!transparency.empty()) {
    h.transparency = transparency[0];
  } else {
    say(5, 0, "RM::loadRobustSprite(): Note! No '%s' in header.", "transparency");
  }
  h.slowdown = matchLineInt(header, "slowdown");
  if (h.slowdown == -1) {
    say(5, 0, "RM::loadRobustSprite(): Note! No '%s' in header.", "slowdown");
    h.slowdown = 0;
  }
  if (!header.empty()) {
    say(1, header.number(0), "RM::loadRobustSprite(): Warning! Unused HEADER lines:");
    for (std::size_t i = 0; i < header.size(); i++)
      say(1, header.number(i), "\t'%s'", header.at(i).c_str());
  }
  return true;
}

bool SpriteReader::State::readRobustBody(Sprite &sprite, const SpriteHeader &h, LineList &body,
                                         int body_line) {
  Color color = WHITE;
  if (!spriteColorFromName(h.color_name, true, color)) {
    say(0, h.color_line, "RM::loadRobustSprite(): Error! Unrecognized color '%s'.",
        h.color_name.c_str());
    say(0, h.color_line, "  Valid colors are: black, red, green, yellow,");
    say(0, h.color_line, "                    blue, magenta, cyan and white.");
    return false;
  }
  sprite.setColor(color);
  say(5, 0, "\t       Color: %s", toString(color).c_str());

  for (int k = 0; k < h.frames; k++) {
    if (k == MAX_SPRITE_FRAMES) {
      say(0, body_line, "RM::loadRobustSprite(): Error! More than %d frames.", MAX_SPRITE_FRAMES);
      return false;
    }
    const Frame frame = takeFrame(body, h.width, h.height, body_line);
    if (frame.getString().empty()) {
      say(0, body_line, "RM::loadRobustSprite(): Error! No frame data to add.");
      return false;
    }
    if (sprite.pushFrame(frame) != 0) {
      say(0, body_line, "RM::loadRobustSprite(): Error! Cannot add Frame.");
      say(0, body_line, "\tFramecount is %d, max is %d", sprite.getFrameCount() + 1, h.frames);
      return false;
    }
  }
  if (!body.empty()) {
    say(0, body_line, "RM::loadRobustSprite(): Error! Extra BODY:");
    for (std::size_t i = 0; i < body.size(); i++, body_line++)
      say(0, body_line, "\tLine %d: %s", body_line, body.at(i).c_str());
    return false;
  }
  return true;
}

bool SpriteReader::State::readRobustFooter() {
  LineList footer;
  if (!readData("FOOTER", footer) || footer.empty()) return false;
  const std::string version = matchLineStr(footer, "version");
  if (version.empty()) {
    say(0, line_number, "RM::loadRobustSprite(): Error! Missing '%s' in FOOTER (line %d).",
        "version", line_number);
    return false;
  }
  if (!footer.empty()) {
    say(1, footer.number(0), "RM::loadRobustSprite(): Warning! Unused FOOTER lines:");
    for (std::size_t i = 0; i < footer.size(); i++)
      say(1, footer.number(i), "\t'%s'", footer.at(i).c_str());
  }
  return true;
}

std::unique_ptr<Sprite> SpriteReader::loadRobustSprite() {
  State &s = *state;
  SpriteHeader h;
  if (!s.readRobustHeader(h)) return nullptr;
  s.say(5, 0, "\t      Frames: %d", h.frames);
  s.say(5, 0, "\t       Width: %d", h.width);
  s.say(5, 0, "\t      Height: %d", h.height);
  s.say(5, 0, "\t    Slowdown: %d", h.slowdown);
  if (h.transparency != 0)
    s.say(5, 0, "\tTransparency: '%c'", h.transparency);
  else
    s.say(5, 0, "\tTransparency: (none)");

  LineList body;
  if (!s.readData("BODY", body) || body.empty()) return nullptr;
  s.say(20, 0, "ResourceManager::loadRobustSprite(): After reading body: line number is '%d'",
        s.line_number);
  // The counter stands on "</BODY>"; the body's lines come right before it.
  const int body_line = s.line_number - static_cast<int>(body.size());

  // Frame storage grows with the frames read, never with the header's claim.
  std::unique_ptr<Sprite> sprite(new (std::nothrow) Sprite(h.frames));
  if (!sprite) {
    s.say(0, 0, "RM::loadRobustSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  sprite->setWidth(h.width);
  sprite->setHeight(h.height);
  sprite->setSlowdown(h.slowdown);
  sprite->setTransparency(h.transparency);
  if (!s.readRobustBody(*sprite, h, body, body_line) || !s.readRobustFooter()) return nullptr;
  return sprite;
}

}  // namespace kx
