// NativeFile on Windows: CreateFileW handles shared for reading and writing,
// positioned ReadFile/WriteFile through an OVERLAPPED offset (no shared file
// pointer), GetFileType/GetFileInformationByHandle on the open handle.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <utility>

#include "base/native_file.h"

namespace lt {
namespace {

// The errno value closest to the system's error code.
int ErrnoOf(DWORD error) {
  // Codes not listed here become EIO, so a caller always finds some errno value set.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    // A busy pipe or a drive that is not ready becomes ENXIO, which RegularFile reports as not a
    // regular file.
    case ERROR_PIPE_BUSY:
    case ERROR_NOT_READY:
      return ENXIO;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// Translates the thread's last error into errno and returns false, so callers can write `return
// Failed();`.
bool Failed() {
  errno = ErrnoOf(GetLastError());
  return false;
}

// Passes the handle on unchanged and sets errno only when CreateFileW reported failure.
HANDLE Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) Failed();
  return handle;
}

// ReadFile and WriteFile take a DWORD count, so larger requests are split into pieces of at most
// 2^30 bytes (1073741824).
constexpr DWORD kMostAtOnce = 1u << 30;

// Splits a 64-bit offset into the two 32-bit halves that OVERLAPPED carries, e.g. 4294967312 gives
// Offset 16 and OffsetHigh 1.
OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

}  // namespace

NativeFile NativeFile::OpenExisting(const std::filesystem::path& path, Access access) {
  const DWORD rights = access == Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Backup semantics let a folder open too, so that Kind() can name it.
  return NativeFile(Opened(CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
}

NativeFile NativeFile::CreateNew(const std::filesystem::path& path) {
  // CREATE_NEW fails with ERROR_FILE_EXISTS when the name exists, which ErrnoOf turns into EEXIST.
  return NativeFile(Opened(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

// The moved-from object keeps the invalid handle and position 0, so its destructor closes nothing.
NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle_(std::exchange(other.handle_, NoHandle())), read_position_(std::exchange(other.read_position_, 0)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, NoHandle());
    read_position_ = std::exchange(other.read_position_, 0);
  }
  return *this;
}

NativeFile::~NativeFile() { Close(); }

// INVALID_HANDLE_VALUE is the same all-ones value as NoHandle, so a failed CreateFileW reads as
// not open.
bool NativeFile::ok() const { return handle_ != NoHandle(); }

FileFault NativeFile::Kind(std::uintmax_t* size) {
  // A disk file and a folder opened with backup semantics both report FILE_TYPE_DISK; the
  // attributes read below tell them apart.
  switch (GetFileType(handle_)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      return FileFault::kPipe;
    case FILE_TYPE_CHAR:
      return FileFault::kDevice;
    default:
      return FileFault::kNotRegular;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_, &info)) {
    Failed();
    return FileFault::kOther;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileFault::kFolder;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileFault::kDevice;
  *size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return FileFault::kNone;
}

bool NativeFile::ReadAt(void* buffer, std::size_t size, std::int64_t offset) const {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    // Each turn asks for at most kMostAtOnce bytes at its own OVERLAPPED offset, so a 3 GiB read
    // takes at least three calls.
    const DWORD ask = size < kMostAtOnce ? static_cast<DWORD>(size) : kMostAtOnce;
    if (!ReadFile(handle_, out, ask, &got, &at)) return Failed();  // ERROR_HANDLE_EOF past the end
    // A successful read of zero bytes means the end of the file, which would otherwise loop
    // forever.
    if (got == 0) return false;
    out += got;
    size -= got;
    offset += got;
  }
  return true;
}

bool NativeFile::WriteAt(const void* buffer, std::size_t size, std::int64_t offset) const {
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    const DWORD ask = size < kMostAtOnce ? static_cast<DWORD>(size) : kMostAtOnce;
    if (!WriteFile(handle_, in, ask, &put, &at)) return Failed();
    if (put == 0) return false;
    in += put;
    size -= put;
    offset += put;
  }
  return true;
}

std::int64_t NativeFile::Read(void* buffer, std::size_t size) const {
  // The offset comes from read_position_, never from the handle's file pointer, which every
  // positioned ReadAt or WriteAt call moves.
  OVERLAPPED at = At(read_position_);
  DWORD got = 0;
  const DWORD ask = size < kMostAtOnce ? static_cast<DWORD>(size) : kMostAtOnce;
  if (!ReadFile(handle_, buffer, ask, &got, &at)) {
    // Reading at or past the end through an OVERLAPPED offset fails with ERROR_HANDLE_EOF, which
    // is reported as the end, 0.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    Failed();
    return -1;
  }
  // Only a successful read advances the position, by the bytes it actually returned.
  read_position_ += got;
  return got;
}

bool NativeFile::Truncate(std::int64_t size) const {
  LARGE_INTEGER to{};
  to.QuadPart = size;
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer is moved to `size`
  // first; Read does not depend on it.
  if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) return Failed();
  return true;
}

bool NativeFile::Sync() const { return FlushFileBuffers(handle_) ? true : Failed(); }

bool NativeFile::Close() {
  if (handle_ == NoHandle()) return true;
  // The handle is cleared even when CloseHandle fails, so a second Close returns true and never
  // closes it twice.
  return CloseHandle(std::exchange(handle_, NoHandle())) ? true : Failed();
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been written to disk.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? true : Failed();
}

}  // namespace lt
