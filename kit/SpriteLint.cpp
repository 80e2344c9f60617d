/*
 * Goes through the text of a sprite file and collects format errors, carrying on after most of
 * them so that one run shows many. lintSpriteText splits the text into lines, looks at the first
 * line to pick the robust or the simple check, and hands back the list that check filled. Both
 * checks read the header first, then pass the sizes found there to one shared walk over the frame
 * rows. Line indexes count from 0 inside and become line numbers from 1 only when an error is
 * stored. The text must outlive the line table, and the table must outlive the checker, since both
 * are held by reference.
 */
#include "SpriteLint.h"

#include <cstddef>
#include <cstdint>

#include "core/Color.h"
#include "core/utility.h"
#include "graphics/internal/SpriteReader.h"

namespace kxkit {

namespace {

// The text's lines, without line feeds or a carriage return before them. Only where
// each starts is kept, so a file of many short lines costs little more than its text.
class TextLines {
 public:
  explicit TextLines(const std::string &all) : text(all) {
    // A line feed at the very end starts no further line: "a\nb\n" gives starts 0 and 2, so two
    // lines, and an empty text gives none.
    for (std::size_t at = 0; at < text.size();) {
      starts.push_back(static_cast<std::uint32_t>(at));
      const std::size_t end = text.find('\n', at);
      at = end == std::string::npos ? text.size() : end + 1;
    }
  }
  std::size_t size() const { return starts.size(); }
  bool empty() const { return starts.empty(); }
  std::string operator[](std::size_t i) const {
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size();
    // The last line has no following start to measure from, so its own line feed, if there is one,
    // is cut here.
    if (end > starts[i] && end == text.size() && text[end - 1] == '\n') end--;
    std::string line = text.substr(starts[i], end - starts[i]);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

 private:
  const std::string &text;
  std::vector<std::uint32_t> starts;
};

/// A hostile file could have millions of bad rows: the list stops here.
const std::size_t MAX_LISTED_ERRORS = 100;

class Lint {
 public:
  explicit Lint(const TextLines &all) : lines(all) {}
  void simple();
  void robust();
  std::vector<LoaderMessage> errors;

 private:
  void error(std::size_t index, const std::string &text) {
    // The list can reach 101 entries: 100 errors and then one note that more follow. Once the note
    // is in, neither branch applies and later errors are dropped.
    if (errors.size() < MAX_LISTED_ERRORS)
      errors.push_back({static_cast<int>(index) + 1, text});
    else if (errors.size() == MAX_LISTED_ERRORS)
      errors.push_back({static_cast<int>(index) + 1, "more errors follow; only the first " +
                                                         std::to_string(MAX_LISTED_ERRORS) +
                                                         " are listed"});
  }
  void frames(std::size_t first, std::size_t end, int count, int width, int height, bool end_lines);
  // The index of the line `tag`, from `from` on; lines.size() when missing (reported).
  std::size_t find(const std::string &tag, std::size_t from);
  int key(std::size_t from, std::size_t end, const std::string &name, std::string *p_text,
          std::size_t *p_index = nullptr);

  const TextLines &lines;
};

// Checks `count` frames of `height` rows of `width` (each followed by "end" when
// `end_lines`) in lines [first, end).
void Lint::frames(std::size_t first, std::size_t end, int count, int width, int height,
                  bool end_lines) {
  // The index runs on across frames. With 2 frames of 3 rows and "end" lines, the rows are at
  // offsets 0 to 2 and 4 to 6, and the "end" lines at 3 and 7.
  std::size_t i = first;
  for (int k = 1; k <= count; k++) {
    for (int r = 1; r <= height; r++, i++) {
      // Stopping at the first absent row gives one error instead of one for each row still due,
      // and keeps a huge count in the header from driving the loops beyond the lines that exist.
      if (i >= end) {
        error(i, "the frames end early: frame " + std::to_string(k) + " of " +
                     std::to_string(count) + " has no row " + std::to_string(r) + " of " +
                     std::to_string(height));
        return;
      }
      if (static_cast<long long>(lines[i].size()) != width)
        error(i, "row " + std::to_string(r) + " of frame " + std::to_string(k) + " is " +
                     std::to_string(lines[i].size()) + " characters wide, not " +
                     std::to_string(width));
    }
    if (!end_lines) continue;
    if (i >= end) {
      error(i, "the frames end early: frame " + std::to_string(k) + " has no 'end' line");
      return;
    }
    if (lines[i] != "end") error(i, "expected 'end' after frame " + std::to_string(k));
    // The line is used up even when it is not "end", so one wrong separator does not shift the
    // rows of the frames after it.
    i++;
  }
  if (i < end)
    error(i, std::to_string(end - i) + " line(s) after the last frame (" + std::to_string(count) +
                 " frames of " + std::to_string(height) + " rows)");
}

void Lint::simple() {
  static const char *const names[] = {"frames", "width", "height", "slowdown", "color"};
  // Holds the four numbers in header order; the fifth header line, the colour, is checked by name
  // and not stored.
  int values[4] = {};
  bool header_ok = true;
  for (std::size_t i = 0; i < 5; i++) {
    if (i >= lines.size() || lines[i].empty()) {
      error(i, std::string("missing ") + names[i]);
      header_ok = false;
      continue;
    }
    if (i == 4) {
      kx::Color color;
      if (!kx::colorFromName(lines[i], color)) {
        error(i, "unknown colour '" + lines[i] + "'");
        header_ok = false;
      }
      continue;
    }
    values[i] = kx::readSpriteInt(lines[i]);
    // The slowdown (index 3) may be 0; the frame count, width and height must be at least 1.
    if (values[i] < (i == 3 ? 0 : 1)) {
      error(i, std::string(names[i]) + " is '" + lines[i] + "'");
      header_ok = false;
    }
  }
  // Rows are compared with the header only when the whole header was good, since a wrong size
  // would make good rows look bad. They start at index 5, right after the header.
  if (header_ok && lines.size() >= 5)
    frames(5, lines.size(), values[0], values[1], values[2], false);
}

std::size_t Lint::find(const std::string &tag, std::size_t from) {
  for (std::size_t i = from; i < lines.size(); i++) {
    if (lines[i] == tag) return i;
    // Empty lines are reported on the way to the tag, in the header, body and footer alike,
    // without ending the search.
    if (lines[i].empty()) error(i, "empty line before '" + tag + "'");
  }
  error(lines.size(), "no '" + tag + "' line");
  return lines.size();
}

// The value of the last line in [from, end) that starts with the key; -1 when none.
int Lint::key(std::size_t from, std::size_t end, const std::string &name, std::string *p_text,
              std::size_t *p_index) {
  int value = -1;
  for (std::size_t i = from; i < end; i++) {
    // Lines are matched by their beginning. The value starts after one separating character: for
    // "width" and the line "width 12", substr(6) gives "12", and a bare "width" gives an empty
    // text.
    if (lines[i].compare(0, name.size(), name) != 0) continue;
    const std::string text = lines[i].size() > name.size() ? lines[i].substr(name.size() + 1) : "";
    value = kx::readSpriteInt(text);
    // The outputs are written only on a match, so a default the caller put there survives when the
    // key is absent.
    if (p_text) *p_text = text;
    if (p_index) *p_index = i;
  }
  return value;
}

void Lint::robust() {
  // The search starts at 1 because the caller has already matched "<HEADER>" at index 0. Without a
  // header end there is no range to look for keys in, so nothing more is checked.
  const std::size_t header_end = find("</HEADER>", 1);
  if (header_end >= lines.size()) return;
  const int frame_count = key(1, header_end, "frames", nullptr);
  const int width = key(1, header_end, "width", nullptr);
  const int height = key(1, header_end, "height", nullptr);
  std::string color = "default";
  // Replaced by the index of the colour line when there is one, so that an unknown colour is
  // reported at its own line.
  std::size_t color_index = header_end;
  key(1, header_end, "color", &color, &color_index);
  kx::Color c;
  if (color != "default" && !color.empty() && !kx::colorFromName(color, c))
    error(color_index, "unknown colour '" + color + "'");
  for (const char *name : {"frames", "width", "height"})
    if (key(1, header_end, name, nullptr) == -1)
      error(header_end, std::string("missing '") + name + "' in the header");
  const std::size_t body = header_end + 1;
  if (body >= lines.size() || lines[body] != "<BODY>") {
    error(body, "expected '<BODY>'");
    return;
  }
  const std::size_t body_end = find("</BODY>", body + 1);
  // If "</BODY>" is missing, body_end is the line count, so the frames are still checked up to the
  // end of the text before the return below.
  if (frame_count >= 0 && width >= 0 && height >= 0)
    frames(body + 1, body_end, frame_count, width, height, true);
  if (body_end >= lines.size()) return;
  const std::size_t footer = body_end + 1;
  if (footer >= lines.size() || lines[footer] != "<FOOTER>") {
    error(footer, "expected '<FOOTER>'");
    return;
  }
  const std::size_t footer_end = find("</FOOTER>", footer + 1);
  std::string version;
  key(footer + 1, footer_end, "version", &version);
  // When "</FOOTER>" is missing, find has already reported it, and a second error about the
  // version is held back.
  if (version.empty() && footer_end < lines.size())
    error(footer_end, "missing 'version' in the footer");
}

}  // namespace

std::vector<LoaderMessage> lintSpriteText(const std::string &text) {
  const TextLines lines(text);
  Lint lint(lines);
  // A first line that is neither "<HEADER>" nor a positive number starts neither check; only the
  // line feed test below still applies.
  if (!lines.empty() && lines[0] == "<HEADER>")
    lint.robust();
  else if (!lines.empty() && kx::readSpriteInt(lines[0]) > 0)
    lint.simple();
  // Added directly to the list and not through error(), so this message appears even when the list
  // is already full.
  if (!text.empty() && text.back() != '\n')
    lint.errors.push_back({static_cast<int>(lines.size()),
                           "no line feed at the end of the file: its last line is not read"});
  return lint.errors;
}

}  // namespace kxkit
