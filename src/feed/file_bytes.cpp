#include "feed/file_bytes.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace lt {

FileReadStatus ReadFileBytes(const std::filesystem::path& path, std::uintmax_t max_bytes,
                             std::string* bytes) {
  bytes->clear();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return FileReadStatus::kCannotRead;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileReadStatus::kCannotRead;
  // Read at most one byte more than allowed, so a file that grows while it is
  // read is still caught.
  std::string content;
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (content.size() > max_bytes) return FileReadStatus::kTooLarge;
  }
  if (in.bad()) return FileReadStatus::kCannotRead;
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
