// An open file of the operating system, the one place that knows its calls
// (native_file_posix.cpp or native_file_windows.cpp, chosen by the build).
// Failures leave an errno value (ENOENT, EACCES, EEXIST, ...) in `errno` on
// every system, so the callers word their reasons once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace lt {

// What kind of file a name or an open file is, or why it could not be used.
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

class NativeFile {
 public:
  enum class Access { kRead, kReadWrite };

  // Opens an existing file without ever waiting on it (a named pipe without
  // a writer, a device) and without handing it on to child processes; other
  // programs may open, read and write it at the same time.
  static NativeFile OpenExisting(const std::filesystem::path& path, Access access);
  // Creates a new file for writing; fails with EEXIST when the name exists.
  static NativeFile CreateNew(const std::filesystem::path& path);

  NativeFile() = default;
  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;
  ~NativeFile();

  bool ok() const;

  // What the open file is (kNone for a regular file, with its size in
  // *size), asked of the open file itself, never of its name. A regular
  // file is switched to ordinary (waiting) reads and writes.
  FileFault Kind(std::uintmax_t* size);

  // Exactly `size` bytes at `offset`; false on an error or the end of file.
  bool ReadAt(void* buffer, std::size_t size, std::int64_t offset) const;
  bool WriteAt(const void* buffer, std::size_t size, std::int64_t offset) const;
  // The next bytes from the file's own read position, which starts at 0 and
  // which ReadAt and WriteAt do not move: their number, 0 at the end of the
  // file, -1 on an error.
  std::int64_t Read(void* buffer, std::size_t size) const;
  bool Truncate(std::int64_t size) const;
  bool Sync() const;
  // Closes the file; false when the system reports a failed close.
  bool Close();

 private:
#ifdef _WIN32
  using Handle = void*;
  static Handle NoHandle() { return reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1)); }
#else
  using Handle = int;
  static Handle NoHandle() { return -1; }
#endif
  explicit NativeFile(Handle handle) : handle_(handle) {}

  Handle handle_ = NoHandle();
#ifdef _WIN32
  // Windows moves a handle's file pointer with every positioned call, so
  // Read keeps a position of its own.
  mutable std::int64_t read_position_ = 0;
#endif
};

// Renames `from` to `to`, replacing a file `to` that exists, in one step
// that the system completes before it returns.
bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace lt
