// Speed of `kalvor calc --jsonl` against the engine alone, with every result
// written and with the twenty a payroll program wants (--fields).
//
// Makes N payslip cases (default 10000: monthly, four-weekly and weekly
// periods of 2008 to 2012, salaries of 1200 to 7000, one in eight entered as
// a net amount, holiday allowance, pension with franchise and maximum, a
// Zvw contribution), then measures in one run:
//   - the engine alone: the same cases entered on one calculation object
//     (ClearData and cleared collections between them), PercentagesBerekenen,
//     BerekenLb and the main results read;
//   - the kalvor program on the same cases as JSON Lines, through the
//     registered libkalvor.so, started as a payroll program starts it (no
//     shell), output thrown away: once writing every result, once with
//     --fields and twenty results.
// All run on the processor the benchmark started on (on a shared machine
// processors can differ in speed by a third). Each is run three times and
// keeps its best; the ratio is the cost of the automation and JSON layers
// and of starting the program. Goals: at most 2.0 with every result written
// (261 values read late bound cost more than half the engine), at most 1.3
// with twenty. The ratio of the processor times (user and system) is shown
// beside each.
//
// Usage: calc_automation_kalvor_bench [N]   (KALVOR_PROGRAM and KALVOR_LIBRARY
// default to the build's own files)
//        calc_automation_kalvor_bench N --write-cases FILE
//        writes the cases only, for a profiler run of the program

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calc/engine/zorb_lb.h"
#include "platform/automation/client.h"
#include "platform/automation/error_info.h"
#include "platform/ui/message_service.h"
#include "platform/values/automation_date.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tavinor::calc;

struct Case {
  int tijdvak;
  int year;
  int month;
  int day;
  int birth_year;
  double salary;
  int bnw;
  double dagen;
};

std::vector<Case> MakeCases(int count) {
  std::vector<Case> cases;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  const int periods[] = {3, 3, 3, 2, 1};
  for (int i = 0; i < count; ++i) {
    Case c;
    c.tijdvak = periods[next(5)];
    c.year = 2008 + static_cast<int>(next(5));
    c.month = 1 + static_cast<int>(next(12));
    c.day = 28;
    c.birth_year = 1950 + static_cast<int>(next(40));
    const double monthly = 1200 + next(5800);
    c.salary = c.tijdvak == 3 ? monthly : c.tijdvak == 2 ? monthly * 12 / 13 : monthly * 12 / 52;
    c.bnw = next(8) == 0 ? 1 : 0;
    if (c.bnw == 1) c.salary *= 0.7;  // a net amount
    c.salary = std::round(c.salary * 100) / 100;
    c.dagen = c.tijdvak == 3 ? 21.75 : c.tijdvak == 2 ? 20 : 5;
    cases.push_back(c);
  }
  return cases;
}

std::string Date(int year, int month, int day) {
  char text[16];
  snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string Json(const Case& c) {
  char salary[32];
  *std::to_chars(salary, salary + sizeof salary - 1, c.salary).ptr = 0;
  return std::string("{\"inputs\":{\"Tijdvak\":") + std::to_string(c.tijdvak) + ",\"Einddatum\":\"" +
         Date(c.year, c.month, c.day) + "\",\"Geboortedatum\":\"" + Date(c.birth_year, 6, 15) +
         "\",\"Tariefgroep\":1,\"DagenSvw\":" + std::to_string(c.dagen) +
         ",\"Jaarloon\":36000,\"UrenPwk\":38},"
         "\"fixed\":[{\"Naam\":\"Salaris\",\"waarde\":" + salary + ",\"BNW\":" + std::to_string(c.bnw) +
         ",\"LoonSvwFactor\":1,\"LoonLbFactor\":1,\"NettoloonFactor\":1,\"WgLastenFactor\":1}],"
         "\"relative\":["
         "{\"Naam\":\"Vakantiegeld\",\"Percentage\":8,\"LoonSvwFactor\":1,\"LoonLbFactor\":1,"
         "\"NettoloonFactor\":1,\"WgLastenFactor\":1,\"bases\":[{\"Id\":1,\"Groep\":0}]},"
         "{\"Naam\":\"Pensioen\",\"Percentage\":5.5,\"Franchise\":13500,\"Max_Loon\":49000,"
         "\"LoonSvwFactor\":-1,\"LoonLbFactor\":-1,\"NettoloonFactor\":-1,"
         "\"bases\":[{\"Id\":1,\"Groep\":0},{\"Id\":2,\"Groep\":0}]},"
         "{\"Naam\":\"Bijdrage Zvw\",\"Percentage\":7.75,\"Max_Loon\":33427,\"LoonLbFactor\":1,"
         "\"WgLastenFactor\":1,\"bases\":[{\"zvw\":true}]}]}";
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// User and system time of this process, or of its ended children.
double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct ProgramTimes {
  double wall = -1;       // -1 when the program failed
  double processor = -1;  // user and system time
};

volatile double gSink = 0;

// The engine alone: the same entries, calculation and main results.
ProgramTimes EngineSeconds(const std::vector<Case>& cases) {
  TZorbLb z;
  const double processor_before = ProcessorSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  for (const Case& c : cases) {
    z.ClearData();
    z.VCColl().Clear();
    z.RCColl().Clear();
    z.Tijdvak = c.tijdvak;
    z.SetEinddatum(tavinor::EncodeDate(c.year, c.month, c.day));
    z.GeboorteDatum = tavinor::EncodeDate(c.birth_year, 6, 15);
    z.Tariefgroep = 1;
    z.DagenSvw = c.dagen;
    z.Jaarloon = 36000;
    z.UrenPwk = 38;
    TVastComponent& salaris = z.AddVasteComponentMetFactoren(1, 1, 1, 1);
    salaris.Naam = "Salaris";
    salaris.Waarde = c.salary;
    salaris.BNW = c.bnw;
    TRelatiefComponent& vakantiegeld = z.AddRelatieveComponentMetFactoren(1, 1, 1, 1);
    vakantiegeld.Naam = "Vakantiegeld";
    vakantiegeld.SetPercentage(8);
    vakantiegeld.AddgrondslagMetparams(salaris.Id, 0, 100);
    TRelatiefComponent& pensioen = z.AddRelatieveComponentMetFactoren(-1, -1, -1, 0);
    pensioen.Naam = "Pensioen";
    pensioen.SetPercentage(5.5);
    pensioen.Franchise = 13500;
    pensioen.Max_Loon = 49000;
    pensioen.AddgrondslagMetparams(salaris.Id, 0, 100);
    pensioen.AddgrondslagMetparams(vakantiegeld.Id, 0, 100);
    TRelatiefComponent& zvw = z.AddRelatieveComponentMetFactoren(0, 1, 0, 1);
    zvw.Naam = "Bijdrage Zvw";
    zvw.SetPercentage(7.75);
    zvw.Max_Loon = 33427;
    zvw.AddLoonZvwGrondslag();
    z.PercentagesBerekenen();
    z.BerekenLb();
    gSink = gSink + z.LbNormaal() + z.Nettoloon() + z.Wglasten() + pensioen.Premie();
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), ProcessorSeconds(RUSAGE_SELF) - processor_before};
}

// Twenty results a payroll program puts on a payslip and in its books.
constexpr const char* kTwentyFields =
    "LoonSvw,LoonLbNormaal,LbNormaal,LoonLbByz,LbByz,Nettoloon,WgLasten,LoonZvw,Arbeidskorting,Brutoloon,"
    "Minimumloon,Tijdfactor,PctLbByz,PctEhBruto,PctEhEnkel,AfLaagWaarde,AfWerkWaarde,AfSchoolWaarde,"
    "AfKinderWaarde,Tabelkleur";

// The kalvor program on the cases file, with more arguments, started
// directly (a shell in between would be timed with it), its output thrown
// away.
ProgramTimes ProgramSeconds(const std::string& program, const std::string& cases,
                            const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program, "calc", "--jsonl"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.push_back(cases);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const double processor_before = ProcessorSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  pid_t child = 0;
  const bool started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  int status = 0;
  const bool ended = started && waitpid(child, &status, 0) == child;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  // Exit status 1 means a case failed: the measurement would not be fair.
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {seconds, ProcessorSeconds(RUSAGE_CHILDREN) - processor_before};
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
  if (argc > 3 && std::string(argv[2]) == "--write-cases") {
    std::ofstream out(argv[3]);
    for (const Case& c : MakeCases(count)) out << Json(c) << '\n';
    return out ? 0 : 1;
  }
  // One processor for both measurements; the program inherits it.
  const int cpu = sched_getcpu();
  if (cpu >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  const char* program_env = getenv("KALVOR_PROGRAM");
  const char* library_env = getenv("KALVOR_LIBRARY");
  const std::string program = program_env ? program_env : KALVOR_PROGRAM;
  const std::string library = library_env ? library_env : KALVOR_LIBRARY;
  tavinor::ui::InstallHandler([](const tavinor::ui::Message& m) { return tavinor::ui::SafeAnswer(m.buttons); });

  char pattern[] = "/tmp/kalvor-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::filesystem::path folder = pattern;
  setenv("AUTOMATION_REGISTRY", (folder / "registry.ini").c_str(), 1);
  if (FAILED(tavinor::automation::RegisterServerLibrary(library, false))) {
    const auto info = tavinor::automation::TakeErrorInfo();
    fprintf(stderr, "cannot register %s: %s\n", library.c_str(), info ? info->description.c_str() : "");
    return 2;
  }

  const std::vector<Case> cases = MakeCases(count);
  const std::string file = (folder / "cases.jsonl").string();
  {
    std::ofstream out(file);
    for (const Case& c : cases) out << Json(c) << '\n';
  }

  // The best of three rounds of each; in each round the three measurements
  // follow each other, so that a busy moment does not favour one of them.
  ProgramTimes engine{1e9, 1e9};
  struct Client {
    const char* name;
    std::vector<std::string> arguments;
    double goal;
    ProgramTimes best{1e9, 1e9};
  } clients[] = {
      {"kalvor calc --jsonl (every result)", {}, 2.0},
      {"kalvor calc --jsonl --fields (twenty)", {"--fields", kTwentyFields}, 1.3},
  };
  for (int round = 0; round < 3; ++round) {
    const ProgramTimes engine_times = EngineSeconds(cases);
    engine.wall = std::min(engine.wall, engine_times.wall);
    engine.processor = std::min(engine.processor, engine_times.processor);
    for (Client& client : clients) {
      const ProgramTimes times = ProgramSeconds(program, file, client.arguments);
      if (times.wall < 0) {
        fprintf(stderr, "%s failed on the cases\n", client.name);
        return 1;
      }
      client.best.wall = std::min(client.best.wall, times.wall);
      client.best.processor = std::min(client.best.processor, times.processor);
    }
  }
  std::filesystem::remove_all(folder);
  printf("Payslips: %d (best of 3 runs each, on processor %d)\n", count, cpu);
  printf("%-40s %10.0f payslips/s\n", "Engine alone (baseline)", count / engine.wall);
  for (const Client& client : clients) printf("%-40s %10.0f payslips/s\n", client.name, count / client.best.wall);
  for (const Client& client : clients) {
    // Processor time against processor time: the same on a busy machine,
    // where the wall times also count the waits for the processor.
    printf("Processor time %s / engine: %.2f\n", client.name, client.best.processor / engine.processor);
    printf("Ratio %s / engine time: %.2f (goal <= %.2f)\n", client.name, client.best.wall / engine.wall,
           client.goal);
  }
  return 0;
}
