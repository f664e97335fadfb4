// rovena: builds wage tax returns with the Rovena automation server, the way
// a payroll program does, from a return in JSON form.
//
// Exit status 0 on success, 1 on bad input or a failure, 2 on bad usage.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/client.h"
#include "platform/automation/text.h"
#include "platform/ui/message_service.h"
#include "return_data/automation/rovena_interfaces.h"
#include "tools/rovena/json.h"
#include "tools/rovena/return_filler.h"

namespace {

using namespace tavinor;
using namespace tavinor::rovena::cli;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText = R"(usage: rovena build [FILE|-] [--json] [--db DIR]
       rovena sent ID [--db DIR]
       rovena clear --db DIR --yes
       rovena clear-periode N LHNR [--db DIR]

build          reads one return as JSON (from FILE, or standard input for - or
               no FILE), fills it through Rovena's automation interfaces, has
               the message built, writes the XML message to standard output
               and then stores the return (a failed write stores nothing).
               With --json it writes
               {"ok": true, "BerichtID": n, "TotaalGeneraal": n,
                "Correcties": "...", "Xml": "..."} instead, with a list
               "warnings" before "Xml" when there are any.
sent           marks the stored return with that BerichtID as sent: it becomes
               the reference for the corrections of later returns.
clear          deletes every stored return in DIR, sent ones included; --yes
               confirms it.
clear-periode  deletes the unsent returns of payroll tax number LHNR whose
               BerichtID is below N.
--db DIR       the database folder (default: the current directory). Only
               build makes a new store; the other commands need one.

The return in JSON: members of IRovenaXtd, a list "collectieven" of
ILACollectief members and a list "werknemers" of ILAWerknemer members, each
with a list "nominatieven" of ILANominatief members. Names are matched without
regard to case; each value must be of its member's kind: true or false,
whole numbers, counts (AantSV, AantVerlU) of 0 or more, dates "YYYY-MM-DD",
amounts as numbers or decimal texts with at most four decimals (taken
exactly), texts. A return needs LhNr, NmIp, PeriodeID and the collective
record of its own period; every employee a sofinr of 7 to 9 digits (one that
fails the eleven-check is built, with a warning). Example:

  {"LhNr": "123456789L01", "NmIp": "Bakkerij De Korenschoof", "PeriodeID": 2,
   "collectieven": [{"PeriodeID": 2, "DatAanvTv": "2011-02-01",
                     "DatEindTv": "2011-02-28", "TotLnLbPh": 2800,
                     "IngLbPh": 700, "TotTeBet": 1000}],
   "werknemers": [{"sofinr": "111222333", "NumIV": 1, "SignNm": "Jansen",
                   "DatAanv": "2010-01-01", "SrtIV": 15, "CdAard": 1,
                   "CDBepTd": "F", "LbTab": "010", "CdZvw": "K", "Gesl": 1,
                   "nominatieven": [{"PeriodeID": 2, "DatAanvTv": "2011-02-01",
                                     "DatEindTv": "2011-02-28",
                                     "LnLbPh": "2000.10", "AantSV": 20}]}]}

Rovena must be registered first: regsvr register .../librovena.so
)";

int Usage() {
  std::fputs(kUsageText, stderr);
  return kUsage;
}

// Every message box the server shows goes to standard error; crash report
// notices are kept so that a failed build can say what went wrong.
class Messages {
 public:
  Messages()
      : previous_(ui::InstallHandler([this](const ui::Message& m) {
          std::fprintf(stderr, "%s: %s\n", m.caption.c_str(), m.text.c_str());
          shown_.push_back(m);
          return ui::SafeAnswer(m.buttons);
        })) {}
  ~Messages() { ui::InstallHandler(std::move(previous_)); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // The error message of the last crash report shown, or "".
  std::string LastCrashMessage() const {
    const std::string prefix = "Er is een foutrapport gemaakt: ";
    for (auto m = shown_.rbegin(); m != shown_.rend(); ++m) {
      if (m->text.rfind(prefix, 0) != 0) continue;
      std::ifstream report(m->text.substr(prefix.size()));
      std::string line;
      while (std::getline(report, line)) {
        if (line.rfind("message", 0) == 0 && line.find(": ") != std::string::npos) {
          return line.substr(line.find(": ") + 2);
        }
      }
    }
    return "";
  }

 private:
  std::vector<ui::Message> shown_;
  ui::Handler previous_;
};

struct Options {
  std::vector<std::string> arguments;
  std::optional<std::string> db;
  bool json = false;
  bool yes = false;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--db") {
      if (i + 1 >= argc) return std::nullopt;
      options.db = argv[++i];
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--yes") {
      options.yes = true;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-" &&
               !(argument[1] >= '0' && argument[1] <= '9')) {
      return std::nullopt;
    } else {
      options.arguments.push_back(argument);
    }
  }
  return options;
}

// The table files of a store; opening a folder without them makes them.
constexpr const char* kTableFiles[] = {"Aangiften.nx1", "Werknemers.nx1", "Nominatieven.nx1",
                                       "Collectieven.nx1"};

enum class Store { MayCreate, MustExist };

// Opens the return object on the database folder (the server's store is
// the current directory). Only a build may make a new store there.
automation::ComPtr<IDispatch> OpenReturn(const Options& options, Store store = Store::MustExist) {
  const std::string folder = options.db.value_or(".");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw std::runtime_error("database folder " + folder + " does not exist");
  }
  if (store == Store::MustExist) {
    for (const char* file : kTableFiles) {
      if (!std::filesystem::exists(std::filesystem::path(folder) / file, error)) {
        throw std::runtime_error("no return store in " + folder + ": " + file + " is missing");
      }
    }
  }
  if (options.db) std::filesystem::current_path(*options.db);
  try {
    return automation::Create<IDispatch>("Rovena.RovenaXtd");
  } catch (const automation::Error& e) {
    throw std::runtime_error(std::string("cannot create Rovena.RovenaXtd: ") + e.what());
  }
}

std::string ReadInput(const std::string& file) {
  FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  if (failed) throw std::runtime_error("cannot read " + file);
  return text;
}

int32_t ParseInt(const std::string& text, const char* what) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw InputError(std::string(what) + ": " + text + " is not a whole number");
  }
  return value;
}

// Writes the text as UTF-8, a piece at a time (a message of many employees
// is large); as a JSON string literal when quoted.
void WriteText(std::u16string_view text, bool quoted) {
  constexpr size_t kPiece = 1 << 16;
  if (quoted) std::fputc('"', stdout);
  while (!text.empty()) {
    size_t size = std::min(kPiece, text.size());
    if (size < text.size() && text[size - 1] >= 0xD800 && text[size - 1] < 0xDC00) ++size;  // keep a pair whole
    std::string piece = automation::ToUtf8(text.substr(0, size));
    if (quoted) {
      piece = JsonQuote(piece);
      std::fwrite(piece.data() + 1, 1, piece.size() - 2, stdout);
    } else {
      std::fwrite(piece.data(), 1, piece.size(), stdout);
    }
    text.remove_prefix(size);
  }
  if (quoted) std::fputc('"', stdout);
}

// Writes everything buffered for standard output and, for a file, to the
// disk; false with errno set when that fails.
bool OutputDelivered() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return false;
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode) && fsync(STDOUT_FILENO) != 0) return false;
  return true;
}

void WriteWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "rovena: warning: %s\n", warning.c_str());
}

int Build(const Options& options, const Messages& messages) {
  if (options.arguments.size() > 1) return Usage();
  const std::string file = options.arguments.empty() ? "-" : options.arguments[0];
  automation::ComPtr<IDispatch> aangifte;
  std::vector<std::string> warnings;
  {
    JsonValue document;
    try {
      document = ParseJson(ReadInput(file));
    } catch (const JsonError& e) {
      throw InputError((file == "-" ? std::string("standard input") : file) + ", " + e.what());
    }
    aangifte = OpenReturn(options, Store::MayCreate);
    warnings = FillReturn(aangifte.Get(), document);
  }  // the document is no longer needed while the message is built

  // The return is kept only once its message has been written out: the save
  // stays open until then, and a failed write (or a kill) undoes it.
  const automation::ComPtr<IRovenaSaveControl> control = aangifte.As<IRovenaSaveControl>();
  if (!control) throw std::runtime_error("this Rovena cannot hold a save until the message is written");
  IDispatch* const save = control.Get();
  automation::Put(save, "HoldSave", automation::Variant(true));

  automation::Variant message = automation::Get(aangifte.Get(), "Xml");
  if (message.type() != VT_BSTR) message = message.ChangedTo(VT_BSTR);
  const std::u16string_view xml = automation::View(message.get().bstrVal);
  if (xml.empty()) {
    const std::string why = messages.LastCrashMessage();
    throw std::runtime_error("the message could not be built" + (why.empty() ? std::string() : ": " + why) +
                             "; nothing was stored");
  }
  WriteWarnings(warnings);
  if (!options.json) {
    WriteText(xml, false);
    if (xml.back() != u'\n') std::fputc('\n', stdout);
  } else {
    const int32_t id = automation::Get(aangifte.Get(), "BerichtID").ToInt();
    const int32_t total = automation::Get(aangifte.Get(), "TotaalGeneraal").ToInt();
    const std::string corrections = automation::Get(aangifte.Get(), "Correcties").ToText();
    std::printf("{\"ok\": true, \"BerichtID\": %d, \"TotaalGeneraal\": %d, \"Correcties\": %s, ", id, total,
                JsonQuote(corrections).c_str());
    if (!warnings.empty()) {
      std::fputs("\"warnings\": [", stdout);
      for (size_t i = 0; i < warnings.size(); ++i) {
        std::printf("%s%s", i == 0 ? "" : ", ", JsonQuote(warnings[i]).c_str());
      }
      std::fputs("], ", stdout);
    }
    std::fputs("\"Xml\": ", stdout);
    WriteText(xml, true);
    std::fputs("}\n", stdout);
  }
  if (!OutputDelivered()) {
    const std::string why = std::strerror(errno);
    automation::Call(save, "DiscardHeldSave");
    throw std::runtime_error("cannot write the output: " + why + "; nothing was stored");
  }
  try {
    automation::Call(save, "CommitHeldSave");
  } catch (const automation::Error& e) {
    // The answer is out already: no second one on standard output.
    std::fprintf(stderr, "rovena: the message was written, but the return could not be stored: %s\n", e.what());
    return kFailure;
  }
  return 0;
}

int Sent(const Options& options) {
  if (options.arguments.size() != 1) return Usage();
  const int32_t id = ParseInt(options.arguments[0], "ID");
  automation::ComPtr<IDispatch> aangifte = OpenReturn(options);
  if (!automation::Call(aangifte.Get(), "BerichtIsVerzonden", {automation::Variant(id)}).ToBool()) {
    throw InputError("no stored return has BerichtID " + std::to_string(id));
  }
  std::printf("Return %d is marked as sent.\n", id);
  return 0;
}

int Clear(const Options& options) {
  if (!options.arguments.empty()) return Usage();
  if (!options.db) {
    std::fputs("rovena: clear needs --db DIR, the folder of the store to empty\nTry 'rovena --help'.\n", stderr);
    return kUsage;
  }
  if (!options.yes) {
    throw std::runtime_error("clear deletes every stored return in " + *options.db +
                             ", sent ones included; give --yes to do so");
  }
  automation::ComPtr<IDispatch> aangifte = OpenReturn(options);
  automation::Call(aangifte.Get(), "ClearDB");
  std::printf("Every stored return was deleted.\n");
  return 0;
}

int ClearPeriode(const Options& options) {
  if (options.arguments.size() != 2) return Usage();
  const int32_t below = ParseInt(options.arguments[0], "N");
  automation::ComPtr<IDispatch> aangifte = OpenReturn(options);
  automation::Call(aangifte.Get(), "ClearPeriode",
                   {automation::Variant(below), automation::Variant(std::string_view(options.arguments[1]))});
  std::printf("Unsent returns of %s below BerichtID %d were deleted.\n", options.arguments[1].c_str(), below);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return Usage();
  const Messages messages;
  try {
    int status = kUsage;
    if (command == "build") status = Build(*options, messages);
    else if (command == "sent") status = Sent(*options);
    else if (command == "clear") status = Clear(*options);
    else if (command == "clear-periode") status = ClearPeriode(*options);
    else return Usage();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "rovena: cannot write the output: %s\n", std::strerror(errno));
      return kFailure;
    }
    return status;
  } catch (const std::exception& e) {
    if (options->json && command == "build") {
      std::printf("{\"ok\": false, \"error\": %s}\n", JsonQuote(e.what()).c_str());
    }
    std::fprintf(stderr, "rovena: %s\n", e.what());
    return kFailure;
  }
}
