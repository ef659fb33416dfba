/*
 * Holds the archive's migrations as SQL text, one step per schema version, and runs them in order.
 * UpgradeSchema executes SchemaStep(version) for each version from `from` up to one below
 * kArchiveSchemaVersion, then records the target in user_version. It opens no transaction of its
 * own, so the caller's transaction keeps all the steps together.
 */
#include "archive/archive_schema.h"

#include <string>

#include "archive/draw_archive.h"

namespace lt {

// Step 0 makes the draws and conflicts tables, and step 1 adds tracked and settings. Any other
// value gives nullptr. UpgradeSchema asks for every version below kArchiveSchemaVersion, so each
// of those versions needs a case here.
const char* SchemaStep(int from) {
  switch (from) {
    case 0:
      // time_key: the full time as DrawTimeKey reads it (NULL without one),
      // so the newest draws come off an index.
      return "CREATE TABLE draws("
             "  lottery TEXT NOT NULL, issue TEXT NOT NULL, code TEXT NOT NULL,"
             "  time TEXT NOT NULL, full_time TEXT NOT NULL, time_key INTEGER,"
             "  source INTEGER NOT NULL, first_seen INTEGER NOT NULL,"
             "  PRIMARY KEY(lottery, issue)) WITHOUT ROWID;"
             "CREATE INDEX draws_by_time ON draws(lottery, time_key, issue);"
             "CREATE TABLE conflicts("
             "  lottery TEXT NOT NULL, issue TEXT NOT NULL, code TEXT NOT NULL,"
             "  full_time TEXT NOT NULL, source INTEGER NOT NULL, seen INTEGER NOT NULL,"
             "  PRIMARY KEY(lottery, issue, code)) WITHOUT ROWID;";
    case 1:
      return "CREATE TABLE tracked("
             "  id INTEGER PRIMARY KEY,"
             "  lottery TEXT NOT NULL, formula TEXT NOT NULL, plan_type TEXT NOT NULL,"
             "  position TEXT NOT NULL, periods INTEGER NOT NULL, count INTEGER NOT NULL,"
             "  since_issue TEXT NOT NULL, since_time TEXT NOT NULL, tracked_at INTEGER NOT NULL,"
             "  backtest_right INTEGER, backtest_wrong INTEGER,"
             "  record TEXT NOT NULL DEFAULT '', resume_issue TEXT NOT NULL,"
             "  checked_issue TEXT NOT NULL, pending TEXT NOT NULL DEFAULT '',"
             "  UNIQUE(lottery, formula, plan_type, position, periods, count));"
             "CREATE TABLE settings(key TEXT PRIMARY KEY, value) WITHOUT ROWID;";
    default:
      return nullptr;
  }
}

void UpgradeSchema(sql::Database& db, int from) {
  // Example: from 0 with kArchiveSchemaVersion 2 runs steps 0 and 1. From 2 no step runs, and only
  // user_version is written again.
  for (int version = from; version < kArchiveSchemaVersion; ++version) db.Execute(SchemaStep(version));
  db.Execute("PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion));
}

}  // namespace lt
