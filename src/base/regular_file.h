// Opening a file the user named without ever waiting on it. A named pipe, a
// device, a socket or a folder is refused before a byte is read: the file is
// opened without blocking (O_NONBLOCK) and the open descriptor, not the path,
// is checked (fstat), so nothing can swap the file between check and read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace lt {

enum class FileFault {
  kNone,
  kNotFound,    // no such file (or a folder on the way is missing)
  kNoAccess,    // permission denied
  kFolder,      // a folder, not a file
  kPipe,        // a named pipe (FIFO)
  kDevice,      // a character or block device
  kSocket,      // a socket
  kNotRegular,  // any other kind of file
  kOther,       // the open failed for another reason (see `error`)
};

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

  // Opens `path` without blocking and keeps it only when the open descriptor
  // is a regular file; the descriptor is then switched back to blocking mode.
  static RegularFile Open(const std::filesystem::path& path, Mode mode = Mode::kRead);

  RegularFile() = default;
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The size the file had when it was opened.
  std::uintmax_t size() const { return size_; }
  const FileProblem& problem() const { return problem_; }

  // Hands the descriptor over to the caller, who closes it.
  int Release();

 private:
  int fd_ = -1;
  std::uintmax_t size_ = 0;
  FileProblem problem_;
};

}  // namespace lt
