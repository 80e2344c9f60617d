// kx-config: checks a kx-config.txt for the mistakes the engine ignores in silence.
//   kx-config check FILE

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ConfigCheck.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kx-config check FILE\n"
               "  reports unknown keys, entries without a colon, lines without their comma\n"
               "  and values that do not parse; exit status 1 when anything is reported\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || std::string(argv[1]) != "check") return usage();
  const std::string file = argv[2];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open the file\n", file.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const auto problems = kxkit::checkConfigText(text.str());
  for (const auto &problem : problems)
    std::printf("%s:%d: %s\n", file.c_str(), problem.line, problem.message.c_str());
  if (problems.empty()) std::printf("%s: ok\n", file.c_str());
  return problems.empty() ? 0 : 1;
}
