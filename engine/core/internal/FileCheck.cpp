#include "core/internal/FileCheck.h"

#include <sys/stat.h>

namespace kx {

bool isRegularFile(const std::string &filename) {
  struct stat info;
  if (stat(filename.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode);
}

bool getBoundedLine(std::istream &in, std::string &line, bool &too_long, std::size_t cap) {
  line.clear();
  too_long = false;
  std::streambuf *p_buf = in.rdbuf();
  if (!in.good() || !p_buf) {
    in.setstate(std::ios::failbit);
    return false;
  }
  bool any = false;
  for (;;) {
    const int c = p_buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (line.size() < cap)
      line += static_cast<char>(c);
    else
      too_long = true;
  }
}

}  // namespace kx
