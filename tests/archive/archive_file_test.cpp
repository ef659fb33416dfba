// The archive file as a database must hold up: older schemas upgraded, a
// file that is not ours refused and left byte for byte, a damaged file kept
// aside with its -wal file, and a process killed while writing losing
// nothing it had committed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/archive_schema.h"
#include "archive/draw_archive.h"
#include "archive/sqlite_db.h"
#include "archive/tracked_formulas.h"
#include "base/file_name.h"
#include "archive_test_support.h"
#include "support/killable_child.h"

namespace lt {
namespace {

using test::DayDraw;
using test::ReadBytes;
using test::WriteBytes;

class ArchiveFileTest : public test::ArchiveDir {};

// A file of ours at schema version `version`, made with the steps up to it
// and holding one draw.
void MakeOldArchive(const std::filesystem::path& path, int version) {
  sql::Database db(path, sql::OpenMode::kReadWriteCreate);
  db.Execute("PRAGMA application_id = " + std::to_string(kArchiveApplicationId));
  for (int v = 0; v < version; ++v) db.Execute(SchemaStep(v));
  db.Execute("PRAGMA user_version = " + std::to_string(version));
  if (version >= 1) {
    db.Execute("INSERT INTO draws VALUES('AAA', '20240105-0001', '11111', '00:00', '2024-01-05 00:00:00',"
               " NULL, 1, 77)");
  }
}

TEST_F(ArchiveFileTest, OlderSchemasAreUpgradedKeepingTheirDraws) {
  for (int version = 0; version < kArchiveSchemaVersion; ++version) {
    const std::filesystem::path path = Path("v" + std::to_string(version) + ".db");
    MakeOldArchive(path, version);
    DrawArchive archive;
    const ArchiveOpenResult opened = archive.Open(path);
    ASSERT_EQ(opened.status, ArchiveOpenStatus::kOpened) << opened.message;
    EXPECT_EQ(opened.upgraded_from, version);
    EXPECT_EQ(archive.db().QueryInt("PRAGMA user_version"), kArchiveSchemaVersion);
    if (version >= 1) {
      ASSERT_TRUE(archive.Find("AAA", "20240105-0001").has_value());
      EXPECT_EQ(archive.Find("AAA", "20240105-0001")->first_seen_ms, 77);
    }
    // What the newer schema adds works on the upgraded file.
    archive.Store("AAA", {DayDraw(2, "22222")}, DrawSource::kLive, 1);
    const TrackResult tracked = TrackFormula(archive, TrackedKey{"AAA", "13579", PlanType::kDingwei, "x", 3, 5},
                                             DayDraw(2, "22222"));
    EXPECT_TRUE(tracked.added);
    archive.SetHistorySize(50);
    EXPECT_EQ(archive.HistorySize(), 50u);
  }
}

TEST_F(ArchiveFileTest, AFileThatIsNotOursIsRefusedAndLeftByteForByte) {
  // Another program's SQLite database (in WAL mode, no application id, or
  // another one), a text file, a file of ours from a newer program.
  const std::filesystem::path other = Path("other.db");
  {
    sql::Database db(other, sql::OpenMode::kReadWriteCreate);
    db.Execute("CREATE TABLE notes(text); INSERT INTO notes VALUES('keep me');");
  }
  const std::filesystem::path other_id = Path("other-id.db");
  {
    sql::Database db(other_id, sql::OpenMode::kReadWriteCreate);
    db.Execute("PRAGMA application_id = 1234; CREATE TABLE draws(x); PRAGMA user_version = 1;");
  }
  const std::filesystem::path text = Path("notes.txt");
  WriteBytes(text, std::string(4096, 'x') + "SQLite format 3");
  const std::filesystem::path newer = Path("newer.db");
  MakeOldArchive(newer, kArchiveSchemaVersion);
  {
    sql::Database db(newer, sql::OpenMode::kReadWrite);
    db.Execute("PRAGMA user_version = 99");
  }

  struct Case {
    std::filesystem::path path;
    ArchiveOpenStatus status;
  };
  for (const Case& c : {Case{other, ArchiveOpenStatus::kForeign}, Case{other_id, ArchiveOpenStatus::kForeign},
                        Case{text, ArchiveOpenStatus::kForeign}, Case{newer, ArchiveOpenStatus::kTooNew}}) {
    const std::string before = ReadBytes(c.path);
    DrawArchive archive;
    const ArchiveOpenResult opened = archive.Open(c.path);
    EXPECT_EQ(opened.status, c.status) << c.path;
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.message.empty());
    EXPECT_FALSE(archive.IsOpen());
    archive.Close();
    EXPECT_EQ(ReadBytes(c.path), before) << c.path;
    EXPECT_FALSE(std::filesystem::exists(WalPath(c.path))) << c.path;
  }
}

TEST_F(ArchiveFileTest, AWriteCutOffWhileTheFileWasMadeIsRolledBack) {
  // A file of ours still in the rollback-journal mode (as while it is being
  // made) copied with its journal in the middle of a transaction that has
  // spilled pages into the file: what a process killed there leaves.
  const std::filesystem::path live = Path("live.db");
  const std::filesystem::path path = Path("draws.db");
  {
    sql::Database db(live, sql::OpenMode::kReadWriteCreate);
    db.Execute("PRAGMA application_id = " + std::to_string(kArchiveApplicationId));
    db.Execute(SchemaStep(0));
    db.Execute(SchemaStep(1));
    db.Execute("PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion));
    db.Execute("INSERT INTO draws VALUES('AAA', '20240105-0001', '11111', '00:00', '', NULL, 1, 1)");
    db.Execute("PRAGMA cache_size = 2");
    db.Execute("BEGIN");
    for (int n = 2; n <= 3000; ++n) {
      db.Execute("INSERT INTO draws VALUES('AAA', '20240105-" + std::to_string(10000 + n) +
                 "', '22222', '00:00', '', NULL, 1, 1)");
    }
    const std::filesystem::path journal(live.string() + "-journal");
    ASSERT_TRUE(std::filesystem::exists(journal));
    WriteBytes(path, ReadBytes(live));
    WriteBytes(std::filesystem::path(path.string() + "-journal"), ReadBytes(journal));
    db.Execute("ROLLBACK");
  }
  DrawArchive archive;
  const ArchiveOpenResult opened = archive.Open(path);
  ASSERT_EQ(opened.status, ArchiveOpenStatus::kOpened) << opened.message;
  const DrawList draws = archive.Newest("AAA");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws.front().code, "11111");
}

// The page numbers the frames of a -wal file hold.
std::set<std::uint32_t> WalPages(const std::string& wal, std::uint32_t page_size) {
  std::set<std::uint32_t> pages;
  for (std::size_t at = 32; at + 24 + page_size <= wal.size(); at += 24 + page_size) {
    const auto* b = reinterpret_cast<const unsigned char*>(wal.data() + at);
    pages.insert((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3]);
  }
  return pages;
}

// Overwrites every page from page 3 on that `keep` does not name.
std::string Damage(std::string bytes, std::uint32_t page_size, const std::set<std::uint32_t>& keep = {}) {
  for (std::uint32_t page = 3; std::size_t{page} * page_size <= bytes.size(); ++page) {
    if (keep.count(page) == 0) std::memset(bytes.data() + std::size_t{page - 1} * page_size, 0xA5, page_size);
  }
  return bytes;
}

DrawList ManyDraws(int count) {
  DrawList draws;
  for (int n = 1; n <= count; ++n) draws.push_back(DayDraw(n, test::CodeOf(static_cast<unsigned>(n))));
  return draws;
}

TEST_F(ArchiveFileTest, ADamagedFileIsKeptAsideAndANewArchiveStarted) {
  const std::filesystem::path path = Path("draws.db");
  std::uint32_t page_size = 0;
  {
    DrawArchive archive;
    ASSERT_TRUE(archive.Open(path).ok());
    archive.Store("AAA", ManyDraws(1400), DrawSource::kLoad, 1);
    page_size = static_cast<std::uint32_t>(*archive.db().QueryInt("PRAGMA page_size"));
  }
  ASSERT_FALSE(std::filesystem::exists(WalPath(path)));  // checkpointed on closing
  const std::string damaged = Damage(ReadBytes(path), page_size);
  WriteBytes(path, damaged);

  DrawArchive archive;
  const ArchiveOpenResult opened = archive.Open(path);
  ASSERT_EQ(opened.status, ArchiveOpenStatus::kReplacedDamaged) << opened.message;
  EXPECT_NE(opened.message.find(opened.damaged_copy.string()), std::string::npos);
  EXPECT_EQ(ReadBytes(opened.damaged_copy), damaged);
  EXPECT_TRUE(opened.damaged_wal_copy.empty());
  // The new archive is empty and works.
  EXPECT_TRUE(archive.Newest("AAA").empty());
  archive.Store("AAA", {DayDraw(1, "11111")}, DrawSource::kLoad, 2);
  EXPECT_EQ(archive.Newest("AAA").size(), 1u);
}

TEST_F(ArchiveFileTest, ADamagedFileKeepsItsWalFileBesideIt) {
  // A file and its -wal as a writer left them (copied while it was open),
  // then pages of the file that the -wal does not cover damaged.
  const std::filesystem::path live = Path("live.db");
  const std::filesystem::path path = Path("draws.db");
  std::string wal;
  std::uint32_t page_size = 0;
  {
    DrawArchive archive;
    ASSERT_TRUE(archive.Open(live).ok());
    archive.Store("AAA", ManyDraws(1400), DrawSource::kLoad, 1);
    page_size = static_cast<std::uint32_t>(*archive.db().QueryInt("PRAGMA page_size"));
    archive.db().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    archive.Store("AAA", {DayDraw(1401, "12345")}, DrawSource::kLive, 2);
    wal = ReadBytes(WalPath(live));
    ASSERT_FALSE(wal.empty());
    WriteBytes(path, Damage(ReadBytes(live), page_size, WalPages(wal, page_size)));
    WriteBytes(WalPath(path), wal);
  }
  const std::string damaged = ReadBytes(path);

  DrawArchive archive;
  const ArchiveOpenResult opened = archive.Open(path);
  ASSERT_EQ(opened.status, ArchiveOpenStatus::kReplacedDamaged) << opened.message;
  EXPECT_EQ(ReadBytes(opened.damaged_copy), damaged);
  ASSERT_FALSE(opened.damaged_wal_copy.empty());
  EXPECT_EQ(ReadBytes(opened.damaged_wal_copy), wal);
  EXPECT_TRUE(archive.Newest("AAA").empty());
}

// The killed writer: batches of 50 draws, each in its transaction; the
// number of the last draw of a batch goes to the parent once the batch is
// committed. Runs until it is killed.
void WriteBatchesUntilKilled(const std::string& path) {
  DrawArchive archive;
  if (!archive.Open(FilePath(path)).ok()) std::exit(3);
  for (std::int32_t batch = 0;; ++batch) {
    DrawList draws;
    for (int i = 1; i <= 50; ++i) {
      const int n = batch * 50 + i;
      draws.push_back(DrawRecord{"20240105-" + std::to_string(100000 + n), test::CodeOf(static_cast<unsigned>(n)),
                                 "00:00", ""});
    }
    archive.Store("AAA", draws, DrawSource::kLive, batch);
    test::ReportToParent(batch * 50 + 50);
  }
}

// The writer as a process of its own where the system cannot fork (Windows):
// the kill test starts this program again to run only this test.
TEST(ArchiveKilledWriter, DISABLED_WritesUntilKilled) {
  const std::optional<std::string> path = test::ChildArgument();
  if (!path) GTEST_SKIP() << "runs only as the child of the kill test";
  WriteBatchesUntilKilled(*path);
}

TEST_F(ArchiveFileTest, AProcessKilledWhileWritingLosesNothingItCommitted) {
  const std::filesystem::path path = Path("draws.db");
  {
    DrawArchive archive;
    ASSERT_TRUE(archive.Open(path).ok());
  }
  test::KillableChild child;  // killed however this test ends
  ASSERT_TRUE(child.Start(WriteBatchesUntilKilled, FileNameBytes(path), "ArchiveKilledWriter.DISABLED_WritesUntilKilled"));
  std::int64_t committed = 0;
  while (committed < 4000) {
    const std::optional<std::int64_t> last = child.NextReport();
    ASSERT_TRUE(last.has_value()) << "the writer ended after draw " << committed;
    committed = *last;
  }
  ASSERT_TRUE(child.Kill());

  DrawArchive archive;
  const ArchiveOpenResult opened = archive.Open(path);
  ASSERT_EQ(opened.status, ArchiveOpenStatus::kOpened) << opened.message;
  const DrawList stored = archive.Newest("AAA");
  ASSERT_GE(stored.size(), static_cast<std::size_t>(committed));
  EXPECT_EQ(stored.size() % 50, 0u);  // whole batches only
  for (int n = 1; n <= committed; ++n) {
    const std::optional<ArchivedDraw> draw = archive.Find("AAA", "20240105-" + std::to_string(100000 + n));
    ASSERT_TRUE(draw.has_value()) << n;
    EXPECT_EQ(draw->draw.code, test::CodeOf(static_cast<unsigned>(n)));
  }
}

}  // namespace
}  // namespace lt
