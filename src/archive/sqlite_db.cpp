/*
 * Implements the connection, statement and transaction wrappers over SQLite's C API. Errors carry
 * only SQLite's primary result code: extended codes are switched off and every code is masked with
 * 0xFF before it is thrown. A Statement keeps a pointer to the Database it was prepared on, both
 * to report errors with that connection's message and so that the Database must outlive it. A
 * Transaction takes the write lock when it is built and rolls back in its destructor unless Commit
 * succeeded.
 */
#include "archive/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace lt::sql {

bool SqliteError::IsDamage() const { return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB; }

bool SqliteError::NeedsWriter() const { return code_ == SQLITE_READONLY; }

Database::Database(const std::filesystem::path& path, OpenMode mode) {
  // NOMUTEX leaves the connection without locks of its own, so one connection must not be used
  // from two threads at once without the caller's own lock.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case OpenMode::kReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case OpenMode::kReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case OpenMode::kReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  // SQLite takes file names in UTF-8 on every system.
  const std::u8string name = path.u8string();
  const int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The handle is usually set even when opening fails, so its message is more precise than the
    // generic text for the code, and it must still be closed.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Masking keeps the primary code, so an extended read-only or corrupt code still matches
    // IsDamage and NeedsWriter.
    throw SqliteError(rc & 0xFF, path.string() + ": " + message);
  }
  // Makes the connection report primary result codes rather than extended ones.
  sqlite3_extended_result_codes(db_, 0);
  // Another connection (plan-cli, the window's writer) may hold the write lock
  // for a moment.
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() { Close(); }

// The source is left null, so its destructor closes nothing.
Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    // The connection held now is closed first, or it would leak; the self check keeps a self-move
    // from closing the handle it keeps.
    Close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

void Database::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Statement uses this as well, so its errors carry the connection's latest message.
void Database::Throw(int code) const {
  throw SqliteError(code & 0xFF, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

void Database::Execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  // sqlite3_exec runs each statement in turn, stopping at the first failure; its message is
  // allocated by SQLite and freed here.
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string what = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError(rc & 0xFF, what);
  }
}

Statement Database::Prepare(std::string_view sql) { return Statement(*this, sql); }

// Only the first statement of `sql` is prepared; a NULL first column reads as 0.
std::optional<std::int64_t> Database::QueryInt(std::string_view sql) {
  Statement statement(*this, sql);
  if (!statement.Step()) return std::nullopt;
  return statement.Int(0);
}

// The row count of the latest INSERT, UPDATE or DELETE on this connection; TrackFormula tells an
// insert from a skipped conflict with it.
std::int64_t Database::Changes() const { return sqlite3_changes64(db_); }

void Database::NoCheckpointOnClose() {
  const int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (rc != SQLITE_OK) Throw(rc);
}

Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
  // The explicit length means `sql` need not end in a NUL; anything after the first statement is
  // ignored.
  const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) db.Throw(rc);
}

// A moved-from statement holds null, and finalizing null does nothing.
Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive the call.
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_->Throw(rc);
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_->Throw(rc);
  return *this;
}

Statement& Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) db_->Throw(rc);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The reset comes before the throw, so the statement can be bound and stepped again later.
  sqlite3_reset(stmt_);
  db_->Throw(rc);
}

void Statement::Run() {
  // Rows are stepped through and dropped; the Reset that follows clears the bindings, so one
  // prepared statement can be rebound for each row of a loop.
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // Every parameter goes back to NULL.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
  // Reading the value as a blob returns the stored bytes unconverted; the size is taken after the
  // pointer, and a NULL value gives an empty string.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at BEGIN, and the five-second busy timeout covers any wait for
// it.
Transaction::Transaction(Database& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (open_) {
    // Destructors must not throw, so a failed rollback is swallowed.
    try {
      db_.Execute("ROLLBACK");
    } catch (const SqliteError&) {
      // The transaction may already have been rolled back by SQLite itself.
    }
  }
}

void Transaction::Commit() {
  // open_ is cleared only after COMMIT succeeds; if COMMIT throws, the destructor still rolls
  // back.
  db_.Execute("COMMIT");
  open_ = false;
}

}  // namespace lt::sql
