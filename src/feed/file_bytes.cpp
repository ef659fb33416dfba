#include "feed/file_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace lt {

FileReadStatus ReadFileBytes(const std::filesystem::path& path, std::uintmax_t max_bytes,
                             std::string* bytes, FileProblem* problem) {
  bytes->clear();
  FileProblem ignored;
  if (problem == nullptr) problem = &ignored;
  *problem = {};
  const RegularFile file = RegularFile::Open(path);
  if (!file.ok()) {
    *problem = file.problem();
    return FileReadStatus::kCannotRead;
  }
  if (file.size() > max_bytes) return FileReadStatus::kTooLarge;
  // One allocation of the size the file has; reading goes on to the end (at
  // most one byte more than allowed), so a file that grows while it is read
  // is still caught.
  std::string content;
  content.reserve(static_cast<std::size_t>(file.size()) + 1);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      *problem = {FileFault::kOther, errno};
      return FileReadStatus::kCannotRead;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > max_bytes) return FileReadStatus::kTooLarge;
  }
  *bytes = std::move(content);
  return FileReadStatus::kRead;
}

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += ".part-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace lt
