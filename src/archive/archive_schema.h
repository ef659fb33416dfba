// The archive's schema and its migrations: version 1 holds the draws and
// their conflicts, version 2 adds the tracked formulas and the archive's
// settings. Each step upgrades one version; they run in one transaction.
#pragma once

#include "archive/sqlite_db.h"

namespace lt {

// Brings the schema from version `from` to kArchiveSchemaVersion inside the
// caller's transaction and sets user_version.
void UpgradeSchema(sql::Database& db, int from);

// The statements of one step (from version `from` to from + 1); the tests
// build files of older versions with them.
const char* SchemaStep(int from);

}  // namespace lt
