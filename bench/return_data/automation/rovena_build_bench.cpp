// `rovena build` of a return of 10,000 employees (JSON read, every field put
// through the automation interfaces, Xml read) against the same return
// filled on the C++ records directly and built with MaakBericht, in the same
// run. Both run as a command of their own (so both pay for starting a
// process and for fresh memory), build the same message and store it in a
// fresh database folder. Prints the ratio; the goal is at most 1.5 (the
// automation and JSON layers add at most 50%). Processor time of the command
// (user and system), best of three rounds: on a shared machine the wall clock
// mostly measures the neighbours.
//
// usage: return_data_automation_bench [EMPLOYEES]
//        return_data_automation_bench --direct EMPLOYEES DIR   (one direct build)

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/automation/client.h"
#include "platform/values/automation_date.h"
#include "return_data/store/store.h"
#include "return_message/assembly/maak_bericht.h"

namespace {

using namespace tavinor;
using namespace tavinor::return_data;
namespace fs = std::filesystem;

std::string Sofi(int i) { return std::to_string(100000000 + i); }
Text U16(const std::string& s) { return Text(s.begin(), s.end()); }

// The return as the rovena client reads it.
std::string ReturnJson(int employees) {
  std::string json = R"({"LhNr": "123456789L01", "NmIp": "Bakkerij De Korenschoof", "PeriodeID": 1,
  "collectieven": [{"PeriodeID": 1, "DatAanvTv": "2011-01-01", "DatEindTv": "2011-01-31",
    "TotLnLbPh": 25000000, "TotLnSV": 25000000, "PrLnAWF": 25000000, "IngLbPh": 5000000, "TotTeBet": 6000000}],
  "werknemers": [)";
  for (int i = 0; i < employees; ++i) {
    if (i > 0) json += ",\n";
    json += R"({"NumIV": 1, "PersNr": ")" + std::to_string(i) + R"(", "sofinr": ")" + Sofi(i) +
            R"(", "Voorl": "J", "SignNm": "Jansen", "GebDat": "1975-06-12", "Gesl": 1, "Nat": 1,
  "DatAanv": "2008-03-01", "Str": "Molenstraat", "HuisNr": 12, "PC": "3511AB", "Woonpl": "Utrecht",
  "SrtIV": 15, "CdAard": 1, "CDBepTd": "F", "LbTab": "010", "CdZvw": "K", "IndLhKort": true,
  "IndWAO": true, "IndWW": true, "IndZw": true,
  "nominatieven": [{"PeriodeID": 1, "DatAanvTv": "2011-01-01", "DatEindTv": "2011-01-31",
    "LnLbPh": "2500.00", "LnSV": "2500.00", "PrLnWwAwf": "2500.00", "LnInGld": "2500.00",
    "IngLbPh": "525.17", "PrAWF": "105.00", "AantSV": 21, "AantVerlU": 168}]})";
  }
  return json + "]}\n";
}

// The same return on the records, then the message built and stored.
void BuildDirectly(int employees, const fs::path& folder) {
  std::unique_ptr<TLA_Aangifte> a = CreateAangifte(folder);
  a->SetIndexedText(1, u"123456789L01");
  a->SetIndexedText(2, u"Bakkerij De Korenschoof");
  a->PeriodeID = 1;
  TLA_Collectief& c = a->AddCollectief();
  c.PeriodeID = 1;
  c.DatAanvTv = EncodeDate(2011, 1, 1);
  c.DatEindTv = EncodeDate(2011, 1, 31);
  c.TotLnLbPh = c.TotLnSV = c.PrLnAWF = 25000000;
  c.IngLbPh = 5000000;
  c.TotTeBet = 6000000;
  for (int i = 0; i < employees; ++i) {
    TLA_Werknemer& w = a->AddWerknemer();
    w.NumIV = 1;
    w.SetIndexedText(10, U16(std::to_string(i)));
    w.SetIndexedText(5, U16(Sofi(i)));
    w.SetIndexedText(7, u"J");
    w.SetIndexedText(4, u"Jansen");
    w.Gebdat = EncodeDate(1975, 6, 12);
    w.Gesl = w.Nat = 1;
    w.DatAanv = EncodeDate(2008, 3, 1);
    w.SetIndexedText(6, u"Molenstraat");
    w.HuisNr = 12;
    w.SetIndexedText(2, u"3511AB");
    w.SetIndexedText(9, u"Utrecht");
    w.SrtIV = 15;
    w.CdAard = 1;
    w.CdBepTd = u'F';
    w.LbTab = u"010";
    w.CdZvw = u'K';
    w.IndLhKort = w.IndWAO = w.IndWW = w.IndZW = true;
    TLA_Nominatief& n = w.AddNominatief();
    n.PeriodeID = 1;
    n.DatAanvTv = EncodeDate(2011, 1, 1);
    n.DatEindTv = EncodeDate(2011, 1, 31);
    n.LnLbPh = n.LnSV = n.PrLnWwAwf = n.LnInGld = Currency::FromRaw(25000000);
    n.IngLbPh = Currency::FromRaw(5251700);
    n.PrAWF = Currency::FromRaw(1050000);
    n.AantSV = 21;
    n.AantVerlU = 168;
  }
  if (return_message::MaakBericht(*a).empty()) std::abort();
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Seconds of processor time used by the finished child processes so far.
double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double BestOfThree(const std::function<void(int round)>& run) {
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    const double start = ChildrenSeconds();
    run(round);
    best = std::min(best, ChildrenSeconds() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--direct") {
    BuildDirectly(std::atoi(argv[2]), argv[3]);
    return 0;
  }
  const int employees = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string self = fs::canonical("/proc/self/exe").string();
  char pattern[] = "/tmp/rovena-build-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;
  ::setenv("AUTOMATION_REGISTRY", (folder / "registry.ini").c_str(), 1);
  ::setenv("TAVINOR_CRASH_DIR", (folder / "crash").c_str(), 1);
  if (automation::RegisterServerLibrary(ROVENA_LIBRARY, false) != S_OK) {
    std::fprintf(stderr, "cannot register %s\n", ROVENA_LIBRARY);
    return 1;
  }
  const fs::path input = folder / "return.json";
  std::ofstream(input) << ReturnJson(employees);

  const double direct = BestOfThree([&](int round) {
    const fs::path db = folder / ("direct-" + std::to_string(round));
    fs::create_directory(db);
    Run("'" + self + "' --direct " + std::to_string(employees) + " '" + db.string() + "'");
  });
  const double client = BestOfThree([&](int round) {
    const fs::path db = folder / ("client-" + std::to_string(round));
    fs::create_directory(db);
    Run(std::string("'") + ROVENA_CLIENT + "' build '" + input.string() + "' --db '" + db.string() +
        "' > /dev/null");
  });
  fs::remove_all(folder);

  std::printf("rovena build of %d employees: %.3f s processor time; on the records directly: %.3f s\n",
              employees, client, direct);
  std::printf("ratio client/direct: %.2f (goal: at most 1.50)\n", client / direct);
  return 0;
}
