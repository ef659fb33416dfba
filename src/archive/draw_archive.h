// The local draw archive: every draw the program sees, kept per lottery in an
// SQLite file of its own, so the history survives a failed load and draws
// that arrive while the program is closed are not lost once it loads again.
//
// One row per (lottery, issue) with its code, full time text, where it came
// from and when it was first seen. A draw that comes again with another code
// does not replace the first: the first code stays, the other is kept as a
// conflict. The file carries our application id and a schema version; a
// file that is not ours is refused and never changed, an older schema is
// upgraded, and a damaged file is kept aside byte for byte (with its -wal
// file) and a fresh archive started in its place.
//
// One DrawArchive is one connection; its calls are serialised by a mutex, so
// a writer thread and a reader may share it. Several processes may open the
// same file (SQLite's WAL locking).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "archive/sqlite_db.h"
#include "base/draw_record.h"

namespace lt {

// Where a draw came from.
enum class DrawSource : std::int64_t { kLoad = 1, kLive = 2, kImport = 3 };
// "load", "live", "import".
const char* DrawSourceName(DrawSource source);

// The application id in an archive's file header ("LTDA").
inline constexpr std::int32_t kArchiveApplicationId = 0x4C544441;
// The schema version this program writes (PRAGMA user_version).
inline constexpr int kArchiveSchemaVersion = 2;
// How many of the newest draws the history holds unless the archive's
// setting says otherwise.
inline constexpr std::size_t kDefaultArchiveHistorySize = 10000;

enum class ArchiveOpenStatus {
  kOpened,             // an archive of ours, upgraded when its schema was older
  kCreated,            // a new archive (no file, or an empty one)
  kReplacedDamaged,    // the file failed the check: kept aside, a new one created
  kForeign,            // not an archive of ours: refused, the file untouched
  kTooNew,             // a schema newer than this program knows: refused, untouched
  kFailed,             // could not be opened or created (message says why)
};

struct ArchiveOpenResult {
  ArchiveOpenStatus status = ArchiveOpenStatus::kFailed;
  std::string message;  // UTF-8, for the refusals and failures and the damage
  int upgraded_from = -1;  // the schema version before an upgrade; -1 when none ran
  std::filesystem::path damaged_copy;      // where a damaged file was put
  std::filesystem::path damaged_wal_copy;  // and its -wal file (empty when it had none)

  bool ok() const {
    return status == ArchiveOpenStatus::kOpened || status == ArchiveOpenStatus::kCreated ||
           status == ArchiveOpenStatus::kReplacedDamaged;
  }
};

struct StoreResult {
  std::size_t added = 0;      // new (lottery, issue) rows
  std::size_t same = 0;       // already archived with the same code
  std::size_t conflicts = 0;  // already archived with another code (kept as a conflict)
  std::size_t refused = 0;    // not a draw (issue or code malformed): not stored
};

struct ArchivedDraw {
  DrawRecord draw;
  DrawSource source = DrawSource::kLoad;
  std::int64_t first_seen_ms = 0;  // Unix time in milliseconds
};

struct DrawConflict {
  std::string issue;
  std::string archived_code;  // the code the history uses
  std::string other_code;     // the code that came later
  std::string other_full_time;
  DrawSource source = DrawSource::kLoad;  // where the other code came from
  std::int64_t seen_ms = 0;
};

struct LotterySummary {
  std::string lottery;
  std::int64_t draws = 0;
  std::int64_t conflicts = 0;
  std::string newest_issue;
  std::string oldest_issue;
};

// Unix time now, in milliseconds.
std::int64_t NowMs();

class DrawArchive {
 public:
  DrawArchive() = default;
  DrawArchive(const DrawArchive&) = delete;
  DrawArchive& operator=(const DrawArchive&) = delete;

  // Opens (or creates) the archive at `path`, checking it first: the header
  // and application id are read before anything is written, then a quick
  // check of the whole file. Off the UI thread: the check reads every page.
  ArchiveOpenResult Open(const std::filesystem::path& path);
  bool IsOpen() const { return db_.IsOpen(); }
  void Close();
  const std::filesystem::path& path() const { return path_; }

  // Stores draws of `lottery` in one transaction. Throws sql::SqliteError
  // when the file cannot be written (nothing of the call is stored then).
  StoreResult Store(const std::string& lottery, const DrawList& draws, DrawSource source,
                    std::int64_t seen_ms = NowMs());

  // The newest `limit` archived draws of a lottery, newest first, in the
  // order MergeNewest gives.
  DrawList Newest(const std::string& lottery, std::size_t limit = std::numeric_limits<std::size_t>::max());
  // The history to show: the newest HistorySize() draws of the archive and
  // the reply together (the archived code wins for an issue in both).
  DrawList History(const std::string& lottery, const DrawList& reply);
  // One archived draw with its source and first-seen time.
  std::optional<ArchivedDraw> Find(const std::string& lottery, const std::string& issue);
  std::vector<DrawConflict> Conflicts(const std::string& lottery);
  std::vector<LotterySummary> Lotteries();

  // How many of the newest draws the history holds (a setting kept in the
  // archive); at least 1.
  std::size_t HistorySize();
  void SetHistorySize(std::size_t draws);

  // The connection, for the parts of the archive in other files.
  sql::Database& db() { return db_; }
  std::mutex& mutex() { return mutex_; }

 private:
  // The oldest timed and the oldest untimed draw, newest first: the last is
  // the oldest of all.
  DrawList Oldest(const std::string& lottery);
  ArchiveOpenResult OpenChecked(const std::filesystem::path& path);
  void OpenWritable(const std::filesystem::path& path, bool create, ArchiveOpenResult& result);

  std::mutex mutex_;
  sql::Database db_;
  std::filesystem::path path_;
};

}  // namespace lt
