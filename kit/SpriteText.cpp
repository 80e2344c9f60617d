/*
 * Runs the engine's loader on sprite files, recovers what it wrote to its log as messages with
 * line numbers, and turns sprite data back into file text. startLoader points the log at a scratch
 * file and must come before loadSpriteFile; stopLoader ends the session and deletes that file. The
 * log's path and the offset already read are shared by these functions, so each load sees only its
 * own log lines. The text writers need no running loader: they cut each frame into rows and put
 * the header of the chosen format in front.
 */
#include "SpriteText.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "core/LogManager.h"
#include "core/Utf8.h"
#include "core/internal/FileCheck.h"
#include "graphics/Frame.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "graphics/internal/SpriteReader.h"

namespace kxkit {

namespace {

// Stays empty until startLoader has made the scratch file, which is how stopLoader knows whether
// there is one to delete.
std::string log_path;
// Offset in the log up to which newLogLines has already handed lines out.
std::streamoff log_read = 0;

// Indexed by the colour's number, so the order must follow the values of kx::Color, with white at
// 7.
const char *const color_names[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

// The first "line N" or "Line N" in a message, or 0.
int lineNumberIn(const std::string &text) {
  // The lower-case spelling is searched through the whole text first, so it wins even when a "Line
  // N" stands earlier.
  for (const char *word : {"line ", "Line "}) {
    std::size_t at = text.find(word);
    while (at != std::string::npos) {
      std::size_t i = at + 5;
      while (i < text.size() && text[i] == ' ') i++;
      if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        return std::atoi(text.c_str() + i);
      at = text.find(word, at + 1);
    }
  }
  return 0;
}

// The lines the log gained since the last call.
std::vector<std::string> newLogLines() {
  std::ifstream in(log_path, std::ios::binary);
  in.seekg(log_read);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  // Reading to the end leaves the stream in a failed state. Without clearing it the seek would
  // fail and tellg would give -1 instead of the new offset.
  in.clear();
  in.seekg(0, std::ios::end);
  log_read = in.tellg();
  return lines;
}

}  // namespace

int startLoader() {
  char name[] = "/tmp/kx-sprite-XXXXXX";
  // mkstemp writes the chosen name over the X characters, so the name has to be a writable array.
  // Only the path is needed afterwards, and the descriptor is closed again.
  const int fd = mkstemp(name);
  if (fd < 0) {
    std::fprintf(stderr, "kx-sprite: cannot make a scratch file for the loader's log\n");
    return -1;
  }
  log_path = name;
  ::close(fd);
  // Set before the log manager starts, and replaces a value the environment may already have.
  setenv("KESTRIX_LOG", log_path.c_str(), 1);
  kx::LogManager &log = kx::LogManager::getInstance();
  // Without time and step prefixes a log line is the bare message. loadSpriteFile depends on that
  // when it compares whole lines and looks for prefixes at position 0.
  log.setLogTimeString(false);
  log.setLogStepCount(false);
  if (log.startUp() != 0) return -1;
  // The log is read back through a second stream while it is still open for writing, so messages
  // must not wait in a buffer.
  log.setFlush(true);
  log.setLogLevel(1);  // the loader's warnings too
  if (kx::ResourceManager::getInstance().startUp() != 0) {
    std::fprintf(stderr, "kx-sprite: the resource manager did not start\n");
    return -1;
  }
  // Skips what starting up wrote, so that it is not taken for messages about a sprite.
  newLogLines();
  return 0;
}

void stopLoader() {
  // The resource manager goes first because it writes to the log while shutting down; the file is
  // deleted after the log has stopped.
  kx::ResourceManager::getInstance().shutDown();
  kx::LogManager::getInstance().shutDown();
  if (!log_path.empty()) std::remove(log_path.c_str());
}

bool loadSpriteFile(const std::string &file, SpriteData *p_data,
                    std::vector<LoaderMessage> *p_messages) {
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  // One sprite at a time: the manager is emptied before each file.
  resources.shutDown();
  resources.startUp();
  // Moves the read offset past the restart's own lines and anything logged since the last load.
  newLogLines();
  // The reader names the file line of each of its messages on the side.
  std::deque<std::pair<int, std::string>> told;
  // The callback refers to the local queue, so it is removed again right after the load, before
  // the queue goes out of scope.
  kx::setSpriteLineSink(
      [&told](int line, const std::string &text) { told.emplace_back(line, text); });
  // The file's path doubles as the sprite's label, by which getSprite finds it below.
  const bool loaded = resources.loadSprite(file, file) == 0;
  kx::setSpriteLineSink(nullptr);
  int last_line = 0;
  for (const std::string &text : newLogLines()) {
    if (text.rfind("RM::loadSprite(): Loading sprite", 0) == 0) continue;
    if (text.rfind("RM::shutDown()", 0) == 0 || text.rfind("RM::startUp()", 0) == 0) continue;
    int line = 0;
    std::size_t match = 0;
    while (match < told.size() && told[match].second != text) match++;
    if (match < told.size()) {
      line = told[match].first;
      told.erase(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(match) + 1);
    } else {
      line = lineNumberIn(text);
    }
    // A message about no line in particular goes with the one before it.
    if (line == 0) line = last_line;
    last_line = line;
    if (p_messages) p_messages->push_back({line, text});
  }
  // A null p_data asks only whether the file loads. Otherwise the data is gathered in a local and
  // copied at the end, so a failed load leaves the caller's data as it was.
  if (!loaded || !p_data) return loaded;
  kx::Sprite *p_sprite = resources.getSprite(file);
  if (!p_sprite) return false;
  SpriteData data;
  data.frames = p_sprite->getFrameCount();
  data.width = p_sprite->getWidth();
  data.height = p_sprite->getHeight();
  data.slowdown = p_sprite->getSlowdown();
  data.color = static_cast<int>(p_sprite->getColor());
  data.transparency = p_sprite->getTransparency();
  for (int i = 0; i < data.frames; i++)
    data.frame_text.push_back(p_sprite->getFrame(i).getString());
  *p_data = data;
  return true;
}

std::string readSmallFile(const std::string &file) {
  std::string problem;
  const int fd = kx::openRegularFile(file, problem);
  if (fd < 0) return "";
  kx::FileDescriptorBuffer buffer(fd);
  std::istream in(&buffer);
  std::string text;
  char chunk[65536];
  // The last read usually comes up short and fails, yet its bytes count, hence the gcount test.
  // The loop ends when a read brings nothing.
  while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so at most one chunk beyond the limit is held. A text that is too
    // long gives "" and not a cut-off piece.
    if (text.size() > static_cast<std::size_t>(kx::MAX_SPRITE_FILE_BYTES)) return "";
  }
  return text;
}

std::string colorName(int color) {
  return color >= 0 && color < 8 ? color_names[color] : "white";
}

std::vector<std::string> frameRows(const SpriteData &data, const std::string &frame) {
  // Rows are cut by code point, so a character of several bytes is not split.
  const std::u32string cells = kx::decodeUtf8(frame);
  const std::size_t width = data.width > 0 ? static_cast<std::size_t>(data.width) : 0;
  std::vector<std::string> rows;
  for (int r = 0; r < data.height; r++) {
    const std::size_t first = static_cast<std::size_t>(r) * width;
    // Gives data.height rows even for a short frame: with width 3, height 3 and the cells "abcd"
    // they are "abc", "d" and "". The test also keeps substr from throwing when a row would start
    // beyond the end.
    rows.push_back(first < cells.size()
                       ? kx::encodeUtf8(std::u32string_view(cells).substr(first, width))
                       : std::string());
  }
  return rows;
}

namespace {

void writeRows(std::ostringstream &out, const SpriteData &data, const std::string &frame) {
  for (const std::string &row : frameRows(data, frame)) out << row << '\n';
}

}  // namespace

std::string toSimpleText(const SpriteData &data) {
  std::ostringstream out;
  // These five lines have to keep this order, because the simple format tells its header fields
  // apart by position alone. The count comes from data.frames and the rows from frame_text, so the
  // two must agree.
  out << data.frames << '\n'
      << data.width << '\n'
      << data.height << '\n'
      << data.slowdown << '\n'
      << colorName(data.color) << '\n';
  for (const std::string &frame : data.frame_text) writeRows(out, data, frame);
  return out.str();
}

std::string toRobustText(const SpriteData &data) {
  std::ostringstream out;
  out << "<HEADER>\n"
      << "frames " << data.frames << '\n'
      << "width " << data.width << '\n'
      << "height " << data.height << '\n'
      << "color " << colorName(data.color) << '\n'
      << "slowdown " << data.slowdown << '\n';
  // A bare space would be hard to tell from a missing value, so it is written in quotes. 0 means
  // no transparency, and the line is left out.
  if (data.transparency == ' ')
    out << "transparency \" \"\n";
  else if (data.transparency != 0)
    out << "transparency " << data.transparency << '\n';
  out << "</HEADER>\n<BODY>\n";
  for (const std::string &frame : data.frame_text) {
    writeRows(out, data, frame);
    // Closes each frame, as the row check for the robust format expects.
    out << "end\n";
  }
  out << "</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
  return out.str();
}

}  // namespace kxkit
