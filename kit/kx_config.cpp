// kx-config: checks a kx-config.txt for the mistakes the engine ignores in silence.
//   kx-config check FILE
//   kx-config keys          the table of keys, as the documentation shows it

#include <cstdio>
#include <string>

#include "ConfigCheck.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kx-config check FILE\n"
               "  reports unknown keys, entries without a colon, lines without their comma\n"
               "  and values that do not parse; exit status 1 when anything is reported\n"
               "       kx-config keys\n"
               "  prints the table of keys (Markdown)\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::string(argv[1]) == "keys") {
    std::fputs(kxkit::configKeysMarkdown().c_str(), stdout);
    return 0;
  }
  if (argc != 3 || std::string(argv[1]) != "check") return usage();
  const std::string file = argv[2];
  std::string text, error;
  if (!kxkit::readConfigFile(file, text, error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  const auto problems = kxkit::checkConfigText(text);
  for (const auto &problem : problems)
    std::printf("%s:%d: %s\n", file.c_str(), problem.line, problem.message.c_str());
  if (problems.empty()) std::printf("%s: ok\n", file.c_str());
  return problems.empty() ? 0 : 1;
}
