/*
 * Reads and writes whole files for the user's picks. ReadFileBytes opens only a regular file,
 * rejects it by its size before reading, and checks the size again while reading, so the content
 * can never exceed the cap. WriteFileBytes writes into a temporary file beside the target and then
 * moves it over the target.
 */
#include "feed/file_bytes.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "base/native_file.h"
#include "base/process_id.h"

namespace lt {

FileReadStatus ReadFileBytes(const std::filesystem::path& path, std::uintmax_t max_bytes,
                             std::string* bytes, FileProblem* problem) {
  // Cleared first, so every status but kRead leaves *bytes empty.
  bytes->clear();
  FileProblem ignored;
  if (problem == nullptr) problem = &ignored;
  *problem = {};
  const RegularFile file = RegularFile::Open(path);
  if (!file.ok()) {
    *problem = file.problem();
    return FileReadStatus::kCannotRead;
  }
  // A file larger than the cap is refused without reading any of it, and *problem stays empty.
  if (file.size() > max_bytes) return FileReadStatus::kTooLarge;
  // One allocation of the size the file has; reading goes on to the end (at
  // most one byte more than allowed), so a file that grows while it is read
  // is still caught.
  std::string content;
  content.reserve(static_cast<std::size_t>(file.size()) + 1);
  char buffer[64 * 1024];
  for (;;) {
    const std::int64_t got = file.Read(buffer, sizeof buffer);
    // A failed read reports errno as the problem, and nothing is stored in *bytes.
    if (got < 0) {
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
  // The process id in the name keeps two processes writing the same target from sharing one
  // temporary file.
  temporary += ".part-" + std::to_string(CurrentProcessId());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing flushes the data, so a write error that only shows up then is still caught here.
    if (!out) {
      std::error_code ec;
      // The temporary file is removed, and an error from that removal is ignored, so the result
      // stays false.
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  if (!MoveReplacing(temporary, path)) {
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace lt
