#include "graphics/ResourceManager.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <deque>
#include <fstream>
#include <new>
#include <vector>

#include "core/LogManager.h"
#include "core/internal/FileCheck.h"
#include "core/utility.h"
#include "graphics/Frame.h"
#include "graphics/Sprite.h"

namespace kx {

namespace {

// Reads a decimal integer the way the sprite formats do: leading white space skipped,
// an optional sign, digits up to the first non-digit; no digits gives 0. Values beyond
// the range of int are clamped instead of overflowing.
int readInt(const std::string &text) {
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

// The eight colour names of the sprite files; "default" (white) only where allowed.
bool spriteColorFromName(const std::string &name, bool allow_default, Color &color) {
  if (colorFromName(name, color)) return true;
  if (allow_default && name == "default") {
    color = WHITE;
    return true;
  }
  return false;
}

// Reads one sprite file. Keeps the number of the last line taken from the file, which
// every message about the file quotes.
class SpriteReader {
 public:
  explicit SpriteReader(std::istream &stream) : in(stream), line_number(0) {}

  // The first line, not counted, with the stream rewound to the start afterwards.
  std::string peekFirstLine() {
    line_number = 0;
    std::string line = getLine(false);
    in.clear();
    in.seekg(0);
    return line;
  }

  Sprite *loadSimpleSprite();
  Sprite *loadRobustSprite();

 private:
  std::string getLine(bool count_line);
  std::vector<std::string> readData(const std::string &tag);
  int matchLineInt(std::vector<std::string> &lines, const std::string &key);
  std::string matchLineStr(std::vector<std::string> &lines, const std::string &key);
  Frame takeFrame(std::deque<std::string> &lines, int width, int height, int &first_line);
  bool readSimpleHeaderLine(const char *missing, std::string &line);

  std::istream &in;
  int line_number;
  const LogManager &log = LogManager::getInstance();
};

std::string SpriteReader::getLine(bool count_line) {
  std::string line;
  bool too_long = false;
  getBoundedLine(in, line, too_long);
  if (too_long) {
    // Nothing after an overlong line is read: the load fails on the lines that are missing.
    log.writeLog("getLine(): Error! Line longer than %d characters.",
                 static_cast<int>(MAX_LINE_LENGTH));
    in.setstate(std::ios::failbit);
    return "";
  }
  // A line without its line feed (end of file) counts as no line at all.
  if (!in.good()) {
    log.writeLog("getLine(): Error! Unexpected end of file.");
    return "";
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (count_line) line_number++;
  return line;
}

std::vector<std::string> SpriteReader::readData(const std::string &tag) {
  const std::string open_tag = "<" + tag + ">";
  const std::string close_tag = "</" + tag + ">";
  std::string line = getLine(true);
  if (line != open_tag) {
    log.writeLog("readData(): Error line %d! Expected '%s', have '%s'.", line_number,
                 open_tag.c_str(), line.c_str());
    return {};
  }
  std::vector<std::string> lines;
  for (line = getLine(true); line != close_tag; line = getLine(true)) {
    if (line.empty()) {
      log.writeLog("readData(): Error! Stop at line %d, never encountered '%s'.", line_number,
                   close_tag.c_str());
      return {};
    }
    lines.push_back(line);
  }
  return lines;
}

// Every line that begins with the key is taken out of the list; the last one gives the
// value, read from one character past the key. -1 when no line matches.
int SpriteReader::matchLineInt(std::vector<std::string> &lines, const std::string &key) {
  int value = -1;
  std::vector<std::string> rest;
  for (const std::string &line : lines) {
    if (line.compare(0, key.size(), key) != 0) {
      rest.push_back(line);
      continue;
    }
    if (value != -1)
      log.writeLog(1, "matchLineInt(): Warning! '%s' matches multiple lines.", line.c_str());
    // A line holding the key alone reads as an empty text: 0.
    value = line.size() > key.size() ? readInt(line.substr(key.size() + 1)) : 0;
  }
  lines.swap(rest);
  return value;
}

// As matchLineInt, giving the value text unchanged; empty when no line matches.
std::string SpriteReader::matchLineStr(std::vector<std::string> &lines, const std::string &key) {
  std::string value;
  std::vector<std::string> rest;
  for (const std::string &line : lines) {
    if (line.compare(0, key.size(), key) != 0) {
      rest.push_back(line);
      continue;
    }
    if (!value.empty())
      log.writeLog(1, "matchLineStr(): Warning! '%s' matches multiple lines.", line.c_str());
    value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
  }
  lines.swap(rest);
  return value;
}

// Takes `height` rows and the "end" line off the front of the body. `first_line` is the
// file line number of the body's first element and follows what is taken.
Frame SpriteReader::takeFrame(std::deque<std::string> &lines, int width, int height,
                              int &first_line) {
  std::string characters;
  for (int row = 0; row < height; row++) {
    if (lines.empty()) {
      log.writeLog("\tError! Line %d: No more frame data before 'end'.", first_line);
      return Frame();
    }
    const std::string line = lines.front();
    lines.pop_front();
    const int number = first_line++;
    log.writeLog(20, "\tLine %2d: '%s'", number, line.c_str());
    if (static_cast<long long>(line.size()) != width) {
      log.writeLog("\tError! Line %d: Line length is %d (frame width is %d).", number,
                   static_cast<int>(line.size()), width);
      log.writeLog("\tLine %d: '%s'", number, line.c_str());
      return Frame();
    }
    characters += line;
  }
  if (lines.empty()) {
    log.writeLog("\tError! Line %d: No more frame data before 'end'.", first_line);
    return Frame();
  }
  if (lines.front() != "end") {
    log.writeLog("\tError! Line %d: Expected '%s'.", first_line, "end");
    log.writeLog("\tLine %d: '%s'", first_line, lines.front().c_str());
    return Frame();
  }
  lines.pop_front();
  first_line++;
  return Frame(width, height, characters);
}

// Reads one of the five header lines of a simple file. False (after the end-of-file
// messages) when the line is empty.
bool SpriteReader::readSimpleHeaderLine(const char *missing, std::string &line) {
  line = getLine(true);
  if (line.empty()) {
    log.writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
    log.writeLog("\tMissing %s.", missing);
    return false;
  }
  log.writeLog(20, "\tLine %2d: '%s'", line_number, line.c_str());
  return true;
}

Sprite *SpriteReader::loadSimpleSprite() {
  const ResourceManager &resource_manager = ResourceManager::getInstance();
  if (!resource_manager.isStarted()) {
    log.writeLog("%s not started!", resource_manager.getType().c_str());
    return nullptr;
  }

  std::string line;
  if (!readSimpleHeaderLine("frames (an integer)", line)) return nullptr;
  const int frames = readInt(line);
  if (frames <= 0) {
    log.writeLog("RM::loadSimpleSprite(): Error line %d! Number of frames is %d.", line_number,
                 frames);
    return nullptr;
  }
  if (!readSimpleHeaderLine("width (an integer)", line)) return nullptr;
  const int width = readInt(line);
  if (width <= 0) {
    log.writeLog("RM::loadSimpleSprite(): Error line %d! Width is '%s'.", line_number,
                 line.c_str());
    return nullptr;
  }
  if (!readSimpleHeaderLine("height (an integer)", line)) return nullptr;
  const int height = readInt(line);
  if (height <= 0) {
    log.writeLog("RM::loadSimpleSprite(): Error line %d! Height is '%s'.", line_number,
                 line.c_str());
    return nullptr;
  }
  if (!readSimpleHeaderLine("slowdown (an integer)", line)) return nullptr;
  const int slowdown = readInt(line);
  if (slowdown < 0) {
    log.writeLog("RM::loadSimpleSprite(): Error line %d! Slowdown is '%s'.", line_number,
                 line.c_str());
    return nullptr;
  }
  if (!readSimpleHeaderLine("color (a string)", line)) return nullptr;
  Color color = WHITE;
  if (!spriteColorFromName(line, false, color)) {
    log.writeLog("RM::loadSimpleSprite(): Error line %d! Unrecognized color '%s'.", line_number,
                 line.c_str());
    log.writeLog("  Valid colors are: black, red, green, yellow,");
    log.writeLog("                    blue, magenta, cyan or white.");
    return nullptr;
  }

  log.writeLog(5, "\t      Frames: %d", frames);
  log.writeLog(5, "\t       Width: %d", width);
  log.writeLog(5, "\t      Height: %d", height);
  log.writeLog(5, "\t    Slowdown: %d", slowdown);
  log.writeLog(5, "\t       Color: %s", toString(color).c_str());

  // The sprite's frame storage grows with the frames read, so a header that claims more
  // frames than the file holds costs nothing.
  Sprite *p_sprite = new (std::nothrow) Sprite(frames);
  if (!p_sprite) {
    log.writeLog("RM::loadSimpleSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setSlowdown(slowdown);
  p_sprite->setColor(color);
  p_sprite->setTransparency(0);

  for (int k = 0; k < frames; k++) {
    log.writeLog(15, "RM::loadSimpleSprite(): Reading frame %d of %d.", k, frames);
    std::string characters;
    for (int row = 1; row <= height; row++) {
      line = getLine(true);
      if (line.empty()) {
        log.writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
        log.writeLog("\tReading frame %d of %d, row %d of %d.", k + 1, frames, row, height);
        delete p_sprite;
        return nullptr;
      }
      if (static_cast<long long>(line.size()) != width) {
        log.writeLog("RM::loadSimpleSprite(): Error line %d!", line_number);
        log.writeLog("\tLine %2d: '%s'", line_number, line.c_str());
        log.writeLog("\tWidth is %d, expected %d.", static_cast<int>(line.size()), width);
        delete p_sprite;
        return nullptr;
      }
      log.writeLog(20, "\tLine %2d: '%s'", line_number, line.c_str());
      characters += line;
    }
    if (p_sprite->pushFrame(Frame(width, height, characters)) != 0) {
      log.writeLog("RM::loadSimpleSprite(): Error! Cannot add Frame.");
      log.writeLog("\tFramecount is %d, max is %d.", p_sprite->getFrameCount() + 1, frames);
      delete p_sprite;
      return nullptr;
    }
  }

  // The file must end with the line feed of the last row: even an empty line is extra.
  std::string extra;
  bool extra_too_long = false;
  getBoundedLine(in, extra, extra_too_long);
  line_number++;
  if (!in.fail()) {
    if (!extra.empty() && extra.back() == '\r') extra.pop_back();
    log.writeLog("RM::loadSimpleSprite(): Error line %d!", line_number);
    log.writeLog("\tExtra file data: '%s'", extra.c_str());
    delete p_sprite;
    return nullptr;
  }
  return p_sprite;
}

Sprite *SpriteReader::loadRobustSprite() {
  const ResourceManager &resource_manager = ResourceManager::getInstance();
  if (!resource_manager.isStarted()) {
    log.writeLog("%s not started!", resource_manager.getType().c_str());
    return nullptr;
  }

  std::vector<std::string> header = readData("HEADER");
  if (header.empty()) return nullptr;
  log.writeLog(20, "ResourceManager::loadRobustSprite(): After header, line number: '%d'",
               line_number);

  const int frames = matchLineInt(header, "frames");
  if (frames == -1) {
    log.writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", "frames");
    return nullptr;
  }
  const int width = matchLineInt(header, "width");
  if (width == -1) {
    log.writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", "width");
    return nullptr;
  }
  const int height = matchLineInt(header, "height");
  if (height == -1) {
    log.writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", "height");
    return nullptr;
  }

  std::string color_name = matchLineStr(header, "color");
  if (color_name.empty()) {
    log.writeLog(5, "RM::loadRobustSprite(): Warning! No '%s' in header.", "color");
    color_name = "default";
  }

  char transparency = 0;
  const std::string transparency_value = matchLineStr(header, "transparency");
  if (transparency_value == "\" \"") {
    log.writeLog(5, "RM::loadRobustSprite(): transparency is 'space'");
    transparency = ' ';
  } else if (!transparency_value.empty()) {
    transparency = transparency_value[0];
  } else {
    log.writeLog(5, "RM::loadRobustSprite(): Note! No '%s' in header.", "transparency");
  }

  int slowdown = matchLineInt(header, "slowdown");
  if (slowdown == -1) {
    log.writeLog(5, "RM::loadRobustSprite(): Note! No '%s' in header.", "slowdown");
    slowdown = 0;
  }

  if (!header.empty()) {
    log.writeLog(1, "RM::loadRobustSprite(): Warning! Unused HEADER lines:");
    for (const std::string &line : header) log.writeLog(1, "\t'%s'", line.c_str());
  }

  log.writeLog(5, "\t      Frames: %d", frames);
  log.writeLog(5, "\t       Width: %d", width);
  log.writeLog(5, "\t      Height: %d", height);
  log.writeLog(5, "\t    Slowdown: %d", slowdown);
  if (transparency != 0)
    log.writeLog(5, "\tTransparency: '%c'", transparency);
  else
    log.writeLog(5, "\tTransparency: (none)");

  const std::vector<std::string> body_lines = readData("BODY");
  if (body_lines.empty()) return nullptr;
  log.writeLog(20, "ResourceManager::loadRobustSprite(): After reading body: line number is '%d'",
               line_number);
  // The counter stands on "</BODY>"; the body's lines come right before it.
  int body_line = line_number - static_cast<int>(body_lines.size());
  std::deque<std::string> body(body_lines.begin(), body_lines.end());

  // Frame storage grows with the frames read, never with the header's claim.
  Sprite *p_sprite = new (std::nothrow) Sprite(frames);
  if (!p_sprite) {
    log.writeLog("RM::loadRobustSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setSlowdown(slowdown);
  p_sprite->setTransparency(transparency);

  Color color = WHITE;
  if (!spriteColorFromName(color_name, true, color)) {
    log.writeLog("RM::loadRobustSprite(): Error! Unrecognized color '%s'.", color_name.c_str());
    log.writeLog("  Valid colors are: black, red, green, yellow,");
    log.writeLog("                    blue, magenta, cyan and white.");
    delete p_sprite;
    return nullptr;
  }
  p_sprite->setColor(color);
  log.writeLog(5, "\t       Color: %s", toString(color).c_str());

  for (int k = 0; k < frames; k++) {
    const Frame frame = takeFrame(body, width, height, body_line);
    if (frame.getString().empty()) {
      log.writeLog("RM::loadRobustSprite(): Error! No frame data to add.");
      delete p_sprite;
      return nullptr;
    }
    if (p_sprite->pushFrame(frame) != 0) {
      log.writeLog("RM::loadRobustSprite(): Error! Cannot add Frame.");
      log.writeLog("\tFramecount is %d, max is %d", p_sprite->getFrameCount() + 1, frames);
      delete p_sprite;
      return nullptr;
    }
  }

  if (!body.empty()) {
    log.writeLog("RM::loadRobustSprite(): Error! Extra BODY:");
    for (const std::string &line : body) log.writeLog("\tLine %d: %s", body_line++, line.c_str());
    delete p_sprite;
    return nullptr;
  }

  std::vector<std::string> footer = readData("FOOTER");
  if (footer.empty()) {
    delete p_sprite;
    return nullptr;
  }
  const std::string version = matchLineStr(footer, "version");
  if (version.empty()) {
    log.writeLog("RM::loadRobustSprite(): Error! Missing '%s' in FOOTER (line %d).", "version",
                 line_number);
    delete p_sprite;
    return nullptr;
  }
  if (!footer.empty()) {
    log.writeLog(1, "RM::loadRobustSprite(): Warning! Unused FOOTER lines:");
    for (const std::string &line : footer) log.writeLog(1, "\t'%s'", line.c_str());
  }
  return p_sprite;
}

}  // namespace

ResourceManager::ResourceManager() : sprite(), sprite_count(0), sound_count(0), music_count(0) {
  setType("ResourceManager");
}

ResourceManager::~ResourceManager() {
  deleteSprites();
}

ResourceManager &ResourceManager::getInstance() {
  static ResourceManager resource_manager;
  return resource_manager;
}

int ResourceManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  sprite_count = 0;
  sound_count = 0;
  music_count = 0;
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "RM::startUp(): successfully started.");
  return 0;
}

void ResourceManager::deleteSprites() {
  for (int i = 0; i < sprite_count; i++) {
    delete sprite[i];
    sprite[i] = nullptr;
  }
  sprite_count = 0;
}

void ResourceManager::shutDown() {
  deleteSprites();
  for (int i = 0; i < sound_count; i++) sound[i].stop();
  for (int i = 0; i < music_count; i++) music[i].stop();
  // Stopped for good before the files may change: each stop also rewinds its file.
  for (int i = 0; i < music_count; i++) music[i].finish();
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "RM::shutDown(): successfully stopped.");
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
  const LogManager &log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (sprite_count == MAX_SPRITES) {
    log.writeLog("RM::loadRobustSprite(): Error! Cannot add more Sprites (max is %d).",
                 MAX_SPRITES);
    log.writeLog("RM::loadRobustSprite(): Sprite '%s' not loaded.", label.c_str());
    return -1;
  }
  log.writeLog(1, "RM::loadSprite(): Loading sprite '%s'.", filename.c_str());
  filename = dataPath(filename);  // the working directory's, else the one beside the game

  // Only a regular file is opened: a FIFO would block, a device never ends.
  const bool regular = isRegularFile(filename);
  if (!regular && access(filename.c_str(), F_OK) == 0)
    log.writeLog("RM::loadSprite(): Error! '%s' is not a regular file.", filename.c_str());
  std::ifstream file;
  if (regular) file.open(filename, std::ios::binary);
  if (!file.is_open()) {
    log.writeLog("RM::loadSprite(): Error! Cannot open file '%s'.", filename.c_str());
    log.writeLog("RM::loadSprite(): Sprite '%s' not loaded.", label.c_str());
    return -1;
  }

  SpriteReader reader(file);
  const std::string first_line = reader.peekFirstLine();
  Sprite *p_sprite = nullptr;
  if (first_line == "<HEADER>") {
    log.writeLog(5, "RM::loadSprite(): assuming robust sprite file format.");
    p_sprite = reader.loadRobustSprite();
  } else if (readInt(first_line) > 0) {
    log.writeLog(5, "RM::loadSprite(): assuming simple sprite file format.");
    p_sprite = reader.loadSimpleSprite();
  } else {
    log.writeLog("RM::loadSprite(): Error! Unknown sprite file format.");
    log.writeLog("RM::loadSprite(): First line is '%s'.", first_line.c_str());
    log.writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }
  if (!p_sprite) {
    log.writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }

  p_sprite->setLabel(label);
  sprite[sprite_count++] = p_sprite;

  if (log.getLogLevel() >= 15) {
    log.writeLog(15, "RM::loadSprite(): Sprite '%s' frames:", label.c_str());
    const int width = p_sprite->getWidth();
    for (int i = 0; i < p_sprite->getFrameCount(); i++) {
      log.writeLog(15, "\tFrame %d:", i + 1);
      const std::string characters = p_sprite->getFrame(i).getString();
      if (width <= 0) continue;
      for (std::size_t row = 0; row < characters.size(); row += static_cast<std::size_t>(width))
        log.writeLog(15, "\t%s", characters.substr(row, static_cast<std::size_t>(width)).c_str());
    }
  }
  log.writeLog(5, "RM::loadSprite(): Sprite '%s' loaded.", label.c_str());
  return 0;
}

Sprite *ResourceManager::getSprite(std::string label) const {
  LogManager::getInstance().writeLog(5, "RM::getSprite(): Looking for sprite '%s'.", label.c_str());
  for (int i = 0; i < sprite_count; i++)
    if (sprite[i]->getLabel() == label) return sprite[i];
  LogManager::getInstance().writeLog("RM::getSprite(): Warning! Sprite '%s' not found.",
                                     label.c_str());
  return nullptr;
}

namespace {

// The names one kind of resource (sound or music) gives its log lines.
struct ResourceKind {
  const char *load;        // "loadSound"
  const char *load_error;  // the function name in the message about a file that fails
  const char *get;         // "getSound"
  const char *noun;        // "sound"
  const char *title;       // "Sound"
  const char *plural;      // "sounds"
  bool label_required;
};

const ResourceKind SOUND_KIND = {"loadSound", "loadSound", "getSound", "sound",
                                 "Sound",     "sounds",    false};
const ResourceKind MUSIC_KIND = {"loadMusic", "loadmusic", "getMusic", "music",
                                 "Music",     "musics",    true};

// Loads a file into the next free slot of `slots` and labels it; `load` reads the file
// into a slot and returns 0 on success.
template <class T, class Load>
int loadInto(const Manager &manager, const ResourceKind &kind, T *slots, int &count, int max,
             const std::string &filename, const std::string &label, Load load) {
  const LogManager &log = LogManager::getInstance();
  if (!manager.isStarted()) {
    log.writeLog("%s not started!", manager.getType().c_str());
    return -1;
  }
  if (count == max) {
    log.writeLog("RM::%s(): Error! Unable to add more %s (max is %d).", kind.load, kind.plural,
                 max);
    return -1;
  }
  if (kind.label_required && label.empty()) {
    log.writeLog("RM::%s(): Error! Must provide label for %s.", kind.load, kind.noun);
    return -1;
  }
  if (load(slots[count], dataPath(filename)) != 0) {
    log.writeLog("RM::%s(): Error! Cannot load %s from file '%s'.", kind.load_error, kind.noun,
                 filename.c_str());
    return -1;
  }
  slots[count].setLabel(label);
  log.writeLog(1, "RM::%s(): %s '%s' successfully loaded.", kind.load, kind.title, label.c_str());
  count++;
  return 0;
}

// The first of the `count` slots labelled `label`, or none after a warning.
template <class T>
T *findByLabel(const ResourceKind &kind, T *slots, int count, const std::string &label) {
  const LogManager &log = LogManager::getInstance();
  log.writeLog(5, "RM::%s(): Looking for %s '%s'.", kind.get, kind.noun, label.c_str());
  for (int i = 0; i < count; i++)
    if (slots[i].getLabel() == label) return &slots[i];
  log.writeLog("RM::%s(): Warning! %s '%s' not found.", kind.get, kind.title, label.c_str());
  return nullptr;
}

}  // namespace

int ResourceManager::loadSound(std::string filename, std::string label) {
  return loadInto(*this, SOUND_KIND, sound, sound_count, MAX_SOUNDS, filename, label,
                  [](Sound &slot, const std::string &file) { return slot.loadSound(file); });
}

Sound *ResourceManager::getSound(std::string label) {
  return findByLabel(SOUND_KIND, sound, sound_count, label);
}

int ResourceManager::loadMusic(std::string filename, std::string label) {
  return loadInto(*this, MUSIC_KIND, music, music_count, MAX_MUSICS, filename, label,
                  [](Music &slot, const std::string &file) { return slot.loadMusic(file); });
}

Music *ResourceManager::getMusic(std::string label) {
  return findByLabel(MUSIC_KIND, music, music_count, label);
}

}  // namespace kx
