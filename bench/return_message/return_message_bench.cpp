// Building and storing the message of a return of many employees, each with
// a changed record of the period before (so every employee gets a correction
// through the store's lookups), against a baseline measured in the same run:
// serialising a pugixml document of the same message plus plain SQLite
// inserts of the same rows in one transaction. Prints the ratio (goal at most
// 3) and how the time grows when the employees double (goal at most 2).
//
//   return_message_bench [--employees N] [--rounds R]    (default 10000, 3)
//
// Both sides are timed on the wall clock (both wait for the disk), best of
// the rounds. The January return that the corrections compare with is built
// and marked sent beforehand, untimed.

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "return_data/records/record_text.h"
#include "return_data/records/text_encoding.h"
#include "return_data/store/store.h"
#include "return_message/assembly/maak_bericht.h"

namespace {

using namespace tavinor;
using namespace tavinor::return_data;

const std::u16string kLhNr = u"123456789L01";

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rovena-message-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Wall and processor time of one piece of work. The wall clock is what a
// user waits; processor time shows the work itself when other programs share
// the machine.
struct Span {
  double wall = 1e9;
  double cpu = 1e9;
  Span operator+(const Span& o) const { return {wall + o.wall, cpu + o.cpu}; }
  void KeepBest(const Span& o) {
    wall = std::min(wall, o.wall);
    cpu = std::min(cpu, o.cpu);
  }
};

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Span Measured(const std::function<void()>& work) {
  const double cpu_start = CpuNow();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuNow() - cpu_start};
}

std::u16string Sofi(int i) {
  const std::string digits = std::to_string(100000000 + i);
  return std::u16string(digits.begin(), digits.end());
}

void AddCollective(TLA_Aangifte& aangifte, int32_t periode, int employees) {
  TLA_Collectief& c = aangifte.AddCollectief();
  c.PeriodeID = periode;
  c.DatAanvTv = EncodeDate(2011, periode, 1);
  c.DatEindTv = EncodeDate(2011, periode, DaysInMonth(2011, periode));
  c.TotLnLbPh = 2500 * employees;
  c.TotLnSV = 2500 * employees;
  c.IngLbPh = 500 * employees;
  c.PrAWF = 60 * employees;
  c.RisGrp1 = 1;
  c.PrLnWgf1 = 2500 * employees;
  c.PrWgf1 = 40 * employees;
  c.IngBijdrZvw = 180 * employees;
  c.TotTeBet = 800 * employees;
}

void AddRecord(TLA_Werknemer& w, int32_t periode, int64_t wage) {
  TLA_Nominatief& n = w.AddNominatief();
  n.PeriodeID = periode;
  n.DatAanvTv = EncodeDate(2011, periode, 1);
  n.DatEindTv = EncodeDate(2011, periode, DaysInMonth(2011, periode));
  n.AantSV = 21;
  n.AantVerlU = 168;
  n.LnLbPh = n.LnSV = n.LnInGld = Currency::FromRaw(wage);
  n.PrLnWao = n.PrLnWaoWga = n.PrLnWwAwf = n.PrLnUfo = Currency::FromRaw(wage);
  n.IngLbPh = Currency::FromRaw(wage / 5);
  n.BijdrZvw = n.VergZvw = Currency::FromRaw(wage / 14);
  n.PrAWF = Currency::FromRaw(wage / 40);
  n.PrWAOAof = Currency::FromRaw(wage / 18);
  n.OpgRchtVakBsl = Currency::FromRaw(wage / 12);
  n.PrLnPrSectFnds = Currency::FromRaw(wage);
  n.PrWgf = Currency::FromRaw(wage / 60);
  n.VerrArbKrt = Currency::FromRaw(1200000);
}

// A return of `periode` filled as a payroll fills it; with `correction`
// every employee also carries January's record with one euro more wage.
std::unique_ptr<TLA_Aangifte> MakeReturn(const std::filesystem::path& folder, int32_t periode,
                                         int employees, bool correction) {
  auto aangifte = CreateAangifte(folder);
  aangifte->SetIndexedText(1, kLhNr);
  aangifte->SetIndexedText(2, u"Bakkerij De Korenschoof");
  aangifte->PeriodeID = periode;
  AddCollective(*aangifte, periode, employees);
  if (correction) AddCollective(*aangifte, 1, employees);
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
    w.CdAard = 1;
    w.CdBepTd = u'F';
    w.CdZvw = u'K';
    w.SrtIV = 15;
    w.Sect = 33;
    w.RisGrp = 1;
    w.IndWW = w.IndZW = w.IndWAO = w.IndLhKort = true;
    w.NumIV = 1;
    const int64_t wage = 25000000 + int64_t{i} * 100;
    AddRecord(w, periode, wage);
    if (correction) AddRecord(w, 1, wage + 10000);
  }
  return aangifte;
}

void Check(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The rows SaveAangifte writes, as plain prepared inserts into one table file
// in one transaction; the texts are made beforehand, so only SQLite is timed.
Span PlainInserts(const std::filesystem::path& file, const TLA_Aangifte& aangifte,
                    const std::string& bericht) {
  struct Row {
    const char* table;
    std::string key;
    int32_t periode;
    std::string data;
  };
  std::vector<Row> rows;
  for (const TLA_Werknemer& w : aangifte.Werknemers) {
    const std::string sofi = ToWindows1252(w.SofiNr);
    rows.push_back({"Werknemers", sofi, aangifte.PeriodeID, RecordToText(w)});
    for (const TLA_Nominatief& n : w.Nominatieven) {
      rows.push_back({"Nominatieven", sofi, n.PeriodeID, RecordToText(n)});
    }
  }
  for (const TLA_Collectief& c : aangifte.Collectieven) {
    rows.push_back({"Collectieven", "", c.PeriodeID, RecordToText(c)});
  }

  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  Check(sqlite3_exec(db,
                     "create table Aangiften (id integer primary key autoincrement, PeriodeID, "
                     "Verzonden, Volgnummer, Bericht, LbNummer);"
                     "create table Werknemers (id integer primary key autoincrement, sofinummer, "
                     "LbNummer, periodeID, AangiftePeriodeId, data, aangifte_id);"
                     "create table Nominatieven (id integer primary key autoincrement, sofinummer, "
                     "LbNummer, periodeid, aangifteperiodeid, data, Aangifte_id);"
                     "create table Collectieven (id integer primary key autoincrement, PeriodeID, "
                     "AangiftePeriodeID, Data, LbNummer, Aangifte_id);",
                     nullptr, nullptr, nullptr),
        db);
  const Span seconds = Measured([&] {
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert_a = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Aangiften (PeriodeID, Verzonden, Volgnummer, Bericht, LbNummer) "
                       "values (2, 0, 2, ?1, '123456789L01')",
                       -1, &insert_a, nullptr);
    sqlite3_bind_text(insert_a, 1, bericht.data(), static_cast<int>(bericht.size()), SQLITE_STATIC);
    Check(sqlite3_step(insert_a), db);
    sqlite3_finalize(insert_a);
    sqlite3_stmt* insert_w = nullptr;
    sqlite3_stmt* insert_n = nullptr;
    sqlite3_stmt* insert_c = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Werknemers (sofinummer, LbNummer, periodeID, AangiftePeriodeId, "
                       "data, aangifte_id) values (?1, '123456789L01', ?2, 2, ?3, 1)",
                       -1, &insert_w, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into Nominatieven (sofinummer, LbNummer, periodeid, aangifteperiodeid, "
                       "data, Aangifte_id) values (?1, '123456789L01', ?2, 2, ?3, 1)",
                       -1, &insert_n, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into Collectieven (LbNummer, PeriodeID, AangiftePeriodeID, Data, "
                       "Aangifte_id) values (?1, ?2, 2, ?3, 1)",
                       -1, &insert_c, nullptr);
    for (const Row& row : rows) {
      sqlite3_stmt* statement = row.table[0] == 'W'   ? insert_w
                                : row.table[0] == 'N' ? insert_n
                                                      : insert_c;
      sqlite3_bind_text(statement, 1, row.key.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(statement, 2, row.periode);
      sqlite3_bind_text(statement, 3, row.data.c_str(), -1, SQLITE_STATIC);
      Check(sqlite3_step(statement), db);
      sqlite3_reset(statement);
    }
    sqlite3_finalize(insert_w);
    sqlite3_finalize(insert_n);
    sqlite3_finalize(insert_c);
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
  });
  sqlite3_close(db);
  return seconds;
}

// Serialising a pugixml document of the message itself, indented.
Span PugiSerialise(const std::string& xml) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size())) std::abort();
  size_t size = 0;
  const Span seconds = Measured([&] {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
    size = out.str().size();
  });
  if (size < xml.size() / 2) std::abort();
  return seconds;
}

struct Times {
  Span build, serialise, inserts;
  size_t message_bytes = 0;
  Span Baseline() const { return serialise + inserts; }
};

Times Measure(int employees, int rounds) {
  Times best;
  TempFolder folder;
  {
    auto januari = MakeReturn(folder.path(), 1, employees, false);
    return_message::MaakBericht(*januari);
    januari->Store().BerichtIsVerzonden(januari->BerichtID);
  }
  const auto februari = MakeReturn(folder.path(), 2, employees, true);
  std::string xml;
  for (int round = 0; round < rounds; ++round) {
    Text text;
    best.build.KeepBest(Measured([&] { text = return_message::MaakBericht(*februari); }));
    xml = ToUtf8(text);
    best.serialise.KeepBest(PugiSerialise(xml));
    const auto plain = folder.path() / ("plain" + std::to_string(round) + ".db");
    best.inserts.KeepBest(PlainInserts(plain, *februari, ToWindows1252(text)));
  }
  // Every employee in the period and in January's correction, or the run
  // measured something else.
  size_t relationships = 0;
  for (size_t at = xml.find("<InkomstenverhoudingInitieel>"); at != std::string::npos;
       at = xml.find("<InkomstenverhoudingInitieel>", at + 1)) {
    ++relationships;
  }
  if (relationships != 2 * static_cast<size_t>(employees)) std::abort();
  best.message_bytes = xml.size();
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int employees = 10000;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--employees") == 0) employees = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  if (employees < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: %s [--employees N] [--rounds R]\n", argv[0]);
    return 2;
  }
  // Both sides make and drop buffers of tens of megabytes (the message text,
  // its conversions, pugixml's pages and its output stream). Left to itself
  // the allocator hands them back to the system after every round, and the
  // next round pays for touching fresh pages again, which on a virtual machine
  // costs more than the work measured and changes with whatever ran before.
  // Keeping freed memory in the process is the same condition for both sides.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  const Times small = Measure(employees, rounds);
  const Times large = Measure(2 * employees, rounds);
  for (const auto& [n, t] : {std::pair{employees, small}, std::pair{2 * employees, large}}) {
    std::printf("%6d employees (message %.1f MB): build and store %.3f s; pugixml serialise %.3f s + "
                "plain inserts %.3f s = %.3f s; ratio %.2f (goal <= 3); processor time ratio %.2f\n",
                n, static_cast<double>(t.message_bytes) / 1e6, t.build.wall, t.serialise.wall,
                t.inserts.wall, t.Baseline().wall, t.build.wall / t.Baseline().wall,
                t.build.cpu / t.Baseline().cpu);
  }
  std::printf("doubling the employees: build and store x%.2f (goal <= 2), in processor time x%.2f; "
              "baseline x%.2f\n",
              large.build.wall / small.build.wall, large.build.cpu / small.build.cpu,
              large.Baseline().wall / small.Baseline().wall);
  return 0;
}
