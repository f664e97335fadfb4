// Calls per second of BerekenLb2001: monthly white table with tax credits,
// full conversion rule, a spread of wages over every calculation year.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calc/routines/wage_tax_table.h"
#include "calc/routines/yearly_tables.h"
#include "platform/values/automation_date.h"

namespace {

using tavinor::Currency;
using tavinor::Date;

struct Sample {
  Date einddatum;
  Date geboortedatum;
  Currency loon;
};

// Ten years × twenty wages from 500 to 10000 a month, in whole cents.
std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  for (int year = tavinor::calc::tables::kFirstYear; year <= tavinor::calc::tables::kLastYear; ++year) {
    const Date end = tavinor::EncodeDate(year, 6, 30);
    const Date born = tavinor::EncodeDate(year - 40, 3, 15);
    for (int i = 1; i <= 20; ++i) {
      const int64_t cents = int64_t{50000} * i + 123;
      samples.push_back({end, born, Currency::FromRaw(cents * 100)});
    }
  }
  return samples;
}

void BM_BerekenLb2001Month(benchmark::State& state) {
  const std::vector<Sample> samples = Samples();
  std::size_t next = 0;
  for (auto _ : state) {
    const Sample& s = samples[next];
    next = next + 1 == samples.size() ? 0 : next + 1;
    Currency labour_credit;
    const tavinor::calc::TableTaxArgs args{
        .tijdvak = 3, .tariefgroep = 1, .einddatum = s.einddatum, .geboortedatum = s.geboortedatum};
    benchmark::DoNotOptimize(tavinor::calc::BerekenLb2001(args, s.loon, labour_credit));
    benchmark::DoNotOptimize(labour_credit);
  }
  state.counters["calls_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BerekenLb2001Month);

}  // namespace

BENCHMARK_MAIN();
