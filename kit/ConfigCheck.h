#pragma once
// Checks a configuration file's text for the mistakes the engine passes over in silence.

#include <string>
#include <vector>

namespace kxkit {

/// One thing found wrong, on a line of the file (1 for the first).
struct ConfigProblem {
  int line;
  std::string message;
};

/// The known key nearest to `key` by edit distance, or empty when none is close.
std::string nearestConfigKey(const std::string &key);

/// Reads the text as the engine reads kx-config.txt (comments, lines joined, blanks
/// removed) and reports unknown keys, entries without a colon, lines that hold settings
/// but end without a comma while another entry follows, values that do not parse, empty
/// values and keys given twice. An empty list means the engine reads every entry as
/// written.
std::vector<ConfigProblem> checkConfigText(const std::string &text);

/// Reads a configuration file to check: a regular file of at most kx::MAX_CONFIG_FILE_SIZE
/// bytes, as the engine reads. Anything else (a directory, a FIFO, a device, a larger or
/// unreadable file) gives false and says why in `error`; a FIFO never blocks the read.
bool readConfigFile(const std::string &path, std::string &text, std::string &error);

/// The documented table of keys, in Markdown: one row per key of kx::Config::keys() with
/// its values, default and meaning. docs/config.md and README.md hold it word for word.
std::string configKeysMarkdown();

}  // namespace kxkit
