// kx-sprite: checks, shows and converts sprite files with the engine's own loader.
//   kx-sprite check FILE...
//   kx-sprite show [--play] [--loops N] FILE
//   kx-sprite convert --to simple|robust FILE [-o OUT]
//   kx-sprite convert --from xp [--layers] FILE.xp [-o OUT]
//   kx-sprite png [--font FONT] FILE OUT.png

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "SpriteLint.h"
#include "SpriteText.h"
#include "XpImport.h"
#include "core/Config.h"
#include "core/Utf8.h"
#include "core/Vector.h"
#include "core/internal/Platform.h"
#include "graphics/DisplayManager.h"
#include "graphics/internal/SpriteReader.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kx-sprite check FILE...\n"
               "       kx-sprite show [--play] [--loops N] FILE\n"
               "       kx-sprite convert --to simple|robust FILE [-o OUT]\n"
               "       kx-sprite convert --from xp [--layers] FILE.xp [-o OUT]\n"
               "       kx-sprite png [--font FONT] FILE OUT.png\n");
  return 2;
}

// Every message of the loader, then (for a file that does not load) every further error
// found in the rest of the file, each as "FILE:LINE: text"; then ok or not loaded. What
// the messages quote of the file is shown with its control characters as '?'.
int check(const std::vector<std::string> &files) {
  int status = 0;
  for (const std::string &file : files) {
    std::vector<kxkit::LoaderMessage> messages;
    const bool loaded = kxkit::loadSpriteFile(file, nullptr, &messages);
    std::vector<int> named;  // lines the loader's messages are about
    for (const auto &m : messages) {
      std::string text = m.text;
      while (!text.empty() && (text[0] == '\t' || text[0] == ' ')) text.erase(0, 1);
      std::printf("%s:%d: %s\n", file.c_str(), m.line > 0 ? m.line : 1,
                  kxkit::shownText(text).c_str());
      named.push_back(m.line);
    }
    if (!loaded) {
      std::string text = kxkit::readSmallFile(file);
      kxkit::skipByteOrderMark(text);  // as the loader does
      std::vector<kxkit::LoaderMessage> more = kxkit::lintSpriteText(text);
      std::stable_sort(more.begin(), more.end(),
                       [](const auto &x, const auto &y) { return x.line < y.line; });
      for (const auto &m : more) {
        const bool said = std::find(named.begin(), named.end(), m.line) != named.end();
        const bool line_feed = m.text.rfind("no line feed", 0) == 0;
        if (!said || line_feed)
          std::printf("%s:%d: %s\n", file.c_str(), m.line, kxkit::shownText(m.text).c_str());
      }
    }
    std::printf("%s: %s\n", file.c_str(), loaded ? "ok" : "not loaded");
    if (!loaded) status = 1;
  }
  return status;
}

// A message of the loader on standard error, its leading blanks kept.
void tell(const std::string &file, const std::string &text) {
  const std::size_t body = text.find_first_not_of(" \t");
  const std::string blanks = text.substr(0, body == std::string::npos ? text.size() : body);
  const std::string rest = body == std::string::npos ? std::string() : text.substr(body);
  std::fprintf(stderr, "%s: %s%s\n", file.c_str(), blanks.c_str(), kxkit::shownText(rest).c_str());
}

// Loads the file; a file that does not load is told with the loader's messages, and one
// that loads after its byte order mark was skipped with that note.
bool load(const std::string &file, kxkit::SpriteData *p_data) {
  std::vector<kxkit::LoaderMessage> messages;
  if (kxkit::loadSpriteFile(file, p_data, &messages)) {
    for (const auto &m : messages)
      if (m.text == kx::SPRITE_BYTE_ORDER_MARK_NOTE) tell(file, m.text);
    return true;
  }
  for (const auto &m : messages) tell(file, m.text);
  std::fprintf(stderr, "%s: not loaded (kx-sprite check %s says why)\n", file.c_str(),
               file.c_str());
  return false;
}

void printFrame(const kxkit::SpriteData &data, int index, const char *colour_on,
                const char *colour_off) {
  const std::string ruler = "+" + std::string(static_cast<std::size_t>(data.width), '-') + "+";
  std::printf("frame %d of %d\n%s\n", index + 1, data.frames, ruler.c_str());
  const std::string &frame = data.frame_text[static_cast<std::size_t>(index)];
  for (const std::string &row : kxkit::frameRows(data, frame))
    std::printf("|%s%s%s|\n", colour_on, kxkit::shownText(row).c_str(), colour_off);
  std::printf("%s\n", ruler.c_str());
}

int show(const std::string &file, bool play, int loops) {
  kxkit::SpriteData data;
  if (!load(file, &data)) return 1;
  std::string transparency = "none";
  if (data.transparency == ' ')
    transparency = "' ' (blank)";
  else if (data.transparency != 0)
    transparency = "'" + kxkit::shownText(std::string(1, data.transparency)) + "'";
  std::printf("%s: %d frame%s, %d x %d, colour %s, slowdown %d, transparency %s\n", file.c_str(),
              data.frames, data.frames == 1 ? "" : "s", data.width, data.height,
              kxkit::colorName(data.color).c_str(), data.slowdown, transparency.c_str());
  if (!play) {
    for (int i = 0; i < data.frames; i++) printFrame(data, i, "", "");
    return 0;
  }
  // Plays in the terminal at the default 33 ms per step, in the sprite's colour.
  const std::string colour_on = "\033[3" + std::to_string(data.color) + "m";
  const int step_ms = 33 * (data.slowdown > 0 ? data.slowdown : 1);
  for (int loop = 0; loop < loops; loop++) {
    for (int i = 0; i < data.frames; i++) {
      std::printf("\033[H\033[2J");
      printFrame(data, i, colour_on.c_str(), "\033[0m");
      std::fflush(stdout);
      kx::platform::sleepMilliseconds(step_ms);
    }
  }
  return 0;
}

// Writes the text to the file, or to the standard output when none is named.
int writeOut(const std::string &text, const std::string &out_file) {
  if (out_file.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;  // main checks that standard output took it
  }
  std::FILE *out = std::fopen(out_file.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "%s: cannot write: %s\n", out_file.c_str(), std::strerror(errno));
    return 1;
  }
  const bool written =
      std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
  const int error = errno;
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "%s: cannot write: %s\n", out_file.c_str(),
                 std::strerror(written ? errno : error));
    return 1;
  }
  return 0;
}

int convert(const std::string &to, const std::string &file, const std::string &out_file) {
  if (to != "simple" && to != "robust") return usage();
  kxkit::SpriteData data;
  if (!load(file, &data)) return 1;
  if (to == "simple" && data.transparency != 0)
    std::fprintf(stderr, "%s: the simple format has no transparency: '%s' cells will be drawn\n",
                 file.c_str(), kxkit::shownText(std::string(1, data.transparency)).c_str());
  const std::string text = to == "simple" ? kxkit::toSimpleText(data) : kxkit::toRobustText(data);
  // The written text must load to the same sprite: a frame row that reads as the
  // body's closing tag ("</BODY>") cannot be written in the robust format, for example.
  char scratch[] = "/tmp/kx-sprite-convert-XXXXXX";
  const int fd = mkstemp(scratch);
  if (fd < 0) {
    std::fprintf(stderr, "kx-sprite: cannot make a scratch file\n");
    return 1;
  }
  close(fd);
  { std::ofstream(scratch, std::ios::binary) << text; }
  kxkit::SpriteData again;
  const bool same = kxkit::loadSpriteFile(scratch, &again, nullptr) &&
                    again.frame_text == data.frame_text && again.width == data.width &&
                    again.height == data.height && again.color == data.color &&
                    again.slowdown == data.slowdown &&
                    (to == "simple" || again.transparency == data.transparency);
  std::remove(scratch);
  if (!same) {
    std::fprintf(stderr, "%s: cannot be written in the %s format without a change\n", file.c_str(),
                 to.c_str());
    return 1;
  }
  return writeOut(text, out_file);
}

// A picture of the REXPaint editor (.xp) as a robust-format sprite: its layers composed
// into one frame, or one frame per layer.
int convertXp(const std::string &file, bool per_layer, const std::string &out_file) {
  kxkit::XpImage image;
  kxkit::XpSprite sprite;
  std::string error;
  if (!kxkit::readXpFile(file, &image, &error) ||
      !kxkit::xpToSprite(image, per_layer ? kxkit::XpFrames::PER_LAYER : kxkit::XpFrames::COMPOSED,
                         &sprite, &error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  for (const std::string &warning : image.warnings)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), warning.c_str());
  for (const std::string &warning : sprite.warnings)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), warning.c_str());
  return writeOut(kxkit::robustSpriteText(sprite), out_file);
}

// Draws the frames side by side, a blank column between them, with the engine's font and
// colours at the default cell size (1024 / 80 by 768 / 24 pixels), in a window of just
// that size, and writes the picture. Needs a display, as the game does.
const int MAX_PICTURE_PIXELS = 8192;

int png(const std::string &file, const std::string &out, std::string font) {
  kxkit::SpriteData data;
  if (!load(file, &data)) return 1;
  if (font.empty()) font = access("kx-font.ttf", R_OK) == 0 ? "kx-font.ttf" : KX_DEFAULT_FONT;
  const long long columns = static_cast<long long>(data.frames) * (data.width + 1) - 1;
  const long long rows = data.height;
  const long long width =
      static_cast<long long>(static_cast<double>(columns) * 1024.0 / 80.0 + 0.5);
  const long long height = rows * 768 / 24;
  // Told before any window is opened: no display draws a picture that large.
  if (width > MAX_PICTURE_PIXELS || height > MAX_PICTURE_PIXELS) {
    std::fprintf(stderr,
                 "%s: the picture would be %lld x %lld pixels, more than %d x %d: too large to "
                 "draw\n",
                 file.c_str(), width, height, MAX_PICTURE_PIXELS, MAX_PICTURE_PIXELS);
    return 1;
  }
  kx::Config &config = kx::Config::getInstance();
  config.setOverride(
      "headless:false,display:window,window_horizontal_chars:" + std::to_string(columns) +
      ",window_vertical_chars:" + std::to_string(rows) +
      ",window_horizontal_pixels:" + std::to_string(width) +
      ",window_vertical_pixels:" + std::to_string(height) + ",font_file:" + font + ",");
  config.loadConfig("");
  kx::DisplayManager &display = kx::DisplayManager::getInstance();
  if (display.startUp() != 0) {
    std::fprintf(stderr, "kx-sprite: no window to draw in (is DISPLAY set?)\n");
    return 1;
  }
  // A first present clears the window to the black background the picture is drawn on.
  display.presentFrame();
  const kx::Color color = static_cast<kx::Color>(data.color);
  for (int f = 0; f < data.frames; f++) {
    const std::u32string frame = kx::decodeUtf8(data.frame_text[static_cast<std::size_t>(f)]);
    for (int y = 0; y < data.height; y++)
      for (int x = 0; x < data.width; x++) {
        const std::size_t at = static_cast<std::size_t>(y * data.width + x);
        if (at >= frame.size()) break;
        const char32_t c = frame[at];
        if (data.transparency != 0 && c == static_cast<char32_t>(data.transparency)) continue;
        const kx::Vector where(static_cast<float>(f * (data.width + 1) + x), static_cast<float>(y));
        display.drawCharacter(where, c, color, 0);
      }
  }
  const int saved = display.savePicture(out);
  display.shutDown();
  if (saved != 0) {
    std::fprintf(stderr, "%s: cannot write the picture\n", out.c_str());
    return 1;
  }
  return 0;
}

int run(const std::vector<std::string> &args) {
  if (args.empty()) return usage();
  const std::string &command = args[0];
  if (command == "check") {
    if (args.size() < 2) return usage();
    return check(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "show") {
    bool play = false;
    int loops = 3;
    std::string file;
    for (std::size_t i = 1; i < args.size(); i++) {
      if (args[i] == "--play") {
        play = true;
      } else if (args[i] == "--loops" && i + 1 < args.size()) {
        loops = std::atoi(args[++i].c_str());
      } else if (file.empty()) {
        file = args[i];
      } else {
        return usage();
      }
    }
    if (file.empty()) return usage();
    return show(file, play, loops);
  }
  if (command == "convert") {
    std::string to, from, file, out_file;
    bool per_layer = false;
    for (std::size_t i = 1; i < args.size(); i++) {
      if (args[i] == "--to" && i + 1 < args.size()) {
        to = args[++i];
      } else if (args[i] == "--from" && i + 1 < args.size()) {
        from = args[++i];
      } else if (args[i] == "--layers") {
        per_layer = true;
      } else if (args[i] == "-o" && i + 1 < args.size()) {
        out_file = args[++i];
      } else if (file.empty()) {
        file = args[i];
      } else {
        return usage();
      }
    }
    if (from == "xp" && !file.empty() && (to.empty() || to == "robust"))
      return convertXp(file, per_layer, out_file);
    if (file.empty() || to.empty() || !from.empty() || per_layer) return usage();
    return convert(to, file, out_file);
  }
  if (command == "png") {
    std::string font;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); i++) {
      if (args[i] == "--font" && i + 1 < args.size())
        font = args[++i];
      else
        files.push_back(args[i]);
    }
    if (files.size() != 2) return usage();
    return png(files[0], files[1], font);
  }
  return usage();
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  if (kxkit::startLoader() != 0) return 1;
  int status = run(args);
  kxkit::stopLoader();
  // What went to standard output must have been written (a full disk, a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
    std::fprintf(stderr, "kx-sprite: cannot write the standard output: %s\n", std::strerror(errno));
    status = 1;
  }
  return status;
}
