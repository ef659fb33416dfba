/*
 * Implements DrawArchive over one SQLite connection guarded by mutex_. Opening inspects the
 * header, runs a read-only integrity check, and then refuses the file, replaces a damaged one,
 * creates a new one or upgrades the schema. Storing keeps the first code per issue and records
 * other codes as conflicts. Newest and Oldest query timed and untimed draws separately and merge
 * them with SortNewestFirst. Each public method takes mutex_ for its own statements; History and
 * Lotteries call the locking readers one after another rather than holding the lock across them.
 */
#include "archive/draw_archive.h"

#include <chrono>
#include <system_error>
#include <string>
#include <utility>

#include "archive/archive_file.h"
#include "archive/archive_schema.h"
#include "archive/draw_merge.h"
#include "base/draw_order.h"

namespace lt {
namespace fs = std::filesystem;

// The switch covers every enumerator; a value outside them falls through to "unknown".
const char* DrawSourceName(DrawSource source) {
  switch (source) {
    case DrawSource::kLoad:
      return "load";
    case DrawSource::kLive:
      return "live";
    case DrawSource::kImport:
      return "import";
  }
  return "unknown";
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

// Reverses the integer Store writes: 2 and 3 map back, and 1 or any other value reads as kLoad.
DrawSource SourceOf(std::int64_t value) {
  return value == 2 ? DrawSource::kLive : value == 3 ? DrawSource::kImport : DrawSource::kLoad;
}

// SQLite treats a negative LIMIT as no limit. A size_t too large for int64, such as Newest's
// default of max(), therefore becomes -1 instead of wrapping.
std::int64_t Limit(std::size_t limit) {
  return limit > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()) ? -1
                                                                                    : static_cast<std::int64_t>(limit);
}

}  // namespace

// The old connection is closed before the new path is inspected, so a failed open leaves the
// archive closed rather than on the previous file. Only SqliteError becomes a kFailed result with
// the message; other exceptions reach the caller.
ArchiveOpenResult DrawArchive::Open(const fs::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  db_.Close();
  path_ = path;
  try {
    return OpenChecked(path);
  } catch (const sql::SqliteError& e) {
    db_.Close();
    ArchiveOpenResult failed;
    failed.message = path.string() + ": " + e.what();
    return failed;
  }
}

void DrawArchive::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  db_.Close();
}

// Every kind but kOurs returns at once. Here only kMissing creates a file, and kUnreadable leaves
// the status at kFailed.
ArchiveOpenResult DrawArchive::OpenChecked(const fs::path& path) {
  ArchiveOpenResult result;
  switch (InspectArchiveFile(path)) {
    case ArchiveFileKind::kMissing:
      OpenWritable(path, /*create=*/true, result);
      result.status = ArchiveOpenStatus::kCreated;
      return result;
    case ArchiveFileKind::kNotSqlite:
      result.status = ArchiveOpenStatus::kForeign;
      result.message = path.string() + " is not a draw archive (not an SQLite database); it is left as it is";
      return result;
    case ArchiveFileKind::kOtherSqlite:
      result.status = ArchiveOpenStatus::kForeign;
      result.message = path.string() + " is an SQLite database of another program, not a draw archive; it is left as it is";
      return result;
    case ArchiveFileKind::kUnreadable:
      result.message = path.string() + " cannot be read";
      return result;
    case ArchiveFileKind::kOurs:
      break;
  }

  // Ours by its header: check every page on a connection that only reads
  // (and never checkpoints, so a damaged file and its -wal stay unchanged).
  std::string damage;
  std::int64_t version = 0;
  std::error_code ec;
  // These are noted before the check, so files the checking connection creates can be told apart
  // from ones the archive already had.
  const bool had_wal = fs::exists(WalPath(path), ec);
  const bool had_shm = fs::exists(ShmPath(path), ec);
  // Joins every quick_check line other than "ok" into damage with "; ", then reads user_version on
  // the same connection.
  auto check_with = [&](sql::OpenMode mode) {
    sql::Database check(path, mode);
    check.NoCheckpointOnClose();
    sql::Statement quick = check.Prepare("PRAGMA quick_check");
    while (quick.Step()) {
      const std::string line = quick.Text(0);
      if (line != "ok") damage += (damage.empty() ? "" : "; ") + line;
    }
    version = check.QueryInt("PRAGMA user_version").value_or(0);
  };
  try {
    try {
      check_with(sql::OpenMode::kReadOnly);
    } catch (const sql::SqliteError& e) {
      // A write cut off while the file was being made leaves a journal that
      // only a writing connection can roll back; SQLite does so on the first
      // read, then the check runs.
      if (!e.NeedsWriter()) throw;
      // Lines from the read-only attempt are dropped, so only the writing pass's findings are
      // reported.
      damage.clear();
      check_with(sql::OpenMode::kReadWrite);
    }
  } catch (const sql::SqliteError& e) {
    // Only an error SQLite reports as damage becomes a damaged result; any other error goes up to
    // Open as kFailed.
    if (!e.IsDamage()) throw;
    damage = e.what();
  }
  // The checking connection may have made an empty -wal and a -shm file
  // where there were none; they go again, so only the file's own are kept.
  if (!had_wal && fs::exists(WalPath(path), ec) && fs::file_size(WalPath(path), ec) == 0) fs::remove(WalPath(path), ec);
  if (!had_shm) fs::remove(ShmPath(path), ec);
  if (!damage.empty()) {
    // The damaged file must be moved aside before a new one is created. If the move fails, nothing
    // is created and the status stays kFailed.
    const std::optional<KeptAside> kept = KeepAside(path);
    if (!kept) {
      result.message = path.string() + " is damaged (" + damage + ") and could not be moved aside";
      return result;
    }
    OpenWritable(path, /*create=*/true, result);
    result.status = ArchiveOpenStatus::kReplacedDamaged;
    result.damaged_copy = kept->file;
    result.damaged_wal_copy = kept->wal;
    result.message = path.string() + " was damaged (" + damage + "); it is kept as " + kept->file.string() +
                     (kept->wal.empty() ? "" : " with " + kept->wal.string()) + " and a new archive was started";
    return result;
  }
  // This test comes after the damage check, so a damaged file with a newer schema is still kept
  // aside and replaced.
  if (version > kArchiveSchemaVersion) {
    result.status = ArchiveOpenStatus::kTooNew;
    result.message = path.string() + " was written by a newer version of the program (schema " +
                     std::to_string(version) + "); it is left as it is";
    return result;
  }
  OpenWritable(path, /*create=*/false, result);
  result.status = ArchiveOpenStatus::kOpened;
  return result;
}

void DrawArchive::OpenWritable(const fs::path& path, bool create, ArchiveOpenResult& result) {
  db_ = sql::Database(path, create ? sql::OpenMode::kReadWriteCreate : sql::OpenMode::kReadWrite);
  if (create) {
    // Still in the rollback-journal mode: the first commit puts the header
    // with our application id into the file itself.
    sql::Transaction transaction(db_);
    db_.Execute("PRAGMA application_id = " + std::to_string(kArchiveApplicationId));
    UpgradeSchema(db_, 0);
    transaction.Commit();
  }
  // WAL mode is switched on after the creating commit and on every open; synchronous FULL applies
  // to this connection.
  db_.Execute("PRAGMA journal_mode = WAL");
  db_.Execute("PRAGMA synchronous = FULL");
  if (!create) {
    sql::Transaction transaction(db_);
    // A missing user_version reads as 0 and gets every step. Example: version 1 runs step 1 only,
    // and upgraded_from becomes 1.
    const int version = static_cast<int>(db_.QueryInt("PRAGMA user_version").value_or(0));
    if (version < kArchiveSchemaVersion) {
      UpgradeSchema(db_, version);
      result.upgraded_from = version;
    }
    transaction.Commit();
  }
}

StoreResult DrawArchive::Store(const std::string& lottery, const DrawList& draws, DrawSource source,
                               std::int64_t seen_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  StoreResult result;
  // The four statements are prepared once and rebound for each draw inside the one transaction.
  sql::Transaction transaction(db_);
  sql::Statement insert = db_.Prepare(
      "INSERT INTO draws(lottery, issue, code, time, full_time, time_key, source, first_seen)"
      " VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
  sql::Statement existing = db_.Prepare("SELECT code, full_time FROM draws WHERE lottery = ? AND issue = ?");
  sql::Statement fill_time =
      db_.Prepare("UPDATE draws SET time = ?, full_time = ?, time_key = ? WHERE lottery = ? AND issue = ?");
  sql::Statement conflict = db_.Prepare("INSERT OR IGNORE INTO conflicts VALUES(?, ?, ?, ?, ?, ?)");
  for (const DrawRecord& draw : draws) {
    // A draw with a malformed issue or code is counted as refused and touches neither table.
    if (!IsDrawIssue(draw.issue) || !IsDrawCode(draw.code)) {
      ++result.refused;
      continue;
    }
    const std::optional<std::int64_t> key = DrawTimeKey(draw.full_time);
    insert.Bind(1, lottery).Bind(2, draw.issue).Bind(3, draw.code).Bind(4, draw.time).Bind(5, draw.full_time);
    // A full time that DrawTimeKey cannot read is stored as NULL, which puts the draw in the
    // untimed run that Newest and Oldest query.
    if (key) insert.Bind(6, *key); else insert.BindNull(6);
    insert.Bind(7, static_cast<std::int64_t>(source)).Bind(8, seen_ms);
    insert.Run();
    // ON CONFLICT DO NOTHING leaves no change for an issue already present, so exactly one changed
    // row means a new draw.
    if (db_.Changes() == 1) {
      ++result.added;
      continue;
    }
    existing.Bind(1, lottery).Bind(2, draw.issue);
    // The row exists because the insert was skipped on the primary key. Reset frees the statement
    // to be bound again for the next draw.
    existing.Step();
    const std::string code = existing.Text(0);
    const std::string full_time = existing.Text(1);
    existing.Reset();
    if (code == draw.code) {
      ++result.same;
      // A later sighting may bring the full time the first one lacked.
      if (full_time.empty() && key) {
        fill_time.Bind(1, draw.time).Bind(2, draw.full_time).Bind(3, *key).Bind(4, lottery).Bind(5, draw.issue);
        fill_time.Run();
      }
      continue;
    }
    // The archived code stays. The other code is recorded once per (lottery, issue, code), so a
    // repeat of the same differing code still counts in conflicts but adds no row.
    ++result.conflicts;
    conflict.Bind(1, lottery).Bind(2, draw.issue).Bind(3, draw.code).Bind(4, draw.full_time);
    conflict.Bind(5, static_cast<std::int64_t>(source)).Bind(6, seen_ms);
    conflict.Run();
  }
  transaction.Commit();
  return result;
}

DrawList DrawArchive::Newest(const std::string& lottery, std::size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  DrawList draws;
  // The newest timed draws and the newest untimed ones; the merge of the two
  // runs puts the newest `limit` of all among them.
  for (const char* sql : {"SELECT issue, code, time, full_time FROM draws WHERE lottery = ? AND time_key IS NOT NULL"
                          " ORDER BY time_key DESC, issue DESC LIMIT ?",
                          // Off the index too: the primary key would walk every timed draw.
                          "SELECT issue, code, time, full_time FROM draws INDEXED BY draws_by_time"
                          " WHERE lottery = ? AND time_key IS NULL ORDER BY issue DESC LIMIT ?"}) {
    sql::Statement query = db_.Prepare(sql);
    query.Bind(1, lottery).Bind(2, Limit(limit));
    while (query.Step()) draws.push_back(DrawRecord{query.Text(0), query.Text(1), query.Text(2), query.Text(3)});
  }
  SortNewestFirst(draws);
  if (draws.size() > limit) draws.resize(limit);
  return draws;
}

DrawList DrawArchive::Oldest(const std::string& lottery) {
  std::lock_guard<std::mutex> lock(mutex_);
  DrawList draws;
  // The oldest of each run; the later of the two in the merged order is the
  // oldest of all.
  for (const char* sql : {"SELECT issue, code, time, full_time FROM draws WHERE lottery = ? AND time_key IS NOT NULL"
                          " ORDER BY time_key, issue LIMIT 1",
                          "SELECT issue, code, time, full_time FROM draws INDEXED BY draws_by_time"
                          " WHERE lottery = ? AND time_key IS NULL ORDER BY issue LIMIT 1"}) {
    sql::Statement query = db_.Prepare(sql);
    query.Bind(1, lottery);
    while (query.Step()) draws.push_back(DrawRecord{query.Text(0), query.Text(1), query.Text(2), query.Text(3)});
  }
  SortNewestFirst(draws);
  return draws;
}

DrawList DrawArchive::History(const std::string& lottery, const DrawList& reply) {
  // HistorySize and Newest each take the lock in turn; the merge with the reply runs without it.
  const std::size_t size = HistorySize();
  return MergeNewest(Newest(lottery, size), reply, size);
}

std::optional<ArchivedDraw> DrawArchive::Find(const std::string& lottery, const std::string& issue) {
  std::lock_guard<std::mutex> lock(mutex_);
  sql::Statement query =
      db_.Prepare("SELECT code, time, full_time, source, first_seen FROM draws WHERE lottery = ? AND issue = ?");
  query.Bind(1, lottery).Bind(2, issue);
  // No row gives nullopt. The record uses the issue that was asked for rather than one read back.
  if (!query.Step()) return std::nullopt;
  return ArchivedDraw{DrawRecord{issue, query.Text(0), query.Text(1), query.Text(2)}, SourceOf(query.Int(3)),
                      query.Int(4)};
}

std::vector<DrawConflict> DrawArchive::Conflicts(const std::string& lottery) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<DrawConflict> conflicts;
  // The join pairs each conflict with the archived code. The order is newest issue first, then by
  // when the other code was seen, then by code.
  sql::Statement query = db_.Prepare(
      "SELECT c.issue, d.code, c.code, c.full_time, c.source, c.seen FROM conflicts c"
      " JOIN draws d ON d.lottery = c.lottery AND d.issue = c.issue WHERE c.lottery = ?"
      " ORDER BY c.issue DESC, c.seen, c.code");
  query.Bind(1, lottery);
  while (query.Step()) {
    conflicts.push_back(DrawConflict{query.Text(0), query.Text(1), query.Text(2), query.Text(3),
                                     SourceOf(query.Int(4)), query.Int(5)});
  }
  return conflicts;
}

std::vector<LotterySummary> DrawArchive::Lotteries() {
  std::vector<LotterySummary> lotteries;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts come from one grouped query over draws, so only lotteries with at least one draw
    // appear; conflicts are counted per lottery by a subquery.
    sql::Statement query = db_.Prepare(
        "SELECT lottery, COUNT(*), (SELECT COUNT(*) FROM conflicts c WHERE c.lottery = d.lottery)"
        " FROM draws d GROUP BY lottery ORDER BY lottery");
    while (query.Step()) lotteries.push_back(LotterySummary{query.Text(0), query.Int(1), query.Int(2), {}, {}});
  }
  // The lock is released before this loop because Newest and Oldest take it again, and std::mutex
  // is not recursive.
  for (LotterySummary& lottery : lotteries) {
    const DrawList newest = Newest(lottery.lottery, 1);
    if (!newest.empty()) lottery.newest_issue = newest.front().issue;
    const DrawList oldest = Oldest(lottery.lottery);
    if (!oldest.empty()) lottery.oldest_issue = oldest.back().issue;
  }
  return lotteries;
}

std::size_t DrawArchive::HistorySize() {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::optional<std::int64_t> size = db_.QueryInt("SELECT value FROM settings WHERE key = 'history_size'");
  // A missing, zero or negative setting gives kDefaultArchiveHistorySize.
  return size && *size >= 1 ? static_cast<std::size_t>(*size) : kDefaultArchiveHistorySize;
}

void DrawArchive::SetHistorySize(std::size_t draws) {
  std::lock_guard<std::mutex> lock(mutex_);
  sql::Statement set = db_.Prepare("INSERT OR REPLACE INTO settings(key, value) VALUES('history_size', ?)");
  // Zero is stored as 1, which matches the floor HistorySize applies when it reads the setting.
  set.Bind(1, static_cast<std::int64_t>(draws < 1 ? 1 : draws));
  set.Run();
}

}  // namespace lt
