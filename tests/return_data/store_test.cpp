/*
 * Tests TRovenaDM, the store of returns kept as four SQLite table files in one folder:
 * Aangiften.nx1 plus one file each for Werknemers, Nominatieven and Collectieven. Open creates
 * missing files from StoreLayout and refuses foreign files by name without changing them.
 * SaveAangifte writes a return and all its records as rows, with each record's data as
 * RecordToText. BerichtIsVerzonden marks a return sent, and only sent returns count for
 * NextVolgnummer and the Load lookups. ClearDB deletes returns, and HoldSaves keeps a save open
 * until it is committed or discarded. Inspector reads the files through its own connection and
 * Save builds returns from a compact ReturnShape, so each test checks what another program would
 * see on disk.
 */
#include "return_data/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "return_data/records/record_text.h"
#include "return_data/store/table_files.h"
#include "test_support.h"

namespace tavinor::return_data {
namespace {

using testing::LogCapture;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Looks at the table files through a connection of its own, as another
// program (the sqlite3 shell, the backup tool) would.
class Inspector {
 public:
  explicit Inspector(const std::filesystem::path& folder) {
    // Attaches each other table file under its table's name, so one connection can query all four
    // tables by name. In these tests Inspector is built only after the store has opened the
    // folder.
    EXPECT_EQ(sqlite3_open((folder / "Aangiften.nx1").c_str(), &db_), SQLITE_OK);
    for (const char* table : {"Werknemers", "Nominatieven", "Collectieven"}) {
      Run("ATTACH '" + (folder / (std::string(table) + ".nx1")).string() + "' AS " + table);
    }
  }
  ~Inspector() { sqlite3_close(db_); }

  // Rows of a query, each column as text ("NULL" for null), joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i > 0) row += '|';
        // sqlite3_column_text gives any column type as text and null as nullptr; the byte count is
        // used so the text's full length is kept.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row += text == nullptr ? "NULL" : std::string(text, sqlite3_column_bytes(statement, i));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }
  std::string One(const std::string& sql) {
    const auto rows = Rows(sql);
    // An empty string stands for no rows, so One cannot tell no rows from one row with an empty
    // text.
    return rows.empty() ? "" : rows.front();
  }
  void Run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
  }
  std::string Counts() {
    // Gives "a|b|c|d": the row counts of Aangiften, Werknemers, Nominatieven and Collectieven, in
    // that order.
    return One("select (select count(*) from Aangiften), (select count(*) from Werknemers), "
               "(select count(*) from Nominatieven), (select count(*) from Collectieven)");
  }

 private:
  sqlite3* db_ = nullptr;
};

const std::u16string kLhNr = u"123456789L01";

// A return of `period` with employees given by their sofi numbers and the
// periods of their per-period records, and one collective record per period.
struct ReturnShape {
  int32_t period;
  std::vector<std::pair<std::u16string, std::vector<int32_t>>> employees;
  std::vector<int32_t> collective_periods;
  std::u16string lhnr = kLhNr;
  int64_t amount = 1000;  // LnLbPh of every per-period record, TotTeBet of every collective one
};

// Builds and saves one return, returning the id SaveAangifte gave it. NumIV of every employee is
// set to the return's period, so a loaded employee shows which return it came from. Each
// per-period and collective record dates from the first day of its own period's month.
int32_t Save(TRovenaDM& store, const ReturnShape& shape) {
  TLA_Aangifte aangifte;
  aangifte.SetIndexedText(1, shape.lhnr);
  aangifte.PeriodeID = shape.period;
  for (const auto& [sofi, periods] : shape.employees) {
    TLA_Werknemer& werknemer = aangifte.AddWerknemer();
    werknemer.SetIndexedText(5, sofi);
    werknemer.NumIV = shape.period;
    for (const int32_t period : periods) {
      TLA_Nominatief& nominatief = werknemer.AddNominatief();
      nominatief.PeriodeID = period;
      nominatief.DatAanvTv = EncodeDate(2011, period, 1);
      nominatief.LnLbPh = Currency::FromEuros(shape.amount);
    }
  }
  for (const int32_t period : shape.collective_periods) {
    TLA_Collectief& collectief = aangifte.AddCollectief();
    collectief.PeriodeID = period;
    collectief.DatAanvTv = EncodeDate(2011, period, 1);
    // TotTeBet is a whole number, while LnLbPh is a Currency built from the same amount.
    collectief.TotTeBet = static_cast<int32_t>(shape.amount);
  }
  return store.SaveAangifte(aangifte, u"<Loonaangifte>\u20AC</Loonaangifte>");
}

class return_data_store : public ::testing::Test {
 protected:
  // Each call opens a new store on the same folder, which gives a test a second connection when it
  // needs one.
  std::shared_ptr<TRovenaDM> OpenStore() { return TRovenaDM::Open(folder_.path()); }

  TempFolder folder_;
};

TEST_F(return_data_store, MissingTableFilesAreCreatedWithTheLayout) {
  OpenStore();
  Inspector files(folder_.path());
  for (const TableLayout& table : StoreLayout()) {
    SCOPED_TRACE(std::string(table.name));
    EXPECT_TRUE(std::filesystem::exists(folder_ / (std::string(table.name) + ".nx1")));
    std::string expected;
    // Column names are compared in order, joined by commas, so a column renamed, missing or moved
    // fails.
    for (const ColumnLayout& column : table.columns) expected += std::string(column.name) + ",";
    std::string columns;
    for (const std::string& row :
         files.Rows("select name from pragma_table_info('" + std::string(table.name) + "')")) {
      columns += row + ",";
    }
    EXPECT_EQ(columns, expected);
  }
  // Opening again uses the files as they are.
  EXPECT_NO_THROW(OpenStore());
}

TEST_F(return_data_store, FilesThatAreNotSuchTablesAreRefusedByName) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* file;
    const char* message;
  };
  const auto make_db = [](const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  // Each case spoils one file in an empty folder. Open must throw StoreError naming that file and
  // the reason, and must leave the file's bytes unchanged. The main file here starts like a
  // database but is not one. make_db writes real databases that hold another table, or the right
  // table without one column.
  const Case cases[] = {
      {"not a database", [](const auto& f) { WriteBytes(f / "Werknemers.nx1", std::string(4096, 'x')); },
       "Werknemers.nx1", "is geen tabel Werknemers van de aangifteopslag"},
      {"main file not a database",
       [](const auto& f) { WriteBytes(f / "Aangiften.nx1", "SQLite format 3 maar niet echt" + std::string(200, '\1')); },
       "Aangiften.nx1", "is geen tabel Aangiften"},
      {"another table", [&](const auto& f) { make_db(f / "Collectieven.nx1", "create table Iets (a)"); },
       "Collectieven.nx1", "de tabel ontbreekt"},
      {"a column missing",
       [&](const auto& f) {
         make_db(f / "Nominatieven.nx1",
                 "create table Nominatieven (id integer primary key, sofinummer, periodeid, data)");
       },
       "Nominatieven.nx1", "de kolom aangifteperiodeid ontbreekt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.spoil(folder.path());
    // Only the spoiled file is compared before and after; other files Open may create are not
    // checked.
    const std::string before = ReadBytes(folder / c.file);
    try {
      TRovenaDM::Open(folder.path());
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(folder / c.file), before) << "the file is left alone";
  }
  // Open does not create a folder that is missing.
  EXPECT_THROW(TRovenaDM::Open(folder_ / "bestaat-niet"), StoreError);
}

TEST_F(return_data_store, ReturnObjectOpensItsStoreInTheFolderGiven) {
  LogCapture log;
  // The creation line is logged before the store is opened, so it is there even when the folder
  // does not exist.
  EXPECT_THROW(CreateAangifte(folder_ / "bestaat-niet"), StoreError);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"[A] Aangifterecord aangemaakt"});
  const auto aangifte = CreateAangifte(folder_.path());
  EXPECT_EQ(aangifte->Store().folder(), folder_.path());
}

TEST_F(return_data_store, SavingStoresTheReturnAndEveryRecord) {
  const auto store = OpenStore();
  TLA_Aangifte aangifte;
  aangifte.SetIndexedText(1, u"123456789L01-te-lang-voor-de-kolom\u00E9");
  aangifte.PeriodeID = 5;
  TLA_Werknemer& first = aangifte.AddWerknemer();
  first.SetIndexedText(5, u"1234567890123");
  for (const int32_t period : {5, 4, 3}) first.AddNominatief().PeriodeID = period;
  TLA_Werknemer& second = aangifte.AddWerknemer();
  second.SetIndexedText(5, u"999999990");
  second.AddNominatief().PeriodeID = 5;
  aangifte.AddCollectief().PeriodeID = 5;
  // The first return saved into an empty store gets id 1.
  const int32_t id = store->SaveAangifte(aangifte, u"<bericht>\u20AC \u0416</bericht>");
  EXPECT_EQ(id, 1);

  Inspector files(folder_.path());
  // Two employees and four per-period records, three under the first employee and one under the
  // second.
  EXPECT_EQ(files.Counts(), "1|2|4|1");
  // LbNummer keeps 20 characters, the sofi number nine in Nominatieven; texts
  // are Windows-1252 ("?" for a character it lacks).
  EXPECT_EQ(files.One("select id, PeriodeID, Verzonden, Volgnummer, Bericht, LbNummer from Aangiften"),
            "1|5|0|1|<bericht>\x80 ?</bericht>|123456789L01-te-lang");
  // Werknemers keeps all 13 characters of the first sofi number, and every employee row carries
  // the return's period in periodeID. LbNummer is cut to 20 characters, which also drops the
  // accented letter.
  EXPECT_EQ(files.Rows("select sofinummer, LbNummer, periodeID, AangiftePeriodeId, aangifte_id from Werknemers"),
            (std::vector<std::string>{"1234567890123|123456789L01-te-lang|5|5|1",
                                      "999999990|123456789L01-te-lang|5|5|1"}));
  // Rows follow the order the records were added: periods 5, 4 and 3 of the first employee, then
  // the second.
  EXPECT_EQ(files.Rows("select sofinummer, periodeid, aangifteperiodeid, Aangifte_id from Nominatieven"),
            (std::vector<std::string>{"123456789|5|5|1", "123456789|4|5|1", "123456789|3|5|1",
                                      "999999990|5|5|1"}));
  // The data column holds the record's text form, as RecordToText gives it.
  EXPECT_EQ(files.One("select data from Werknemers where sofinummer = '999999990'"), RecordToText(second));
  EXPECT_EQ(files.One("select data from Nominatieven where periodeid = 4"),
            RecordToText(first.Nominatieven[1]));
  EXPECT_EQ(files.One("select PeriodeID, AangiftePeriodeID, LbNummer, Aangifte_id, Data from Collectieven"),
            "5|5|123456789L01-te-lang|1|" + RecordToText(aangifte.Collectieven[0]));
}

TEST_F(return_data_store, SequenceNumbersCountSentReturnsOnly) {
  const auto store = OpenStore();
  // NextVolgnummer is one more than the number of sent returns with that LhNr. A saved but unsent
  // return does not raise it; marking it sent does.
  EXPECT_EQ(store->NextVolgnummer(kLhNr), u"1");
  for (int i = 1; i <= 4; ++i) {
    const int32_t id = Save(*store, {i, {}, {}});
    // Digits are built from a single character, which is enough because the loop reaches at most
    // 5.
    EXPECT_EQ(store->NextVolgnummer(kLhNr), std::u16string(1, char16_t(u'0' + i)));
    EXPECT_TRUE(store->BerichtIsVerzonden(id));
    EXPECT_EQ(store->NextVolgnummer(kLhNr), std::u16string(1, char16_t(u'0' + i + 1)));
  }
  for (int i = 0; i < 3; ++i) Save(*store, {5, {}, {}});
  EXPECT_EQ(store->NextVolgnummer(kLhNr), u"5");
  EXPECT_EQ(store->NextVolgnummer(u"ander nummer"), u"1");
  Inspector files(folder_.path());
  // Each unsent return stores the number NextVolgnummer gave at its save, so all three hold 5.
  EXPECT_EQ(files.Rows("select Volgnummer from Aangiften where Verzonden = false"),
            (std::vector<std::string>{"5", "5", "5"}));
}

TEST_F(return_data_store, LookupsFindTheLastSentVersionOfThePeriodBefore) {
  const auto store = OpenStore();
  // Period 4, sent twice: the second (higher sequence number) has amount 2000.
  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {4, 3}}}, {4, 3}}));
  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {4}}}, {4}, kLhNr, 2000}));
  Save(*store, {4, {{u"111111110", {4}}}, {4}, kLhNr, 3000});  // not sent
  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {4}}}, {4}, u"ander", 4000}));

  LogCapture log;
  const clock::FixedNow now(clock::Now());  // the lookups' timings read 00:000
  // Period 4 is found in both sent returns; the record of return 2 is returned, and the unsent
  // return 3 is passed over.
  const auto found = store->LoadNominatief(5, 4, u"111111110", kLhNr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->LnLbPh, Currency::FromEuros(2000));
  EXPECT_EQ(store->LoadNominatief(5, 3, u"111111110", kLhNr)->LnLbPh, Currency::FromEuros(1000))
      << "the first match in sequence order, even from an older return";
  EXPECT_EQ(store->LoadNominatief(6, 4, u"111111110", kLhNr), nullptr) << "only the period just before";
  EXPECT_EQ(store->LoadNominatief(5, 4, u"222222220", kLhNr), nullptr);
  // The LhNr selects the returns, so another employer's data is found only under its own number.
  EXPECT_EQ(store->LoadNominatief(5, 4, u"111111110", u"ander")->LnLbPh, Currency::FromEuros(4000));

  ASSERT_NE(store->LoadWerknemer(5, 4, u"111111110", kLhNr), nullptr);
  EXPECT_EQ(store->LoadWerknemer(5, 4, u"111111110", kLhNr)->NumIV, 4);
  // These employee rows hold period 4, the period of the return that saved them, so asking for
  // period 3 finds nothing although per-period records for 3 exist.
  EXPECT_EQ(store->LoadWerknemer(5, 3, u"111111110", kLhNr), nullptr)
      << "employee rows carry the saving return's period";

  EXPECT_EQ(store->LoadCollectief(5, 4, kLhNr)->TotTeBet, 2000);
  EXPECT_EQ(store->LoadCollectief(5, 3, kLhNr)->TotTeBet, 1000);
  // With current period 4, only period 3 would be accepted, and the stored period-3 collective
  // record is not taken.
  EXPECT_EQ(store->LoadCollectief(4, 3, kLhNr), nullptr);

  const auto texts = log.Texts();
  // FixedNow stops the clock, so the elapsed time in every lookup line reads 00:000. Each
  // LoadNominatief writes one line, so the third line belongs to the third lookup.
  EXPECT_EQ(texts[0], "LoadNominatief: HuidigePeriode 5, Periode 4, Sofinummer 111111110 is GELUKT [00:000]");
  EXPECT_EQ(texts[2], "LoadNominatief: HuidigePeriode 6, Periode 4, Sofinummer 111111110 is MISLUKT [00:000]");
  // Reading an employee back builds a TLA_Werknemer, which logs its creation again.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "[W] Werknemer sofi 111111110 aangemaakt"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "LoadWerknemer: HuidigePeriode 5, Periode 3, Sofinummer 111111110 is MISLUKT"),
            texts.end());
  EXPECT_EQ(texts.back(), "LoadCollectief: HuidigePeriode 4, Periode 3, Lbnummer 123456789L01 is MISLUKT");
  // A found collective record is logged with the sequence number of its return and its own
  // DatAanvTv.
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "LoadCollectief: HuidigePeriode 5, Periode 4, Lbnummer 123456789L01 is GELUKT, uit "
                      "aangifte volgnummer 2 DatAanvTv: 01-04-2011"),
            texts.end());
}

TEST_F(return_data_store, LookupResultsFollowChangesOfTheStoredReturns) {
  const auto store = OpenStore();
  const int32_t first = Save(*store, {4, {{u"111111110", {4}}}, {4}});
  // The return is not sent yet, so nothing is found.
  EXPECT_EQ(store->LoadNominatief(5, 4, u"111111110", kLhNr), nullptr);
  store->BerichtIsVerzonden(first);
  // The earlier miss is not remembered: marking the return sent makes the same lookup succeed.
  EXPECT_NE(store->LoadNominatief(5, 4, u"111111110", kLhNr), nullptr) << "marked sent here";

  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {4}}}, {4}, kLhNr, 2000}));
  EXPECT_EQ(store->LoadNominatief(5, 4, u"111111110", kLhNr)->LnLbPh, Currency::FromEuros(2000));
  // A new return object (connection) sees what others stored.
  EXPECT_EQ(OpenStore()->LoadCollectief(5, 4, kLhNr)->TotTeBet, 2000);

  // Clearing with -1 and an empty number removes every stored return, sent ones included.
  store->ClearDB(-1, u"");
  EXPECT_EQ(store->LoadNominatief(5, 4, u"111111110", kLhNr), nullptr);
  EXPECT_EQ(store->LoadCollectief(5, 4, kLhNr), nullptr);
}

TEST_F(return_data_store, UnreadableStoredEmployeeNamesItselfInTheError) {
  const auto store = OpenStore();
  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {}}, {u"222222220", {}}}, {}}));
  // The second employee's stored text now names a property no record has.
  Inspector(folder_.path()).Run("update Werknemers set data = 'object TPExt' || char(13,10) || "
                                "'  Persistent.Bestaatniet = 1' || char(13,10) || 'end' "
                                "where sofinummer = '222222220'");
  // The broken row does not stop lookups of other employees in the same return.
  EXPECT_NE(store->LoadWerknemer(5, 4, u"111111110", kLhNr), nullptr);
  try {
    store->LoadWerknemer(5, 4, u"222222220", kLhNr);
    ADD_FAILURE() << "no error";
  } catch (const StoreError& e) {
    // The message carries the text reader's error, the sofi number, the period, the stored text as
    // read and a record count, here 2.
    EXPECT_EQ(std::string(e.what()),
              "Foutmelding regel 2: onbekende eigenschap Bestaatniet, sofinummer 222222220, PeriodeId 4: "
              "object TPExt\r\n  Persistent.Bestaatniet = 1\r\nend (records: 2)");
  }
}

// An unreadable stored record fails its own lookup, every time it is asked,
// and still stands for its key: the older readable version does not take its
// place. The other records of the period are found.
TEST_F(return_data_store, UnreadableStoredRecordFailsOnlyItsOwnLookup) {
  const auto store = OpenStore();
  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {4}}, {u"222222220", {4}}}, {4, 3}}));
  store->BerichtIsVerzonden(
      Save(*store, {4, {{u"111111110", {4}}, {u"222222220", {4}}}, {4, 3}, kLhNr, 2000}));
  const std::string broken = "'object TPExt' || char(13,10) || '  Persistent.Bestaatniet = 1' || char(13,10) || 'end'";
  Inspector inspector(folder_.path());
  // Only the version from return 2 is broken; the readable version in return 1 stays.
  inspector.Run("update Nominatieven set data = " + broken + " where sofinummer = '222222220' and Aangifte_id = 2");
  // The same text breaks return 2's collective record for period 3.
  inspector.Run("update Collectieven set data = " + broken + " where periodeid = 3 and Aangifte_id = 2");

  const std::vector<std::pair<std::string, std::function<void()>>> unreadable = {
      {"per-period record", [&] { store->LoadNominatief(5, 4, u"222222220", kLhNr); }},
      {"collective record", [&] { store->LoadCollectief(5, 3, kLhNr); }},
  };
  for (const auto& [what, lookup] : unreadable) {
    for (int ask = 0; ask < 2; ++ask) {
      try {
        lookup();
        ADD_FAILURE() << what << ": no error";
      } catch (const RecordTextError& e) {
        EXPECT_EQ(std::string(e.what()), "regel 2: onbekende eigenschap Bestaatniet") << what;
      }
    }
  }
  // The readable records of return 2 are still found.
  EXPECT_EQ(store->LoadNominatief(5, 4, u"111111110", kLhNr)->LnLbPh, Currency::FromEuros(2000));
  EXPECT_EQ(store->LoadCollectief(5, 4, kLhNr)->TotTeBet, 2000);
}

TEST_F(return_data_store, ClearingAllEmptiesEveryTable) {
  const auto store = OpenStore();
  // One return sent and one unsent under another LhNr; both go.
  store->BerichtIsVerzonden(Save(*store, {4, {{u"111111110", {4}}}, {4}}));
  Save(*store, {5, {{u"111111110", {5}}}, {5}, u"ander"});
  LogCapture log;
  store->ClearDB(-1, u"");
  EXPECT_EQ(Inspector(folder_.path()).Counts(), "0|0|0|0");
  // A full clear writes only this one line.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Database cleared"});
  // The sent mark went with the row, so id 1 no longer exists.
  EXPECT_FALSE(store->BerichtIsVerzonden(1));
  EXPECT_EQ(Save(*store, {6, {}, {}}), 3) << "ids are not given out again";
}

TEST_F(return_data_store, ClearingBelowAnIdKeepsSentReturnsAndOtherEmployers) {
  const auto store = OpenStore();
  for (int id = 1; id <= 12; ++id) {
    // Return ids equal their period here, and return 3 belongs to another LhNr.
    Save(*store, {id, {{u"111111110", {id}}}, {id}, id == 3 ? u"ander" : kLhNr});
  }
  store->BerichtIsVerzonden(7);
  // Removes returns of kLhNr with an id below 10 that are not sent: 1, 2, 4, 5, 6, 8 and 9. Return
  // 3 has another number, 7 is sent, and 10 to 12 are not below 10.
  store->ClearDB(10, kLhNr);
  Inspector files(folder_.path());
  EXPECT_EQ(files.Rows("select id from Aangiften order by id"),
            (std::vector<std::string>{"3", "7", "10", "11", "12"}));
  for (const char* table : {"Werknemers", "Nominatieven", "Collectieven"}) {
    // The child rows of each removed return go with it, in every table.
    EXPECT_EQ(files.Rows(std::string("select aangifte_id from ") + table + " order by aangifte_id"),
              (std::vector<std::string>{"3", "7", "10", "11", "12"}))
        << table;
  }
}

TEST_F(return_data_store, ApostropheInPayrollTaxNumberIsData) {
  const auto store = OpenStore();
  // The quotes must reach the queries as part of the value.
  const std::u16string tricky = u"1') or ('1' = '1";
  Save(*store, {1, {{u"111111110", {1}}}, {1}, tricky});
  Save(*store, {1, {{u"111111110", {1}}}, {1}});
  // Only the return saved under `tricky` is removed; the one under kLhNr stays. Had the quotes
  // become part of the query text, the condition could match every row.
  store->ClearDB(100, tricky);
  Inspector files(folder_.path());
  EXPECT_EQ(files.Counts(), "1|1|1|1");
  EXPECT_EQ(files.One("select LbNummer from Aangiften"), "123456789L01");
  // The remaining return has the other LhNr, and `tricky` has no sent returns, so its next number
  // is 1.
  EXPECT_EQ(store->NextVolgnummer(tricky), u"1");
}

TEST_F(return_data_store, FailedSaveLeavesTheTablesAsTheyWere) {
  const auto store = OpenStore();
  Save(*store, {1, {{u"111111110", {1}}}, {1}});
  Inspector files(folder_.path());
  // The trigger fails every insert into Collectieven. Those rows are written after the return's
  // other rows, so the counts show whether the whole save is undone.
  files.Run("create trigger Collectieven.weiger before insert on Collectieven "
            "begin select raise(abort, 'schijf vol'); end");
  const std::string before = files.Counts();
  try {
    Save(*store, {2, {{u"111111110", {2, 1}}, {u"222222220", {2}}}, {2}});
    ADD_FAILURE() << "saved";
  } catch (const StoreError& e) {
    // The trigger's message reaches the StoreError text.
    EXPECT_NE(std::string(e.what()).find("schijf vol"), std::string::npos) << e.what();
  }
  EXPECT_EQ(files.Counts(), before);
  files.Run("drop trigger Collectieven.weiger");
  EXPECT_EQ(Save(*store, {2, {}, {2}}), 2) << "the store works on; the failed return never existed";
}

TEST_F(return_data_store, HeldSaveIsKeptOnlyWhenCommitted) {
  const auto store = OpenStore();
  Save(*store, {1, {}, {1}});
  Inspector files(folder_.path());
  const std::string before = files.Counts();
  // From here, a save stays open until CommitHeldSave or DiscardHeldSave.
  store->HoldSaves(true);

  // Discarded, or the store closed with it held: nothing of it stays, and
  // the id is given again.
  EXPECT_EQ(Save(*store, {2, {{u"111111110", {2}}}, {2}}), 2);
  EXPECT_TRUE(store->HasHeldSave());
  // A second save while one is held throws, and the held save stays.
  EXPECT_THROW(Save(*store, {2, {}, {2}}), StoreError) << "one held save at a time";
  store->DiscardHeldSave();
  EXPECT_FALSE(store->HasHeldSave());
  EXPECT_EQ(files.Counts(), before);
  {
    const auto other = OpenStore();
    other->HoldSaves(true);
    // The other store is closed while holding its save, which drops the save, so id 2 is still
    // free.
    EXPECT_EQ(Save(*other, {2, {}, {2}}), 2);
  }
  EXPECT_EQ(files.Counts(), before);
  EXPECT_THROW(store->CommitHeldSave(), StoreError) << "nothing held";

  EXPECT_EQ(Save(*store, {2, {{u"111111110", {2}}}, {2}}), 2);
  // Committing writes the held return and its records.
  store->CommitHeldSave();
  EXPECT_FALSE(store->HasHeldSave());
  // One return from before plus the committed one, which has one employee, one per-period record
  // and one collective record.
  EXPECT_EQ(files.Counts(), "2|1|1|2");
}

TEST_F(return_data_store, MarkingSentAnswersWhetherTheReturnExists) {
  const auto store = OpenStore();
  // Marking an id with no row returns false.
  EXPECT_FALSE(store->BerichtIsVerzonden(1));
  const int32_t id = Save(*store, {1, {}, {}});
  EXPECT_TRUE(store->BerichtIsVerzonden(id));
  // Marking an already sent return again still returns true.
  EXPECT_TRUE(store->BerichtIsVerzonden(id));
  EXPECT_FALSE(store->BerichtIsVerzonden(id + 1));
  // The flag is stored as 1.
  EXPECT_EQ(Inspector(folder_.path()).One("select Verzonden from Aangiften"), "1");
}

TEST_F(return_data_store, TwoReturnObjectsWorkSideBySide) {
  const auto first = CreateAangifte(folder_.path());
  const auto second = CreateAangifte(folder_.path());
  first->SetIndexedText(1, kLhNr);
  second->SetIndexedText(1, kLhNr);
  first->PeriodeID = second->PeriodeID = 4;
  first->AddWerknemer().SetIndexedText(5, u"111111110");
  // Each return object saves through its own store on the same folder, and the two saves get
  // different ids.
  const int32_t a = first->Store().SaveAangifte(*first, u"a");
  const int32_t b = second->Store().SaveAangifte(*second, u"b");
  EXPECT_NE(a, b);
  // The second store can mark a return the first store saved.
  EXPECT_TRUE(second->Store().BerichtIsVerzonden(a));
  // The first store sees that mark: one sent return, so the next number is 2.
  EXPECT_EQ(first->Store().NextVolgnummer(kLhNr), u"2");
  EXPECT_NE(first->Store().LoadWerknemer(5, 4, u"111111110", kLhNr), nullptr);
  // The second return has no employee of its own; its store finds the one saved by the first.
  EXPECT_NE(second->Store().LoadWerknemer(5, 4, u"111111110", kLhNr), nullptr);
}

}  // namespace
}  // namespace tavinor::return_data
