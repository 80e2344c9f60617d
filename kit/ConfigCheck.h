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

/// The keys the engine reads, in the order it reads them.
const std::vector<std::string> &configKeys();

/// The known key nearest to `key` by edit distance, or empty when none is close.
std::string nearestConfigKey(const std::string &key);

/// Reads the text as the engine reads kx-config.txt (comments, lines joined, blanks
/// removed) and reports unknown keys, entries without a colon, lines that hold settings
/// but end without a comma while another entry follows, values that do not parse, empty
/// values and keys given twice. An empty list means the engine reads every entry as
/// written.
std::vector<ConfigProblem> checkConfigText(const std::string &text);

}  // namespace kxkit
