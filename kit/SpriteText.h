#pragma once
// Sprites as the text of the two sprite file formats, and loading them with the engine's
// own loader while keeping every message it writes.

#include <string>
#include <vector>

namespace kx {
class Sprite;
}

namespace kxkit {

/// Everything a sprite file holds, independent of its format.
struct SpriteData {
  int frames = 0;
  int width = 0;
  int height = 0;
  int slowdown = 0;
  int color = 7;                        // a kx::Color, WHITE by default
  char transparency = 0;                // 0: none
  std::vector<std::string> frame_text;  // each frame's characters, row after row
};

/// One message of the loader: the file line it names (0 when none) and its text.
struct LoaderMessage {
  int line;
  std::string text;
};

/// Starts the log (into a scratch file, every warning kept) and the resource manager,
/// standalone: no window, no configuration. Returns 0, or -1 after a message on
/// standard error.
int startLoader();
/// Stops them and removes the scratch log.
void stopLoader();

/// Loads the file with the engine's loader. Returns true when it loaded, and fills
/// `data` then; `messages` receives what the loader wrote, in order.
bool loadSpriteFile(const std::string &file, SpriteData *p_data,
                    std::vector<LoaderMessage> *p_messages);

/// The text of a regular file no larger than the loader reads; "" otherwise.
std::string readSmallFile(const std::string &file);

/// The lower-case name of a colour as sprite files write it ("white" for unknown values).
std::string colorName(int color);

/// The rows of one frame's characters (UTF-8, `data.width` code points a row), each as
/// UTF-8 text.
std::vector<std::string> frameRows(const SpriteData &data, const std::string &frame);

/// The sprite in the simple format. The simple format has no transparency.
std::string toSimpleText(const SpriteData &data);
/// The sprite in the robust format, with "version 1" in the footer.
std::string toRobustText(const SpriteData &data);

}  // namespace kxkit
