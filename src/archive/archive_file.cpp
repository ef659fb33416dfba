/*
 * Sorts a would-be archive file by its SQLite header and renames damaged or retired archives out
 * of the way together with their -wal file. InspectArchiveFile reads only the header; KeepAside
 * finds an unused timestamped name, and PutArchiveAway calls it with the tag "off".
 */
#include "archive/archive_file.h"

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "archive/draw_archive.h"
#include "base/local_time.h"

namespace lt {
namespace fs = std::filesystem;

// The suffix is appended to the whole name: draws.db gives draws.db-wal.
fs::path WalPath(const fs::path& path) { return fs::path(path.string() + "-wal"); }
fs::path ShmPath(const fs::path& path) { return fs::path(path.string() + "-shm"); }

ArchiveFileKind InspectArchiveFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Checked before the error code, so a file that does not exist counts as missing rather than
  // unreadable.
  if (status.type() == fs::file_type::not_found) return ArchiveFileKind::kMissing;
  if (ec || status.type() != fs::file_type::regular) return ArchiveFileKind::kUnreadable;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return ArchiveFileKind::kUnreadable;
  if (size == 0) return ArchiveFileKind::kMissing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ArchiveFileKind::kUnreadable;
  std::array<unsigned char, 100> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  // A file shorter than the 100-byte header cannot be an SQLite database.
  if (in.gcount() < static_cast<std::streamsize>(header.size())) return ArchiveFileKind::kNotSqlite;
  // 16 bytes: the 15 characters and the terminating NUL, as the SQLite header holds them.
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return ArchiveFileKind::kNotSqlite;
  // The application id: a big-endian 32-bit number at offset 68.
  const std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                           (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
  return id == static_cast<std::uint32_t>(kArchiveApplicationId) ? ArchiveFileKind::kOurs
                                                                  : ArchiveFileKind::kOtherSqlite;
}

std::optional<KeptAside> KeepAside(const fs::path& path, std::string_view tag) {
  const std::time_t now = std::time(nullptr);
  // The stamp is in UTC.
  const std::tm parts = UtcCalendar(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  std::error_code ec;
  fs::path aside;
  // Counts up until neither the name nor its -wal name exists; the second try adds -2.
  for (int n = 1;; ++n) {
    aside = fs::path(path.string() + "." + std::string(tag) + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : ""));
    if (!fs::exists(aside, ec) && !fs::exists(WalPath(aside), ec)) break;
  }
  KeptAside kept;
  fs::rename(path, aside, ec);
  if (ec) return std::nullopt;
  kept.file = aside;
  // The -wal moves only after the main file; if its rename fails, kept.wal stays empty and the
  // file is still reported as kept.
  if (fs::exists(WalPath(path), ec)) {
    fs::rename(WalPath(path), WalPath(aside), ec);
    if (!ec) kept.wal = WalPath(aside);
  }
  fs::remove(ShmPath(path), ec);
  return kept;
}

fs::path ArchivePathBeside(const fs::path& settings_file) {
  return settings_file.parent_path() / "draws.db";
}

std::optional<fs::path> PutArchiveAway(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::optional<KeptAside> kept = KeepAside(path, "off");
  if (!kept) return std::nullopt;
  return kept->file;
}

}  // namespace lt
