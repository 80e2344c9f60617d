#pragma once
/// \file
/// Checks on files read from outside: only regular files are opened, and lines are read
/// with a length cap, so that a FIFO, a device or a directory in place of a data file
/// neither blocks nor grows memory without bound. Internal to the engine.

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>

#include "core/internal/DataPath.h"  // every reader of data files finds them through it

namespace kx {

/// The longest line the engine's text readers accept, in bytes.
const std::size_t MAX_LINE_LENGTH = std::size_t{64} * 1024;

/// True when `filename` names a regular file (after following symbolic links).
bool isRegularFile(const std::string &filename);

/// Opens an existing regular file for reading. Nothing blocks: a FIFO or a device is
/// refused before it is read. Returns the descriptor, or -1 with `problem` saying why
/// ("it is a directory", "it is not a regular file", or the system's reason).
int openRegularFile(const std::string &filename, std::string &problem);

/// Opens a regular file for writing, created when missing and emptied otherwise. Nothing
/// blocks: a FIFO (with or without a reader), a device or a directory is refused. Returns
/// the descriptor, or -1 with `problem` as for openRegularFile.
int createRegularFile(const std::string &filename, std::string &problem);

/// Why an `open()` for writing failed with `error`, in the words the file messages use
/// ("it is a directory", "it is not a regular file", "it is a symbolic link" for an open
/// with O_NOFOLLOW, else the system's text).
std::string openProblem(int error, bool no_follow = false);

/// Why a path that exists cannot be a regular data file, or "" when it is one or does not
/// exist. Only looks (stat); opens nothing.
std::string notRegularProblem(const std::string &filename);

/// What tells one file from another: "DEV:INODE" for a file that exists (links followed),
/// else "new:" and the absolute path it would be created at, with the symbolic links of
/// its folders (and a dangling link in its own name) resolved. Two names with the same
/// identity are one file.
std::string fileIdentity(const std::string &filename);

/// A stream buffer on a file descriptor it owns, for reading or for writing.
class FileDescriptorBuffer : public std::streambuf {
 public:
  explicit FileDescriptorBuffer(int descriptor) : fd(descriptor) {}
  ~FileDescriptorBuffer() override;
  FileDescriptorBuffer(const FileDescriptorBuffer &) = delete;
  void operator=(const FileDescriptorBuffer &) = delete;
  /// Writes what is buffered and closes the descriptor. False when any write or the
  /// close failed.
  bool close();
  bool isOpen() const { return fd >= 0; }

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool flushOut();
  int fd;
  bool failed = false;
  char in_buffer[16384] = {};
  char out_buffer[16384] = {};
};

/// Reads one line like std::getline, but stops storing after `cap` bytes: the rest of an
/// overlong line is skipped up to its end and `too_long` is set. Returns false at the end
/// of the input when nothing was read (as std::getline fails).
bool getBoundedLine(std::istream &in, std::string &line, bool &too_long,
                    std::size_t cap = MAX_LINE_LENGTH);

}  // namespace kx
