/*
 * Wraps the SQLite C API. SqliteDatabase owns a connection, SqliteStatement owns one prepared
 * statement on it, and SqliteTransaction holds a BEGIN IMMEDIATE until Commit or destruction.
 * Every SQLite failure becomes a StoreError with SQLite's message. A statement is bound by
 * position or by name, then stepped row by row or run to its end. When a statement fails outside a
 * transaction, or a transaction ends without a commit, each attached file is read once so that a
 * leftover journal is rolled back now rather than by some later operation.
 */
#include "return_data/store/sqlite_database.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace tavinor::return_data {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because sqlite3_strnicmp stops after the given length; case is folded
  // for ASCII letters only.
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// A write that failed half-way (a full disk) puts SQLite's pager of that file
// in an error state that leaves the journal for the next open. The next read
// on this connection finds that journal hot and rolls it back, so one small
// read of each attached file does it at once.
void RollBackLeftovers(sqlite3* db) noexcept {
  // Skipped while the connection has an open transaction, shown by autocommit being 0.
  if (db == nullptr || sqlite3_get_autocommit(db) == 0) return;
  std::vector<std::string> schemas;
  sqlite3_stmt* list = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &list, nullptr) == SQLITE_OK) {
    while (sqlite3_step(list) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
      // Column 1 holds the schema name; main and every attached file are read, temp is not.
      if (name != nullptr && std::string_view(name) != "temp") schemas.emplace_back(name);
    }
  }
  sqlite3_finalize(list);
  for (const std::string& schema : schemas) {
    std::string sql = "SELECT count(*) FROM \"";
    // Doubling quotes keeps the name one quoted identifier: a"b becomes "a""b".sqlite_master.
    for (const char c : schema) sql += c == '"' ? std::string("\"\"") : std::string(1, c);
    sql += "\".sqlite_master";
    sqlite3_stmt* read = nullptr;
    // One step is enough, since reading the schema takes the lock at which SQLite checks for a hot
    // journal; results and errors are ignored so this stays noexcept.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &read, nullptr) == SQLITE_OK) sqlite3_step(read);
    sqlite3_finalize(read);
  }
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the size lets an unterminated view work; only the first statement in sql is prepared.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK) {
    Fail("voorbereiden");
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

// The moved-from object keeps null, and finalizing null does nothing, so both destructors are
// harmless.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

void SqliteStatement::Fail(const char* what) const {
  throw StoreError(std::string("Databasefout bij ") + what + ": " + sqlite3_errmsg(db_));
}

int SqliteStatement::ParameterIndex(std::string_view name) const {
  // The name must include its prefix as written in the SQL, such as ":sofi"; SQLite gives 0 for an
  // unknown name.
  const int index = sqlite3_bind_parameter_index(statement_, std::string(name).c_str());
  if (index == 0) throw StoreError("Databasefout: onbekende parameter " + std::string(name));
  return index;
}

void SqliteStatement::Bind(int position, int64_t value) {
  if (sqlite3_bind_int64(statement_, position, value) != SQLITE_OK) Fail("binden");
}

void SqliteStatement::Bind(int position, std::string_view bytes) {
  // An empty text is bound as an empty text, never as NULL.
  if (sqlite3_bind_text64(statement_, position, bytes.empty() ? "" : bytes.data(), bytes.size(),
                          SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    Fail("binden");
  }
}

void SqliteStatement::Bind(std::string_view name, int64_t value) { Bind(ParameterIndex(name), value); }
void SqliteStatement::Bind(std::string_view name, std::string_view bytes) {
  Bind(ParameterIndex(name), bytes);
}

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  const std::string message = std::string("Databasefout: ") + sqlite3_errmsg(db_);
  // Resetting before the throw lets the statement run again and releases what the failed step
  // held.
  sqlite3_reset(statement_);
  // A failed write outside a transaction of ours: SQLite has ended its own.
  if (sqlite3_get_autocommit(db_) != 0) RollBackLeftovers(db_);
  throw StoreError(message);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
  // sqlite3_reset keeps the bindings, so the statement can run again with the same values.
  Reset();
}

void SqliteStatement::RunWithBorrowedText(int position, std::string_view bytes) {
  // SQLITE_STATIC uses the caller's bytes without copying, so NULL is bound on both paths
  // afterwards and the statement never keeps a pointer past this call.
  if (sqlite3_bind_text64(statement_, position, bytes.empty() ? "" : bytes.data(), bytes.size(),
                          SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
    Fail("binden");
  }
  try {
    Run();
  } catch (...) {
    sqlite3_bind_null(statement_, position);
    throw;
  }
  sqlite3_bind_null(statement_, position);
}

void SqliteStatement::Reset() { sqlite3_reset(statement_); }

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(statement_); }

std::string_view SqliteStatement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name == nullptr ? std::string_view() : std::string_view(name);
}

int SqliteStatement::FindColumn(std::string_view name) const {
  for (int i = 0; i < ColumnCount(); ++i) {
    if (EqualsIgnoringCase(ColumnName(i), name)) return i;
  }
  return -1;
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view SqliteStatement::Bytes(int column) const {
  // Text is fetched before the byte count, so the count is the UTF-8 length; SQL NULL gives an
  // empty view, and IsNull tells it apart from an empty text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
  const int result = sqlite3_open_v2(path.c_str(), &db_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    // A failed open may still return a handle carrying the message, which must be closed; without
    // one, the message comes from the result code.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(message);
  }
  sqlite3_extended_result_codes(db_, 1);
}

// sqlite3_close_v2 waits for statements that are still unfinalized instead of failing, so the
// order of destruction does not matter.
SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

void SqliteDatabase::Execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = std::string("Databasefout: ") +
                                (error != nullptr ? error : sqlite3_errmsg(db_));
    // SQLite allocated the message, and it is freed only after it has been copied.
    sqlite3_free(error);
    throw StoreError(message);
  }
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) { return SqliteStatement(db_, sql); }

int64_t SqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int64_t SqliteDatabase::Changes() const { return sqlite3_changes64(db_); }

void SqliteDatabase::RollBackLeftovers() noexcept { tavinor::return_data::RollBackLeftovers(db_); }

// IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the first
// write.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (done_) return;
  try {
    db_.Execute("ROLLBACK");
  } catch (const StoreError&) {
    // SQLite may already have rolled back after the failure; nothing is left to undo.
  }
  // After a failed or skipped ROLLBACK, reading each file clears any journal a failed write left
  // behind.
  db_.RollBackLeftovers();
}

void SqliteTransaction::Commit() {
  db_.Execute("COMMIT");
  // Set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace tavinor::return_data
