/*
 * Lists the returns in a folder's Aangiften table file without changing it. The file must already
 * exist; it is opened read-only in its own SQLite connection, and each row becomes one
 * StoredReturn, in id order. The tax number is stored as Windows-1252 bytes and is converted to
 * UTF-8. The period dates and the total are not columns: they are cut from the stored message
 * text.
 */
#include "return_data/store/stored_returns.h"

#include <sqlite3.h>

#include <string_view>

#include "return_data/records/text_encoding.h"
#include "return_data/store/sqlite_database.h"
#include "return_data/store/table_files.h"

namespace tavinor::return_data {
namespace {

// The text of the first <name> element of a message; "" when it has none.
std::string FirstElement(std::string_view message, std::string_view name) {
  // Only the bare start tag matches. For "<TotGen>1234</TotGen>" the text runs from after the tag
  // up to the next '<' and gives "1234"; a tag with no '<' after it also gives "".
  const std::string open = "<" + std::string(name) + ">";
  const size_t start = message.find(open);
  if (start == std::string_view::npos) return "";
  const size_t from = start + open.size();
  const size_t end = message.find('<', from);
  return end == std::string_view::npos ? "" : std::string(message.substr(from, end - from));
}

}  // namespace

std::vector<StoredReturn> ListStoredReturns(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / ("Aangiften" + std::string(kTableFileExtension));
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw StoreError("no return store in " + folder.string() + ": " + file.filename().string() + " is missing");
  }
  sqlite3* db = nullptr;
  // Read-only: listing never makes or changes a file.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // When opening fails before a handle exists, db is null and there is no message to ask for;
    // sqlite3_close accepts a null handle.
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError(file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db, 60000);
  std::vector<StoredReturn> returns;
  try {
    SqliteStatement rows(db, "SELECT id, LbNummer, PeriodeID, Verzonden, Bericht FROM Aangiften ORDER BY id");
    while (rows.Step()) {
      StoredReturn r;
      r.id = static_cast<int32_t>(rows.Int(0));
      r.lh_nr = ToUtf8(FromWindows1252(rows.Bytes(1)));
      r.periode_id = static_cast<int32_t>(rows.Int(2));
      r.verzonden = rows.Int(3) != 0;
      const std::string_view message = rows.Bytes(4);
      r.dat_aanv_tv = FirstElement(message, "DatAanvTv");
      r.dat_eind_tv = FirstElement(message, "DatEindTv");
      r.tot_gen = FirstElement(message, "TotGen");
      returns.push_back(std::move(r));
    }
  } catch (const StoreError& e) {
    sqlite3_close(db);
    throw StoreError(file.string() + ": " + e.what());
  }
  sqlite3_close(db);
  return returns;
}

}  // namespace tavinor::return_data
