#pragma once
/// \file
/// INTERNAL: not installed. The reader of the two sprite file formats, used by the
/// resource manager, and the side channel that tells a checker which file line each of
/// the reader's messages is about.

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <string>

namespace kx {

class Sprite;

/// Sprite files larger than this are refused before reading: memory stays within a small
/// multiple of it whatever the lines are (a game's sprites are a few kilobytes).
const long long MAX_SPRITE_FILE_BYTES = 16LL * 1024 * 1024;

/// The most frames a sprite file may hold, whatever its header claims (a game's sprites
/// have a few): a file of many tiny frames is refused at the first frame past it.
const int MAX_SPRITE_FRAMES = 65536;

/// Reads a decimal integer the way the sprite formats do: leading white space skipped,
/// an optional sign, digits up to the first non-digit; no digits gives 0. Values beyond
/// the range of int are clamped.
int readSpriteInt(const std::string &text);

/// The note the reader logs (unlevelled, about line 1) when a file starts with the UTF-8
/// byte order mark that some editors write: the mark is skipped, the rest is read as usual.
extern const char *const SPRITE_BYTE_ORDER_MARK_NOTE;

/// Receives each message the reader logs (as written, at a level the log shows) with the
/// number of the file line it is about, or 0 when it is about no line.
using SpriteLineSink = std::function<void(int line, const std::string &text)>;
/// Sets the sink for every later load (none: an empty function).
void setSpriteLineSink(SpriteLineSink sink);

/// Reads one sprite file from a stream. Keeps the number of the last line taken from the
/// file, which every message about the file quotes.
class SpriteReader {
 public:
  explicit SpriteReader(std::istream &stream);
  ~SpriteReader();
  SpriteReader(const SpriteReader &) = delete;
  void operator=(const SpriteReader &) = delete;

  /// The first line, not counted, with the stream rewound to the start afterwards. A UTF-8
  /// byte order mark before it is skipped, after a note: the start is then the byte after.
  std::string peekFirstLine();
  /// Each returns the sprite, or none after its messages.
  std::unique_ptr<Sprite> loadSimpleSprite();
  std::unique_ptr<Sprite> loadRobustSprite();

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace kx
