// Speed and memory of the whole calculation.
//
// Measures, in one run, calls per second of
//   - one BerekenLb2001 call (the baseline: the table tax of a month),
//   - one full gross calculation (BerekenLb) of a typical payslip (salary,
//     holiday allowance, six relative premiums with franchises, maxima and a
//     Zvw base),
//   - one net-to-gross search of the same payslip,
// and prints each as a cost in BerekenLb2001 calls (goal for the gross
// calculation: at most 20).
//
// Then it runs many calculations on one object, with ClearData and cleared
// collections between them, and prints the resident memory after the first
// tenth and at the end: it must stay flat. Default 20000 calculations;
// `calc_engine_bench 1000000` runs a million. For a leak check:
// `valgrind --leak-check=full calc_engine_bench 200 --memory-only`.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/engine/zorb_lb.h"
#include "calc/routines/wage_tax_table.h"
#include "platform/ui/message_service.h"
#include "platform/values/automation_date.h"

namespace {

using tavinor::Currency;
using tavinor::Date;
using tavinor::EncodeDate;
using namespace tavinor::calc;

volatile double gSink = 0;

// Runs body repeatedly for about the given time; calls per second.
template <typename Body>
double CallsPerSecond(Body&& body, double seconds) {
  using Clock = std::chrono::steady_clock;
  long calls = 0;
  const auto start = Clock::now();
  auto now = start;
  do {
    for (int i = 0; i < 8; ++i) body();
    calls += 8;
    now = Clock::now();
  } while (std::chrono::duration<double>(now - start).count() < seconds);
  return static_cast<double>(calls) / std::chrono::duration<double>(now - start).count();
}

// The machine is shared: the measurements take turns in short slices and
// each keeps its best slice, so that a busy moment does not tilt the ratio.
struct Measurement {
  const char* name;
  std::function<void()> body;
  double best = 0;
};

void MeasureInTurns(std::vector<Measurement>& measurements, int rounds = 20, double slice = 0.1) {
  for (int round = 0; round < rounds; ++round) {
    for (Measurement& m : measurements) m.best = std::max(m.best, CallsPerSecond(m.body, slice));
  }
}

void Invoer(TZorbLb& z) {
  z.Tijdvak = 3;
  z.SetEinddatum(EncodeDate(2011, 6, 30));
  z.GeboorteDatum = EncodeDate(1971, 3, 15);
  z.Tariefgroep = 1;
  z.Jaarloon = 36000;
  z.DagenSvw = 21.75;
  z.UrenPwk = 38;
  z.MaxUrenpwk = 40;
}

TRelatiefComponent& Premie(TZorbLb& z, const char* naam, double pct, double franchise, double max, double svw,
                           double lb, double netto, double wg) {
  TRelatiefComponent& r = z.AddRelatieveComponentMetFactoren(svw, lb, netto, wg);
  r.Naam = naam;
  r.SetPercentage(pct);
  r.Franchise = franchise;
  r.Max_Loon = max;
  return r;
}

// Salary (or its net amount), holiday allowance and six premiums.
void Componenten(TZorbLb& z, double salaris, int bnw) {
  TVastComponent& s = z.AddVasteComponentMetFactoren(1, 1, 1, 1);
  s.Naam = "Salaris";
  s.Waarde = salaris;
  s.BNW = bnw;
  TRelatiefComponent& vakgeld = Premie(z, "Vakantiegeld", 8, 0, 0, 1, 1, 1, 1);
  vakgeld.AddgrondslagMetparams(s.Id, 0, 100);
  auto opLoon = [&](TRelatiefComponent& r) {
    r.AddgrondslagMetparams(s.Id, 0, 100);
    r.AddgrondslagMetparams(vakgeld.Id, 0, 100);
  };
  opLoon(Premie(z, "Pensioen werknemer", 5.5, 13500, 49000, -1, -1, -1, 0));
  opLoon(Premie(z, "Pensioen werkgever", 11, 13500, 49000, 0, 0, 0, 1));
  opLoon(Premie(z, "WW werknemer", 0, 0, 49297, -1, -1, -1, 0));
  opLoon(Premie(z, "WW werkgever", 4.2, 0, 49297, 0, 0, 0, 1));
  TRelatiefComponent& wao = Premie(z, "WAO", 5.1, 0, 49297, 0, 0, 0, 1);
  wao.AddLoonSvwGrondslag();
  wao.DeeltijdCorrectie = true;
  Premie(z, "Vergoeding Zvw", 7.75, 0, 33427, 0, 1, 0, 1).AddLoonZvwGrondslag();
}

std::function<void()> Lb2001Call() {
  return [raw = int64_t{2000'0000}]() mutable {
    static const Date end = EncodeDate(2011, 6, 30);
    static const Date born = EncodeDate(1971, 3, 15);
    static const TableTaxArgs month{
        .tijdvak = 3, .tariefgroep = 1, .einddatum = end, .geboortedatum = born, .dagenSvw = 21.75};
    Currency ak;
    raw = raw >= 6000'0000 ? 2000'0000 : raw + 1234567;
    gSink = gSink + BerekenLb2001(month, Currency::FromRaw(raw), ak).ToDouble();
  };
}

// BerekenLb on a prepared object: every run starts from the entered amounts.
std::function<void()> Calculation(int bnw, double waarde) {
  auto z = std::make_shared<TZorbLb>();
  Invoer(*z);
  Componenten(*z, waarde, bnw);
  z->PercentagesBerekenen();
  return [z] {
    z->BerekenLb();
    gSink = gSink + z->Nettoloon();
  };
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 20000;
  const bool speed = !(argc > 2 && std::string(argv[2]) == "--memory-only");
  // Messages of the engine (none are expected) go nowhere.
  tavinor::ui::InstallHandler(
      [](const tavinor::ui::Message& m) { return tavinor::ui::SafeAnswer(m.buttons); });

  TZorbLb probe;
  Invoer(probe);
  Componenten(probe, 3200, kBnwBruto);
  probe.PercentagesBerekenen();
  probe.BerekenLb();
  const double netto = probe.Nettoloon();

  if (speed) {
    std::vector<Measurement> measurements{
        {"BerekenLb2001 (month, baseline)", Lb2001Call()},
        {"Gross calculation of a payslip", Calculation(kBnwBruto, 3200)},
        {"Net-to-gross search", Calculation(kBnwNetto, netto)},
    };
    MeasureInTurns(measurements);
    const double baseline = measurements[0].best;
    std::printf("%-34s %10.0f calls/s\n", measurements[0].name, baseline);
    for (std::size_t i = 1; i < measurements.size(); ++i) {
      std::printf("%-34s %10.0f calls/s = %7.2f BerekenLb2001 calls%s\n", measurements[i].name,
                  measurements[i].best, baseline / measurements[i].best, i == 1 ? " (goal <= 20)" : "");
    }
  }

  // Many calculations on one object.
  TZorbLb z;
  Invoer(z);
  z.PercentagesBerekenen();
  long early = 0;
  for (long i = 0; i < count; ++i) {
    z.ClearData();
    z.VCColl().Clear();
    z.RCColl().Clear();
    Componenten(z, 1500 + static_cast<double>(i % 5000), kBnwBruto);
    z.BerekenLb();
    if (i == count / 10) early = ResidentKilobytes();
  }
  const long late = ResidentKilobytes();
  std::printf(
      "Memory over %ld calculations on one object: %ld kB after a tenth, %ld kB at the end (%+ld kB)\n",
      count, early, late, late - early);
  return 0;
}
