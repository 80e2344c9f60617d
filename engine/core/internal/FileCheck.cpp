/*
 * Opens data files by descriptor and keeps only regular ones, then streams bytes through a buffer
 * that owns such a descriptor. Both open functions pass through one check made on the open
 * descriptor, because the file behind a name can change between a look and the open. The buffer
 * remembers its first write failure, and every later flush or close reports it. Identities of
 * files and the reading of capped lines stand apart from this.
 */
#include "core/internal/FileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kx {

namespace {

std::string kindProblem(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (!S_ISREG(mode)) return "it is not a regular file";
  return "";
}

// Keeps the descriptor only when it is a regular file; then reads and writes block as usual.
int keepIfRegular(int fd, std::string &problem) {
  // fstat asks about the file already open, not its name. The descriptor is owned here: each
  // refusal closes it, so callers must not close it after -1.
  struct stat info;
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  problem = kindProblem(info.st_mode);
  if (!problem.empty()) {
    ::close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool isRegularFile(const std::string &filename) {
  struct stat info;
  if (stat(filename.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode);
}

std::string notRegularProblem(const std::string &filename) {
  struct stat info;
  if (stat(filename.c_str(), &info) != 0) return "";
  return kindProblem(info.st_mode);
}

namespace {

// The folder part and the last name of a path ("." for a bare name).
void splitPath(const std::string &path, std::string &folder, std::string &leaf) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    leaf = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    leaf = path.substr(slash + 1);
  }
}

}  // namespace

std::string fileIdentity(const std::string &filename) {
  std::string path = filename;
  // A dangling link names the file it would create: follow it (a loop ends the search).
  for (int links = 0; links < 40; links++) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
      return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
             std::to_string(static_cast<unsigned long long>(info.st_ino));
    // Only a link whose target is missing goes on round the loop; a missing plain name, or any
    // other failure, leaves path as the name to be created.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), target, sizeof(target) - 1);
    if (size <= 0) break;
    target[size] = '\0';
    std::string folder, leaf;
    splitPath(path, folder, leaf);
    // A relative target counts from the link's own folder: link "a/l" pointing to "b/t" gives
    // "a/b/t".
    path = target[0] == '/' ? std::string(target) : folder + "/" + target;
  }
  std::string folder, leaf;
  splitPath(path, folder, leaf);
  char resolved[PATH_MAX];
  // The file does not exist, so only its folder can be resolved. If "out" links to /srv/data,
  // "out/x" gives "new:/srv/data/x"; an unresolvable folder leaves the path as spelled.
  if (realpath(folder.c_str(), resolved) == nullptr) return "new:" + path;
  const std::string base = resolved;
  return "new:" + (base == "/" ? base : base + "/") + leaf;
}

int openRegularFile(const std::string &filename, std::string &problem) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(filename.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  return keepIfRegular(fd, problem);
}

std::string openProblem(int error, bool no_follow) {
  if (no_follow && error == ELOOP) return "it is a symbolic link";
  if (error == EISDIR) return "it is a directory";
  // ENXIO is what a non-blocking open for writing gives on a FIFO that has no reader.
  if (error == ENXIO) return "it is not a regular file";
  return std::strerror(error);
}

int createRegularFile(const std::string &filename, std::string &problem) {
  // Looked at first, so that nothing else is even opened (a device, a terminal).
  problem = notRegularProblem(filename);
  if (!problem.empty()) return -1;
  // O_NONBLOCK: a FIFO that appeared meanwhile fails at once (ENXIO) instead of waiting
  // for a reader. O_TRUNC applies only once the open succeeded on a regular file.
  const int fd = ::open(filename.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = openProblem(errno);
    return -1;
  }
  const int kept = keepIfRegular(fd, problem);
  // Emptying waits until the descriptor has passed the check, so nothing is truncated on the
  // strength of the name alone.
  if (kept >= 0 && ftruncate(kept, 0) != 0) {
    problem = std::strerror(errno);
    ::close(kept);
    return -1;
  }
  return kept;
}

FileDescriptorBuffer::~FileDescriptorBuffer() {
  close();
}

// Loops because write may take only part: of 100 bytes, 60 may go out, leaving p at byte 60 and
// left at 40. A signal just retries. The buffer is reset even after a failure, so unwritten bytes
// are dropped and failed stays set.
bool FileDescriptorBuffer::flushOut() {
  const char *p = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  while (left > 0 && !failed) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  setp(out_buffer, out_buffer + sizeof(out_buffer));
  return !failed;
}

// May be called again: with fd at -1 it only repeats the earlier result. The destructor discards
// that result, so a writer that must know calls this first.
bool FileDescriptorBuffer::close() {
  if (fd < 0) return !failed;
  if (pbase() != nullptr) flushOut();
  if (::close(fd) != 0) failed = true;
  fd = -1;
  return !failed;
}

FileDescriptorBuffer::int_type FileDescriptorBuffer::underflow() {
  if (fd < 0) return traits_type::eof();
  ssize_t n;
  do {
    n = ::read(fd, in_buffer, sizeof(in_buffer));
  } while (n < 0 && errno == EINTR);
  // A read error ends the input just as the real end does, and failed is left untouched.
  if (n <= 0) return traits_type::eof();
  setg(in_buffer, in_buffer, in_buffer + n);
  return traits_type::to_int_type(in_buffer[0]);
}

FileDescriptorBuffer::int_type FileDescriptorBuffer::overflow(int_type c) {
  if (fd < 0 || failed) return traits_type::eof();
  // No put area exists until the first write, so a null pbase means nothing is pending. Later
  // calls flush the full buffer before storing c.
  if (pbase() == nullptr)
    setp(out_buffer, out_buffer + sizeof(out_buffer));
  else if (!flushOut())
    return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FileDescriptorBuffer::sync() {
  if (pbase() == nullptr) return 0;
  return flushOut() ? 0 : -1;
}

// Takes bytes straight from the stream buffer, so it must set the stream's state bits itself. With
// cap 3, "abcde" and a newline give "abc" with too_long set, and the next call starts after the
// newline.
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
      // A last line without a newline still counts as read; failbit is added only when no byte
      // came.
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
