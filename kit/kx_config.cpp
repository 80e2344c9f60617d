// kx-config: checks a kx-config.txt for the mistakes the engine ignores in silence.
//   kx-config check FILE
//   kx-config keys          the table of keys, as the documentation shows it

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ConfigCheck.h"
#include "FileText.h"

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

// What went to standard output must have been written (a full disk, a closed pipe): a
// verdict that was lost is a failure.
int written(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
    std::fprintf(stderr, "kx-config: cannot write the standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}

int check(const std::string &file) {
  std::string text, error;
  if (!kxkit::readConfigFile(file, text, error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  // The engine skips it too; the note is no problem of the file.
  if (kxkit::skipByteOrderMark(text))
    std::printf("%s:1: note: the file starts with a UTF-8 byte order mark; it is skipped\n",
                file.c_str());
  const auto problems = kxkit::checkConfigText(text);
  // What a message quotes of the file is shown with its control characters as '?'.
  for (const auto &problem : problems)
    std::printf("%s:%d: %s\n", file.c_str(), problem.line,
                kxkit::shownText(problem.message).c_str());
  if (problems.empty()) std::printf("%s: ok\n", file.c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::string(argv[1]) == "keys") {
    std::fputs(kxkit::configKeysMarkdown().c_str(), stdout);
    return written(0);
  }
  if (argc != 3 || std::string(argv[1]) != "check") return usage();
  return written(check(argv[2]));
}
