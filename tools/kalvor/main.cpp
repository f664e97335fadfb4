// kalvor: computes payslips with the Kalvor automation server, as a payroll
// program does, from JSON cases. Exit status 0 when every case was
// computed, 1 when a case failed, 2 on bad usage, unreadable input or
// results that could not be written.
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/command_line/command_line.h"
#include "platform/json/relayout.h"
#include "platform/progress/progress.h"
#include "tools/kalvor/case_runner.h"

namespace {

// This is the app's description, and kHelp becomes its footer, so both appear in --help.
constexpr const char* kDescription = R"(kalvor: computes payslips with the Kalvor wage tax automation server.

  kalvor calc [FILE|-]          one JSON case in, one JSON result out
  kalvor calc --jsonl [FILE|-]  JSON Lines: one case a line (empty lines skipped),
                                one result line per case
  kalvor calc --fields LbNormaal,Nettoloon,WgLasten [--jsonl] [FILE|-]
                                only these results, in this order
)";

constexpr const char* kHelp = R"(Computes the pay of one employee for one pay period with Kalvor.Kalvor, the
wage tax automation server (register it first: regsvr register libkalvor.so).
Every value is set by its member name, late bound, exactly as a payroll
program does; then PercentagesBerekenen and ExecuteLB run and every readable
result is written. Without FILE, or with -, the case is read from standard
input. With --jsonl one object is reused for all lines (ClearData and empty
collections between cases; inputs a case wrote are set back).

A case:
  {"id":       any JSON value,              optional; the result echoes it first
   "inputs":   {member: value, ...},       properties of IKalvor; Einddatum and
                                             Geboortedatum are required
   "fixed":    [{member: value, ...}, ...],  each added with AddVasteComponent
   "relative": [{member: value, ..., "bases": [base, ...]}, ...]
                                             each added with AddRelatieveComponent
   "overrides": {member: value, ...}}        IKalvor properties set after
                                             PercentagesBerekenen (e.g. PctLbByz)
  Member names are the automation names (Tijdvak, Einddatum, Geboortedatum,
  Tariefgroep, waarde, LoonSvwFactor, Percentage, ...), in any case. Values:
  numbers, true/false, texts, dates as "YYYY-MM-DD". Percentages in percent.
  A base is {"svw": true} (the SVW wage), {"zvw": true} (the Zvw wage),
  {"nominaal": amount}, or {"Id": n, "Groep": n, "Percentage": p} pointing at
  another component; any IRelatiefComponent property may be added.

A result:
  {"id": the case's id, "ok": true, "results": {every readable IKalvor
   property}, "messages": [the MeldingItem lines], "fixed": [{every
   IVastComponent property}], "relative": [{every IRelatiefComponent
   property}], "boxes": [texts of the message boxes the library showed]}
  With --fields NAME,NAME,... only the IKalvor properties named (any case,
  written as the interface spells them) go into "results", in the order
  named, and "fixed" and "relative" are left out:
    kalvor calc --fields LoonLbNormaal,LbNormaal,Nettoloon,WgLasten payslip.json
    {"ok": true, "results": {"LoonLbNormaal": 3339.55, "LbNormaal": 965.16,
     "Nettoloon": 2158.51, "WgLasten": 3455.88}, "messages": [], "boxes": []}
  A name that is no property of IKalvor is refused (exit status 2).
  A case that cannot be computed (bad JSON, an unknown member, a value of
  the wrong type, a member that fails) gives
  {"ok": false, "error": "fixed[0].waarde: expected a number, got \"12,50\""}.
  A case during which the library showed a message box (an internal error,
  an Einddatum outside 2003-2012, an unknown Tijdvak, ...) is no payslip:
  "ok" is false, "error" holds the box texts, and the figures stay under
  "results" for inspection. With --jsonl an error begins with the number of
  its input line ("line 3: ...").

Example (tools/kalvor/examples/payslip.json): a monthly salary of 3000.00 in
June 2011 with a holiday allowance of 8 %, a pension premium of 5.5 % above a
franchise, and the Zvw contribution the employer pays:
  {
    "inputs": {
      "Tijdvak": 3,
      "Einddatum": "2011-06-30",
      "Geboortedatum": "1975-04-12",
      "Tariefgroep": 1,
      "DagenSvw": 21.75,
      "Jaarloon": 36000,
      "UrenPwk": 38
    },
    "fixed": [
      {"Naam": "Salaris", "waarde": 3000,
       "LoonSvwFactor": 1, "LoonLbFactor": 1, "NettoloonFactor": 1, "WgLastenFactor": 1}
    ],
    "relative": [
      {"Naam": "Vakantiegeld", "Percentage": 8,
       "LoonSvwFactor": 1, "LoonLbFactor": 1, "NettoloonFactor": 1, "WgLastenFactor": 1,
       "bases": [{"Id": 1, "Groep": 0}]},
      {"Naam": "Pensioen werknemer", "Percentage": 5.5, "Franchise": 13500, "Max_Loon": 49000,
       "LoonSvwFactor": -1, "LoonLbFactor": -1, "NettoloonFactor": -1,
       "bases": [{"Id": 1, "Groep": 0}, {"Id": 2, "Groep": 0}]},
      {"Naam": "Bijdrage Zvw", "Percentage": 7.75, "Max_Loon": 33427,
       "LoonLbFactor": 1, "WgLastenFactor": 1,
       "bases": [{"zvw": true}]}
    ]
  }
  Components are numbered from 1 in the order they are added (fixed, then
  relative), so the salary is Id 1, Groep 0.

The JSON Schema of a case: kalvor-case.schema.json (in share/tavinor, and
beside the sources in tools/kalvor).

With --jsonl at a terminal, standard error shows how many cases are done (of
how many, for a file), how fast and how long it will take; --quiet keeps it
silent. A pipe or a file never gets it.

Exit status: 0 every case computed, 1 a case failed, 2 bad usage, input
that cannot be read or results that cannot be written (a full disk, a
closed pipe). AUTOMATION_REGISTRY names the registry file.
)";

// The cases in a regular file, counted beforehand for the progress line;
// nullopt for standard input or anything that is read only once.
std::optional<uint64_t> CountCases(const std::string& path) {
  // Standard input cannot be read twice, so it gets no count.
  if (path.empty() || path == "-") return std::nullopt;
  std::error_code error;
  // The error_code overload reports failure instead of throwing. A pipe, a device or a missing
  // path gives nullopt, and the progress line then shows no total.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  uint64_t cases = 0;
  std::string line;
  while (std::getline(file, line)) {
    // Counts the lines the JSON Lines loop treats as cases. That loop drops a trailing CR and
    // skips lines holding only spaces and tabs, so CR counts as blank here as well.
    if (line.find_first_not_of(" \t\r") != std::string::npos) ++cases;
  }
  return cases;
}

// The input: a file, or standard input for "" and "-".
bool OpenInput(const std::string& path, std::ifstream& file, std::unique_ptr<char[]>& buffer, std::istream*& in) {
  if (path.empty() || path == "-") {
    in = &std::cin;
    return true;
  }
  // A file is read in large pieces: every piece is a system call.
  constexpr std::size_t kPiece = std::size_t{1} << 18;
  // The 256 KiB buffer (1 << 18 bytes) is installed before open so the stream uses it. The caller
  // owns it because the stream keeps only its address.
  buffer.reset(new char[kPiece]);
  file.rdbuf()->pubsetbuf(buffer.get(), static_cast<std::streamsize>(kPiece));
  file.open(path, std::ios::binary);
  if (!file) {
    // errno still holds the reason the open failed.
    std::cerr << "kalvor: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  in = &file;
  return true;
}

// Results that did not all reach standard output: said on standard error.
int OutputFailed(int error) {
  // An error of 0 means no system error was recorded, so a generic text is printed. Returns the
  // exit status for results that could not be written.
  std::cerr << "kalvor: cannot write the results: " << (error != 0 ? std::strerror(error) : "write error")
            << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Unties the C++ streams from C stdio, so cin and cout buffer on their own.
  std::ios::sync_with_stdio(false);
  // A reader that went away is a write error to report, not a silent end.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app(kDescription, "kalvor");
  tavinor::command_line::Prepare(app);
  app.footer(kHelp);
  // Exactly one subcommand is required, and calc is the only one added.
  app.require_subcommand(1, 1);
  CLI::App* calc = app.add_subcommand("calc", "compute payslips: one JSON case, or JSON Lines with --jsonl");
  bool jsonl = false;
  bool quiet = false;
  std::string path;
  calc->add_option("FILE", path, "the case(s) to compute; standard input when absent or -");
  calc->add_flag("--jsonl", jsonl, "JSON Lines: one case a line in, one result line per case out");
  calc->add_flag("-q,--quiet", quiet, "no progress line on a terminal");
  std::optional<std::string> field_names;
  calc->add_option("--fields", field_names, "only these IKalvor results, in this order (NAME,NAME,...)")
      ->type_name("NAME,...");
  // A status comes back when parsing already settled the outcome (help shown or bad usage), and
  // main exits with it.
  if (const std::optional<int> status = tavinor::command_line::Parse(app, argc, argv)) return *status;
  tavinor::kalvor::ResultFields fields;
  if (field_names) {
    try {
      // An invalid_argument from reading the list, such as a name that is no IKalvor property, is
      // reported as a usage error.
      fields = tavinor::kalvor::ResultFields(*field_names);
    } catch (const std::invalid_argument& e) {
      return tavinor::command_line::UsageError(app.get_name(), e.what());
    }
  }

  std::unique_ptr<char[]> input_buffer;  // outlives file, which reads into it
  std::ifstream file;
  std::istream* in = nullptr;
  // OpenInput has already printed the reason.
  if (!OpenInput(path, file, input_buffer, in)) return 2;

  try {
    // The runner is created inside the try, so a CallFailed from creating the object, as well as
    // one from a case, ends with the registration hint below.
    tavinor::kalvor::CaseRunner runner("Kalvor.Kalvor", std::move(fields));
    bool all_ok = true;
    if (jsonl) {
      // Results of a file's cases go out in large writes. A program that
      // feeds standard input line by line waits for each result, so there
      // every line goes out before the next is read.
      const bool line_by_line = in == &std::cin;
      constexpr std::size_t kOutputChunk = 1 << 16;
      std::string line;
      std::string output;
      // False (with errno) when the results could not be written.
      const auto write_output = [&output, line_by_line] {
        // errno is cleared so that, after a failed write, it holds only what this write set, for
        // OutputFailed to report.
        errno = 0;
        std::cout.write(output.data(), static_cast<std::streamsize>(output.size()));
        if (line_by_line) std::cout.flush();
        output.clear();
        // The stream state is sticky, so once a write has failed every later call also returns
        // false.
        return static_cast<bool>(std::cout);
      };
      // Only at a terminal: counting a file's cases costs a read of it.
      const bool progress_wanted = !quiet && isatty(STDERR_FILENO) != 0;
      tavinor::progress::ProgressLine progress("cases", progress_wanted ? CountCases(path) : std::nullopt, quiet);
      // Results going to the same terminal as the progress line need that line cleared first, or
      // the two would mix on screen.
      const bool output_on_terminal = progress.shown() && isatty(STDOUT_FILENO) != 0;
      int number = 0;
      while (std::getline(*in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;  // not a case
        // The runner is called on the left of &&, so every case still runs after a failed one;
        // all_ok only records whether any case failed.
        all_ok = runner.RunAppending(line, output, number) && all_ok;
        output += '\n';
        progress.Advance();
        // With a file, results pile up until at least 64 KiB (1 << 16 bytes) and go out in one
        // write. With standard input, each result is written and flushed at once.
        if (line_by_line || output.size() >= kOutputChunk) {
          if (output_on_terminal) progress.Clear();
          if (!write_output()) return OutputFailed(errno);
        }
      }
      if (output_on_terminal) progress.Clear();
      // Writes whatever remains after the last line, possibly nothing.
      if (!write_output()) return OutputFailed(errno);
      progress.Finish();
    } else {
      std::string text;
      char buffer[65536];
      while (in->read(buffer, sizeof buffer) || in->gcount() > 0) text.append(buffer, static_cast<size_t>(in->gcount()));
      const tavinor::kalvor::CaseResult result = runner.Run(text);
      all_ok = result.ok;
      // Indented for a reader, numbers with a point; the compact line
      // should it not read back.
      tavinor::json::JsonWriter indented(tavinor::json::JsonWriter::Layout::Indented,
                                         tavinor::json::JsonWriter::Form::Pointed);
      // Cleared so that a failure of the writes below reports its own errno.
      errno = 0;
      // Relayout returns false when the result cannot be read back as JSON, and the compact text
      // is then written as it came.
      if (tavinor::json::Relayout(result.json, indented)) {
        std::cout << indented.text() << '\n';
      } else {
        std::cout << result.json << '\n';
      }
    }
    // bad() is set only by a real read error; reaching the end of input sets eof and fail, which
    // are not reported.
    if (in->bad()) {
      std::cerr << "kalvor: reading " << (path.empty() ? "-" : path) << " failed\n";
      return 2;
    }
    // A stream that is still good has no error of its own, so errno is cleared to keep a stale
    // reason from being printed if the flush fails. A stream that already failed keeps the errno
    // of its failing write.
    if (std::cout) errno = 0;
    if (!std::cout.flush()) return OutputFailed(errno);
    return all_ok ? 0 : 1;
  } catch (const tavinor::kalvor::CallFailed& e) {
    std::cerr << "kalvor: " << e.what()
              << "\nRegister the library first: regsvr register <build>/calc/automation/libkalvor.so\n";
    return 2;
  }
}
