// Saving a return of many employees and looking up every per-period record
// for the next period, against plain SQLite doing the same rows in the same
// run. Prints the ratios; the goals are at most 2 for both, and doubling the
// employees at most doubling both times.
//
// Saving is timed on the wall clock (it waits for the disk); the lookups and
// the plain select in processor time; each the best of several rounds, the
// two sizes taking turns.

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "return_data/records/record_text.h"
#include "return_data/store/store.h"

namespace {

using namespace tavinor;
using namespace tavinor::return_data;

const std::u16string kLhNr = u"123456789L01";

constexpr int kRounds = 5;
// Per round, of which the first is not counted.
constexpr int kLookupPasses = 4;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rovena-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::u16string Sofi(int i) {
  const std::string digits = std::to_string(100000000 + i);
  return std::u16string(digits.begin(), digits.end());
}

// A return of period 4 with one per-period record per employee, filled as a
// payroll would fill them.
std::unique_ptr<TLA_Aangifte> MakeReturn(int employees) {
  auto aangifte = std::make_unique<TLA_Aangifte>();
  aangifte->SetIndexedText(1, kLhNr);
  aangifte->PeriodeID = 4;
  for (int i = 0; i < employees; ++i) {
    TLA_Werknemer& w = aangifte->AddWerknemer();
    w.SetIndexedText(5, Sofi(i));
    w.SetIndexedText(4, u"Jansen");
    w.SetIndexedText(6, u"Dorpsstraat");
    w.SetIndexedText(7, u"J.P.");
    w.SetIndexedText(9, u"Amersfoort");
    w.SetIndexedText(2, u"3811AB");
    w.SetIndexedText(10, u"P" + Sofi(i).substr(5));
    w.HuisNr = i % 200 + 1;
    w.DatAanv = EncodeDate(2005, 3, 1);
    w.Gebdat = EncodeDate(1970, 1 + i % 12, 1 + i % 28);
    w.LbTab = u"010";
    w.CdBepTd = u'F';
    w.CdZvw = u'K';
    w.SrtIV = 15;
    w.IndWW = w.IndZW = w.IndWAO = w.IndLhKort = true;
    w.NumIV = 1;
    TLA_Nominatief& n = w.AddNominatief();
    n.PeriodeID = 4;
    n.DatAanvTv = EncodeDate(2011, 4, 1);
    n.DatEindTv = EncodeDate(2011, 4, 30);
    n.AantSV = 21;
    n.AantVerlU = 168;
    const int64_t wage = 25000000 + i;
    n.LnLbPh = Currency::FromRaw(wage);
    n.LnSV = Currency::FromRaw(wage);
    n.LnInGld = Currency::FromRaw(wage);
    n.PrLnWao = Currency::FromRaw(wage);
    n.PrLnWaoWga = Currency::FromRaw(wage);
    n.PrLnWwAwf = Currency::FromRaw(wage);
    n.PrLnUfo = Currency::FromRaw(wage);
    n.IngLbPh = Currency::FromRaw(wage / 5);
    n.BijdrZvw = Currency::FromRaw(wage / 14);
    n.VergZvw = Currency::FromRaw(wage / 14);
    n.PrAWF = Currency::FromRaw(wage / 40);
    n.PrWAOAof = Currency::FromRaw(wage / 18);
    n.OpgRchtVakBsl = Currency::FromRaw(wage / 12);
    n.VerrArbKrt = Currency::FromRaw(1200000);
  }
  TLA_Collectief& c = aangifte->AddCollectief();
  c.PeriodeID = 4;
  c.DatAanvTv = EncodeDate(2011, 4, 1);
  c.TotTeBet = 1000000;
  return aangifte;
}

// Wall time: saving waits for the disk, so that is what a user feels.
double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process: lookups and selects run from memory, and
// other work on a shared machine would otherwise decide their ratio.
double CpuSeconds(const std::function<void()>& work) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double start = now();
  work();
  return now() - start;
}

void Check(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The same rows into one plain table file with prepared inserts in one
// transaction: the data texts are made beforehand, so only SQLite is timed.
double PlainInserts(const std::filesystem::path& file, const TLA_Aangifte& aangifte) {
  std::vector<std::pair<std::string, std::string>> werknemers, nominatieven;
  for (const TLA_Werknemer& w : aangifte.Werknemers) {
    const std::string sofi(w.SofiNr.begin(), w.SofiNr.end());
    werknemers.emplace_back(sofi, RecordToText(w));
    nominatieven.emplace_back(sofi, RecordToText(w.Nominatieven[0]));
  }
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  Check(sqlite3_exec(db,
                     "create table Werknemers (id integer primary key autoincrement, sofinummer, "
                     "LbNummer, periodeID, AangiftePeriodeId, data, aangifte_id);"
                     "create table Nominatieven (id integer primary key autoincrement, sofinummer, "
                     "LbNummer, periodeid, aangifteperiodeid, data, Aangifte_id);"
                     "create index Nominatieven_periode on Nominatieven (aangifteperiodeid);",
                     nullptr, nullptr, nullptr),
        db);
  const double seconds = Seconds([&] {
    sqlite3_stmt* insert_w = nullptr;
    sqlite3_stmt* insert_n = nullptr;
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
    sqlite3_prepare_v2(db, "insert into Werknemers (sofinummer, LbNummer, periodeID, AangiftePeriodeId, "
                           "data, aangifte_id) values (?1, '123456789L01', 4, 4, ?2, 1)", -1, &insert_w, nullptr);
    sqlite3_prepare_v2(db, "insert into Nominatieven (sofinummer, LbNummer, periodeid, aangifteperiodeid, "
                           "data, Aangifte_id) values (?1, '123456789L01', 4, 4, ?2, 1)", -1, &insert_n, nullptr);
    for (size_t i = 0; i < werknemers.size(); ++i) {
      for (auto [statement, row] : {std::pair{insert_w, &werknemers[i]}, std::pair{insert_n, &nominatieven[i]}}) {
        sqlite3_bind_text(statement, 1, row->first.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, row->second.c_str(), -1, SQLITE_STATIC);
        Check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
      }
    }
    sqlite3_finalize(insert_w);
    sqlite3_finalize(insert_n);
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
  });
  sqlite3_close(db);
  return seconds;
}

// One indexed select of the same per-period rows, reading every column used.
double PlainSelect(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  size_t bytes = 0;
  const double seconds = CpuSeconds([&] {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "select sofinummer, periodeid, data from Nominatieven where aangifteperiodeid = ?1",
                       -1, &select, nullptr);
    sqlite3_bind_int(select, 1, 4);
    while (sqlite3_step(select) == SQLITE_ROW) {
      bytes += static_cast<size_t>(sqlite3_column_bytes(select, 0)) + sqlite3_column_int(select, 1) +
               static_cast<size_t>(sqlite3_column_bytes(select, 2));
    }
    sqlite3_finalize(select);
  });
  sqlite3_close(db);
  if (bytes == 0) std::abort();
  return seconds;
}

struct Times {
  double save, plain_insert, lookups, plain_select;
};

struct Size {
  int employees;
  std::unique_ptr<TLA_Aangifte> aangifte;
  Times best{1e9, 1e9, 1e9, 1e9};
};

// One round of one size: a save and the plain inserts into a new folder,
// then the lookups and the plain select of what was saved. Each time kept is
// the best of its rounds.
void MeasureRound(Size& size) {
  const TLA_Aangifte& aangifte = *size.aangifte;
  Times& best = size.best;
  TempFolder folder;
  {
    const auto store = TRovenaDM::Open(folder.path());
    int32_t id = 0;
    best.save = std::min(best.save, Seconds([&] { id = store->SaveAangifte(aangifte, u"<bericht/>"); }));
    store->BerichtIsVerzonden(id);
  }
  const auto plain = folder.path() / "plain.db";
  best.plain_insert = std::min(best.plain_insert, PlainInserts(plain, aangifte));
  // Lookups and select run several times and the first is not counted, so
  // that neither pays for the process first touching the memory it reads
  // into.
  for (int pass = 0; pass < kLookupPasses; ++pass) {
    // A new connection, as the next period's return object would open.
    const auto store = TRovenaDM::Open(folder.path());
    size_t found = 0;
    const double seconds = CpuSeconds([&] {
      for (const TLA_Werknemer& w : aangifte.Werknemers) {
        found += store->LoadNominatief(5, 4, w.SofiNr, kLhNr) != nullptr;
      }
    });
    if (found != aangifte.Werknemers.size()) std::abort();
    const double plain_seconds = PlainSelect(plain);
    if (pass > 0) {
      best.lookups = std::min(best.lookups, seconds);
      best.plain_select = std::min(best.plain_select, plain_seconds);
    }
  }
}

}  // namespace

int main() {
  // Memory freed stays with the process: otherwise the C library hands large
  // blocks back to the system, and the counted second pass of the lookups and
  // of the select pays for touching fresh pages again, which on a virtual
  // machine costs more than the work measured and changes with whatever ran
  // before.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  // The sizes take turns round by round, so that a change in what else the
  // machine runs falls on both alike and not on their ratio.
  Size sizes[] = {{10000, MakeReturn(10000)}, {20000, MakeReturn(20000)}};
  for (int round = 0; round < kRounds; ++round) {
    for (Size& size : sizes) MeasureRound(size);
  }
  const Times& small = sizes[0].best;
  const Times& large = sizes[1].best;
  for (const auto& [employees, t] : {std::pair{10000, small}, std::pair{20000, large}}) {
    std::printf("%5d employees: save %.3f s, plain inserts %.3f s, ratio %.2f (goal <= 2)\n", employees,
                t.save, t.plain_insert, t.save / t.plain_insert);
    std::printf("%5d employees: %d lookups %.4f s cpu, plain select %.4f s cpu, ratio %.2f (goal <= 2)\n",
                employees, employees, t.lookups, t.plain_select, t.lookups / t.plain_select);
  }
  // Beside it, what plain SQLite does with twice the same rows in the same
  // run: where it grows by about as much, the machine (its caches) and not
  // the store makes the difference.
  std::printf("doubling the employees: save x%.2f, lookups x%.2f (goal <= 2); plain SQLite: inserts x%.2f, "
              "select x%.2f\n",
              large.save / small.save, large.lookups / small.lookups, large.plain_insert / small.plain_insert,
              large.plain_select / small.plain_select);
  return 0;
}
