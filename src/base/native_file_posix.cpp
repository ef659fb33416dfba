// NativeFile on POSIX systems: descriptors, pread/pwrite, fstat.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "base/native_file.h"

namespace lt {

NativeFile NativeFile::OpenExisting(const std::filesystem::path& path, Access access) {
  const int mode = access == Access::kRead ? O_RDONLY : O_RDWR;
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY stops a
  // terminal device from becoming the controlling terminal.
  return NativeFile(::open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

NativeFile NativeFile::CreateNew(const std::filesystem::path& path) {
  // O_EXCL with O_CREAT makes the call fail with EEXIST instead of reusing an existing name; the
  // 0666 mode is still narrowed by the process umask.
  return NativeFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

NativeFile::NativeFile(NativeFile&& other) noexcept : handle_(std::exchange(other.handle_, NoHandle())) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  // Without this check a self-move would close the handle and then take the already closed value
  // back.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, NoHandle());
  }
  return *this;
}

NativeFile::~NativeFile() { Close(); }

// A failed open leaves -1, so any non-negative descriptor counts as open.
bool NativeFile::ok() const { return handle_ >= 0; }

FileFault NativeFile::Kind(std::uintmax_t* size) {
  struct stat st {};
  if (::fstat(handle_, &st) != 0) return FileFault::kOther;
  const mode_t mode = st.st_mode;
  if (S_ISDIR(mode)) return FileFault::kFolder;
  if (S_ISFIFO(mode)) return FileFault::kPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileFault::kDevice;
  if (S_ISSOCK(mode)) return FileFault::kSocket;
  if (!S_ISREG(mode)) return FileFault::kNotRegular;
  const int flags = ::fcntl(handle_, F_GETFL);
  // Only a regular file reaches this point; clearing O_NONBLOCK gives it waiting reads and writes
  // again, and a failed F_GETFL leaves the flags unchanged.
  if (flags != -1) ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK);
  *size = static_cast<std::uintmax_t>(st.st_size);
  return FileFault::kNone;
}

bool NativeFile::ReadAt(void* buffer, std::size_t size, std::int64_t offset) const {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pread(handle_, out, size, static_cast<off_t>(offset));
    // A signal before any byte moved retries the same call; n == 0 is the end of the file, so a
    // file shorter than offset plus size returns false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool NativeFile::WriteAt(const void* buffer, std::size_t size, std::int64_t offset) const {
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pwrite(handle_, in, size, static_cast<off_t>(offset));
    // pwrite may write fewer bytes than asked, so the loop advances the buffer and offset by what
    // was written and asks for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

std::int64_t NativeFile::Read(void* buffer, std::size_t size) const {
  for (;;) {
    const ssize_t n = ::read(handle_, buffer, size);
    // Only an interrupted read is retried; 0 and -1 go back to the caller unchanged.
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool NativeFile::Truncate(std::int64_t size) const { return ::ftruncate(handle_, static_cast<off_t>(size)) == 0; }

bool NativeFile::Sync() const { return ::fsync(handle_) == 0; }

bool NativeFile::Close() {
  // Closing again, or closing a moved-from object, succeeds without a system call.
  if (handle_ < 0) return true;
  return ::close(std::exchange(handle_, NoHandle())) == 0;
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // On POSIX systems rename replaces an existing `to` in one step.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace lt
