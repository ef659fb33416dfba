// A small RAII wrapper of ours over SQLite's C API: a connection, a prepared
// statement and a transaction, each closing what it opened. Failures throw
// SqliteError with SQLite's result code and message; the archive turns them
// into its own results at its edge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lt::sql {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_NOTADB, ...).
  int code() const { return code_; }
  // True for the codes that mean the file's content is broken.
  bool IsDamage() const;
  // True when only a connection that may write can read the file (a
  // journal left by a cut-off write must be rolled back first).
  bool NeedsWriter() const;

 private:
  int code_;
};

enum class OpenMode { kReadOnly, kReadWrite, kReadWriteCreate };

class Statement;

class Database {
 public:
  Database() = default;
  // Opens the file; throws SqliteError when it cannot.
  Database(const std::filesystem::path& path, OpenMode mode);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  void Close();

  // Runs one or more statements without results.
  void Execute(std::string_view sql);
  Statement Prepare(std::string_view sql);
  // The first column of the first row of a query; none without a row.
  std::optional<std::int64_t> QueryInt(std::string_view sql);
  std::int64_t Changes() const;
  // A connection that only looks: it never checkpoints the -wal file into
  // the database on closing (so a file found damaged stays as it was).
  void NoCheckpointOnClose();

  sqlite3* handle() const { return db_; }
  [[noreturn]] void Throw(int code) const;

 private:
  sqlite3* db_ = nullptr;
};

// A prepared statement. Bind parameters (1-based), step through rows, read
// columns (0-based); Reset to run it again.
class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& BindNull(int index);
  // True when a row is ready; false when the statement is done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  void Reset();

  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  bool IsNull(int column) const;

 private:
  Database* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE at construction; ROLLBACK at destruction unless Commit ran.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace lt::sql
