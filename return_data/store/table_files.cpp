/*
 * Describes the four tables of the return store and opens them as one SQLite connection. The main
 * file is opened directly, and each other file is attached under a schema named after its table.
 * For every table, OpenTable reads the file's table list and, when the file is new or holds only
 * sqlite_sequence, creates the table and its index inside a transaction; any other file is
 * refused. It then checks that every layout column exists and that id is the integer key, and it
 * records the width per text column that TextWidth later returns.
 */
#include "return_data/store/table_files.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/values/text.h"

namespace tavinor::return_data {
namespace {

constexpr std::string_view kId = "INTEGER PRIMARY KEY AUTOINCREMENT";

constexpr std::array<ColumnLayout, 6> kAangiften = {{
    {"id", kId},
    {"PeriodeID", "INTEGER"},
    {"Verzonden", "BOOLEAN"},
    {"Volgnummer", "INTEGER"},
    {"Bericht", "TEXT"},
    {"LbNummer", "VARCHAR(20)", 20},
}};

constexpr std::array<ColumnLayout, 7> kWerknemers = {{
    {"id", kId},
    {"sofinummer", "VARCHAR(20)", 20},
    {"LbNummer", "VARCHAR(20)", 20},
    {"periodeID", "INTEGER"},
    {"AangiftePeriodeId", "INTEGER"},
    {"data", "TEXT"},
    {"aangifte_id", "INTEGER"},
}};

constexpr std::array<ColumnLayout, 7> kNominatieven = {{
    {"id", kId},
    {"sofinummer", "VARCHAR(9) NOT NULL", 9},
    {"periodeid", "INTEGER NOT NULL"},
    {"aangifteperiodeid", "INTEGER"},
    {"data", "TEXT"},
    {"LbNummer", "VARCHAR(20) NOT NULL", 20},
    {"Aangifte_id", "INTEGER"},
}};

constexpr std::array<ColumnLayout, 6> kCollectieven = {{
    {"id", kId},
    {"PeriodeID", "INTEGER"},
    {"AangiftePeriodeID", "INTEGER"},
    {"Data", "TEXT"},
    {"LbNummer", "VARCHAR(20)", 20},
    {"Aangifte_id", "INTEGER"},
}};

// The first entry is the main database file; the other three are attached in this order.
// index_columns is pasted as it stands into the CREATE INDEX statement.
const std::array<TableLayout, 4> kLayout = {{
    {"Aangiften", kAangiften, "LbNummer, Verzonden, Volgnummer"},
    {"Werknemers", kWerknemers, "aangifte_id, AangiftePeriodeId"},
    {"Nominatieven", kNominatieven, "Aangifte_id, aangifteperiodeid"},
    {"Collectieven", kCollectieven, "Aangifte_id, AangiftePeriodeID"},
}};

std::string Lower(std::string_view text) { return AsciiLowered(std::string(text)); }

// The n of a declared type such as "VARCHAR(n)"; nullopt when it has none.
std::optional<size_t> DeclaredWidth(std::string_view type) {
  const size_t open = type.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  size_t width = 0;
  const char* begin = type.data() + open + 1;
  // Parses the digits after the first '(': "VARCHAR(20)" gives 20 and "VARCHAR(9) NOT NULL" gives
  // 9. "INTEGER" has no '(' and "VARCHAR()" has no digits, so both give nullopt.
  const auto [end, error] = std::from_chars(begin, type.data() + type.size(), width);
  if (error != std::errc() || end == begin) return std::nullopt;
  return width;
}

std::string CreateTableSql(const TableLayout& table, const std::string& schema) {
  // For Aangiften in schema "main" this yields CREATE TABLE "main".Aangiften (id INTEGER PRIMARY
  // KEY AUTOINCREMENT, PeriodeID INTEGER, ...), with the columns in layout order.
  std::string sql = "CREATE TABLE \"" + schema + "\"." + std::string(table.name) + " (";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += table.columns[i].name;
    sql += ' ';
    sql += table.columns[i].type;
  }
  sql += ")";
  return sql;
}

}  // namespace

std::span<const TableLayout> StoreLayout() { return kLayout; }

TableFiles::TableFiles(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw StoreError("De database map " + folder.string() + " bestaat niet of is geen map.");
  }
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  const auto file_of = [&](const TableLayout& table) {
    return absolute / (std::string(table.name) + std::string(kTableFileExtension));
  };
  try {
    db_ = std::make_unique<SqliteDatabase>(file_of(kLayout[0]).string());
  } catch (const StoreError& e) {
    throw StoreError("Het tabelbestand " + file_of(kLayout[0]).string() +
                     " kan niet worden geopend: " + e.what());
  }
  // The busy timeout is in milliseconds, so a lock held by another connection is waited for up to
  // 60 seconds.
  db_->Execute("PRAGMA busy_timeout = 60000");
  // Lookup results are sorted in memory: a temporary file per query would
  // cost more than the rows themselves.
  db_->Execute("PRAGMA temp_store = MEMORY");
  OpenTable(kLayout[0], file_of(kLayout[0]), "main");
  for (size_t i = 1; i < kLayout.size(); ++i) {
    const std::filesystem::path file = file_of(kLayout[i]);
    const std::string schema(kLayout[i].name);
    try {
      SqliteStatement attach = db_->Prepare("ATTACH DATABASE ?1 AS \"" + schema + "\"");
      attach.Bind(1, file.string());
      attach.Run();
    } catch (const StoreError& e) {
      // An existing file that cannot be attached is reported as not a table of the store; a
      // missing one is reported as not openable.
      if (std::filesystem::exists(file, error)) {
        throw StoreError("Het bestand " + file.string() + " is geen tabel " + schema +
                         " van de aangifteopslag: " + e.what());
      }
      throw StoreError("Het tabelbestand " + file.string() + " kan niet worden geopend: " + e.what());
    }
    OpenTable(kLayout[i], file, schema);
  }
}

void TableFiles::OpenTable(const TableLayout& table, const std::filesystem::path& file,
                           const std::string& schema) {
  const auto refuse = [&](const std::string& why) {
    throw StoreError("Het bestand " + file.string() + " is geen tabel " + std::string(table.name) +
                     " van de aangifteopslag: " + why);
  };
  // The first read of a file is where a file that is no database shows.
  const auto table_names = [&] {
    std::vector<std::string> tables;
    try {
      SqliteStatement list = db_->Prepare("SELECT name FROM \"" + schema +
                                          "\".sqlite_master WHERE type = 'table'");
      while (list.Step()) tables.emplace_back(list.Bytes(0));
    } catch (const StoreError& e) {
      // refuse throws, so a file that is no database never reaches the table check.
      refuse(e.what());
    }
    return tables;
  };
  // Whether the table is there; refuses a file that holds other tables only.
  const auto has_table = [&](const std::vector<std::string>& tables) {
    bool found = false;
    bool only_bookkeeping = true;
    for (const std::string& name : tables) {
      if (Lower(name) == Lower(table.name)) found = true;
      // A file with no tables, or with sqlite_sequence alone, counts as empty and gets the table.
      // A file that has any other table but lacks this one is refused.
      if (name != "sqlite_sequence") only_bookkeeping = false;
    }
    if (!found && !only_bookkeeping) refuse("de tabel ontbreekt");
    return found;
  };
  if (!has_table(table_names())) {
    // Several programs may open a new folder at once: the write lock makes
    // them create the table one after the other, and each looks again once it
    // holds the lock, so the later ones find the table made.
    try {
      SqliteTransaction create(*db_);
      if (!has_table(table_names())) {
        db_->Execute(CreateTableSql(table, schema));
        // The index is named <table>_zoek, for example Aangiften_zoek in schema main. It is made
        // only together with the table, so an existing file keeps whatever indexes it already has.
        db_->Execute("CREATE INDEX IF NOT EXISTS \"" + schema + "\"." + std::string(table.name) +
                     "_zoek ON " + std::string(table.name) + " (" + std::string(table.index_columns) + ")");
      }
      create.Commit();
    } catch (const StoreError& e) {
      throw StoreError("Het tabelbestand " + file.string() + " kan niet worden aangemaakt: " + e.what());
    }
  }
  // Check the columns and learn the declared widths.
  std::map<std::string, std::pair<std::string, bool>> columns;  // lower name -> type, key
  // table_info gives one row per column: column 1 is the name, column 2 the declared type, and
  // column 5 the key position, which is 1 for a single-column primary key.
  SqliteStatement info = db_->Prepare("PRAGMA \"" + schema + "\".table_info(" + std::string(table.name) + ")");
  while (info.Step()) {
    columns[Lower(info.Bytes(1))] = {std::string(info.Bytes(2)), info.Int(5) == 1};
  }
  for (const ColumnLayout& column : table.columns) {
    const auto it = columns.find(Lower(column.name));
    if (it == columns.end()) refuse("de kolom " + std::string(column.name) + " ontbreekt");
    // Only the id column's type and key are checked; for every other column only its presence is
    // required.
    if (column.type == kId && (!it->second.second || Lower(it->second.first) != "integer")) {
      refuse("de kolom id is geen oplopende sleutel");
    }
    if (column.width > 0) {
      size_t width = column.width;
      if (const std::optional<size_t> declared = DeclaredWidth(it->second.first)) {
        // The narrower width wins. A layout width of 9 with a file declaring VARCHAR(11) gives 9,
        // a file declaring VARCHAR(8) gives 8, and a type without a number keeps the layout width.
        width = std::min(width, *declared);
      }
      // The key carries the table, so LbNummer gets separate entries such as "aangiften.lbnummer"
      // and "werknemers.lbnummer".
      widths_[Lower(table.name) + "." + Lower(column.name)] = width;
    }
  }
}

size_t TableFiles::TextWidth(std::string_view table, std::string_view column) const {
  const auto it = widths_.find(Lower(table) + "." + Lower(column));
  // A column missing from widths_ either has layout width 0 or is not in the layout at all; asking
  // for it is a programming error, not a store error.
  if (it == widths_.end()) throw std::logic_error("no text column " + std::string(column));
  return it->second;
}

}  // namespace tavinor::return_data
