// What the archive learns of a file before SQLite opens it for writing, and
// how a damaged one is kept aside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lt {

enum class ArchiveFileKind {
  kMissing,    // no file, or an empty one: a new archive may be made
  kOurs,       // an SQLite file with our application id
  kOtherSqlite,  // an SQLite file with another application id (or none)
  kNotSqlite,  // something else
  kUnreadable,
};

// Reads the first 100 bytes of the file (SQLite's header) and nothing else.
ArchiveFileKind InspectArchiveFile(const std::filesystem::path& path);

// The -wal and -shm files beside an SQLite file.
std::filesystem::path WalPath(const std::filesystem::path& path);
std::filesystem::path ShmPath(const std::filesystem::path& path);

struct KeptAside {
  std::filesystem::path file;
  std::filesystem::path wal;  // empty when there was none
};

// Renames the file and its -wal file (unchanged, byte for byte) to
// FILE.TAG-YYYYMMDD-HHMMSS[-N] and the same name with -wal, and removes the
// -shm file. None when the rename fails (the file stays where it is).
std::optional<KeptAside> KeepAside(const std::filesystem::path& path, std::string_view tag = "damaged");

// The archive the window turns on: draws.db in the folder of the settings
// file.
std::filesystem::path ArchivePathBeside(const std::filesystem::path& settings_file);

// Turns an archive off for good, keeping it: the (closed) file is renamed to
// FILE.off-YYYYMMDD-HHMMSS, so it is no longer picked up. None when there is
// no such file or it cannot be renamed.
std::optional<std::filesystem::path> PutArchiveAway(const std::filesystem::path& path);

}  // namespace lt
