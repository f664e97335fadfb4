#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared
// statements with bound values, and transactions that roll back unless
// committed. Texts go in and come out as the bytes given (the store keeps
// Windows-1252).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tavinor::return_data {

// An error of the database engine, with its message.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters by position (from 1) or by name with its colon (":LbNr").
  // Throws StoreError for a name the statement does not have.
  void Bind(int position, int64_t value);
  void Bind(int position, std::string_view bytes);
  void Bind(std::string_view name, int64_t value);
  void Bind(std::string_view name, std::string_view bytes);

  // Runs to the next row; false when done. Throws StoreError on failure.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  // Run with `bytes` bound at `position` and read where they are instead of
  // copied first, for texts of many megabytes; the parameter is NULL again
  // afterwards, so the statement keeps no pointer into them.
  void RunWithBorrowedText(int position, std::string_view bytes);
  // Makes the statement ready to run again; keeps the bound values.
  void Reset();

  int ColumnCount() const;
  std::string_view ColumnName(int column) const;
  // The column of that name, ignoring letter case; -1 when there is none.
  int FindColumn(std::string_view name) const;
  bool IsNull(int column) const;
  int64_t Int(int column) const;
  // Empty for NULL. Valid until the next Step or Reset.
  std::string_view Bytes(int column) const;

 private:
  int ParameterIndex(std::string_view name) const;
  [[noreturn]] void Fail(const char* what) const;

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
 public:
  // Opens (creating when missing) the database file. Throws StoreError.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs SQL without parameters (layout statements, transaction control).
  void Execute(const std::string& sql);
  SqliteStatement Prepare(std::string_view sql);
  int64_t LastInsertId() const;
  int64_t Changes() const;
  // After a failed write SQLite may leave a table file's journal behind, to
  // be rolled back by whoever opens the file next; meanwhile the journal and
  // the pages written past the old end of the file take up the disk. Reading
  // each attached file once rolls such a journal back now. Does nothing while
  // a transaction is open; never throws.
  void RollBackLeftovers() noexcept;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless Commit()
// ran, so an exception leaves the files as they were (and no journal behind:
// see RollBackLeftovers).
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteDatabase& db_;
  bool done_ = false;
};

}  // namespace tavinor::return_data
