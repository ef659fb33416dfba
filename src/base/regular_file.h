// Opening a file the user named without ever waiting on it. A named pipe, a
// device, a socket or a folder is refused before a byte is read: the file is
// opened without blocking (O_NONBLOCK on POSIX systems) and the open file,
// not the path, is checked (NativeFile::Kind), so nothing can swap the file
// between check and read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "base/native_file.h"

namespace lt {

// Why a file could not be opened: the fault and, for a failed open, errno.
struct FileProblem {
  FileFault fault = FileFault::kNone;
  int error = 0;

  // The reason for the command line, e.g. "it is a named pipe, not a regular
  // file". Plain English.
  std::string English() const;
  // The same reason for the window, GBK, e.g. "这是命名管道，不是普通文件".
  std::string Chinese() const;
};

class RegularFile {
 public:
  enum class Mode { kRead, kReadWrite };

  // Opens `path` without blocking and keeps it only when the open file is a
  // regular file; it is then switched back to blocking mode.
  static RegularFile Open(const std::filesystem::path& path, Mode mode = Mode::kRead);

  RegularFile() = default;

  bool ok() const { return file_.ok(); }
  // The next bytes from the start of the file on: their number, 0 at the
  // end, -1 on an error (errno says which).
  std::int64_t Read(void* buffer, std::size_t size) const { return file_.Read(buffer, size); }
  // The size the file had when it was opened.
  std::uintmax_t size() const { return size_; }
  const FileProblem& problem() const { return problem_; }

  // Hands the open file over to the caller.
  NativeFile Release() { return std::move(file_); }

 private:
  NativeFile file_;
  std::uintmax_t size_ = 0;
  FileProblem problem_;
};

}  // namespace lt
