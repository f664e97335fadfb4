#pragma once
// The store's four tables, each in its own file "<Table>.nx1" in the
// database folder, opened into one connection: Aangiften.nx1 is the main
// database and the other three are attached under their table names, so
// unqualified table names in SQL find them and one commit covers all four.
// A missing or empty file is created with the layout; a file that is not
// such a table is refused with a message naming it.

#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "return_data/store/sqlite_database.h"

namespace tavinor::return_data {

struct ColumnLayout {
  std::string_view name;
  std::string_view type;  // as created
  size_t width = 0;       // texts: at most this many characters are written; 0 for others
};

struct TableLayout {
  std::string_view name;
  std::span<const ColumnLayout> columns;
  // Columns of the one index that files made here get, so that the lookups
  // and the sequence number walk an index in order instead of sorting rows.
  std::string_view index_columns;
};

// Aangiften, Werknemers, Nominatieven, Collectieven.
std::span<const TableLayout> StoreLayout();

inline constexpr std::string_view kTableFileExtension = ".nx1";

class TableFiles {
 public:
  // Throws StoreError, naming the folder or the file, when the folder cannot
  // be opened or a file is not such a table.
  explicit TableFiles(const std::filesystem::path& folder);

  SqliteDatabase& db() { return *db_; }
  // Characters written at most into a text column: the layout's width, or the
  // file's declared width when that is narrower.
  size_t TextWidth(std::string_view table, std::string_view column) const;

 private:
  void OpenTable(const TableLayout& table, const std::filesystem::path& file, const std::string& schema);

  std::unique_ptr<SqliteDatabase> db_;
  std::map<std::string, size_t> widths_;  // "table.column" in lower case
};

}  // namespace tavinor::return_data
