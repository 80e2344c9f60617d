#pragma once
/// \file
/// INTERNAL to the window front end: not installed. Which code points a font file has a
/// glyph for, read from the font's own character map. The window's font library draws a
/// stand-in for a missing glyph without saying so; this tells the two apart exactly.

#include <string>
#include <vector>

namespace kx {

/// The character map of one font file.
class FontCoverage {
 public:
  FontCoverage() = default;
  FontCoverage(const FontCoverage &) = delete;
  FontCoverage &operator=(const FontCoverage &) = delete;
  ~FontCoverage();

  /// Reads the character map of the font file; false when it cannot be read (then every
  /// code point counts as covered, and the font library's own stand-in is drawn).
  bool open(const std::string &path);
  /// True when the font maps the code point to a glyph of its own.
  bool has(char32_t code_point);

 private:
  void *library = nullptr;
  void *face = nullptr;
  bool unicode = false;
  /// The answers so far for the code points below U+2600: 0 unknown, 1 no, 2 yes.
  std::vector<unsigned char> known;
};

}  // namespace kx
