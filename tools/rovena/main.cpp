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
#include "platform/command_line/command_line.h"
#include "platform/json/writer.h"
#include "platform/automation/text.h"
#include "platform/ui/message_service.h"
#include "return_data/automation/rovena_interfaces.h"
#include "return_data/store/stored_returns.h"
#include "tools/rovena/json.h"
#include "tools/rovena/return_filler.h"

namespace {

using namespace tavinor;
using namespace tavinor::rovena;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr const char* kDescription = R"(rovena: builds, stores and lists wage tax returns with the Rovena automation server.

  rovena build [FILE|-] [--json] [--db DIR]
  rovena sent ID [--db DIR]
  rovena list [--db DIR] [--json]
  rovena clear --db DIR --yes
  rovena clear-periode N LHNR [--db DIR]
)";

constexpr const char* kUsageText = R"(build          reads one return as JSON (from FILE, or standard input for - or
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
list           lists the stored returns: BerichtID, payroll tax number,
               period, whether sent, and the total to pay (TotGen). With
               --json a list of {"BerichtID": n, "LhNr": "...",
               "PeriodeID": n, "DatAanvTv": "YYYY-MM-DD", "DatEindTv":
               "YYYY-MM-DD", "Verzonden": true|false, "TotaalGeneraal": n}.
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
fails the eleven-check is built, with a warning). The JSON Schema of a
return: rovena-return.schema.json (in share/tavinor, and beside the sources
in tools/rovena). Example:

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
Exit status 0 on success, 1 on bad input or a failure, 2 on bad usage.
)";

// Every message box the server shows goes to standard error; crash report
// notices are kept so that a failed build can say what went wrong.
class Messages {
 public:
  // The handler prints each message to standard error, records it in shown_, and answers with
  // SafeAnswer for its buttons. InstallHandler hands back the handler it replaces, and the
  // destructor puts that one back. Copies are deleted because the handler captures this.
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
    // Searches newest first. The text after this prefix is taken as a report path, and the report
    // is read for the first line that starts with "message" and holds ": ". A line "message: disk
    // full" yields "disk full". A report that cannot be opened, or has no such line, is skipped
    // for an older one.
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

// arguments holds the subcommand's two positional slots; a db left empty means the current
// directory.
struct Options {
  std::vector<std::string> arguments;
  std::optional<std::string> db;
  bool json = false;
  bool yes = false;
};

// The table files of a store; opening a folder without them makes them.
constexpr const char* kTableFiles[] = {"Aangiften.nx1", "Werknemers.nx1", "Nominatieven.nx1",
                                       "Collectieven.nx1"};

enum class Store { MayCreate, MustExist };

// Opens the return object on the database folder (the server's store is
// the current directory). Only a build may make a new store there.
automation::ComPtr<IDispatch> OpenReturn(const Options& options, Store store = Store::MustExist) {
  // The folder must exist for every command. For MustExist, all four table files must be there
  // too, so that opening the store does not create an empty one.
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
  // Changes the whole process's working directory, so any relative path used after this resolves
  // from the database folder.
  if (options.db) std::filesystem::current_path(*options.db);
  try {
    // A failure to create the object becomes a runtime_error that names the class.
    return automation::Create<IDispatch>("Rovena.RovenaXtd");
  } catch (const automation::Error& e) {
    throw std::runtime_error(std::string("cannot create Rovena.RovenaXtd: ") + e.what());
  }
}

// "-" reads standard input and leaves it open. Reading goes in 64 KiB blocks until fread returns
// 0, and ferror then tells a read error from end of file.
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

// from_chars must use up the whole text. Inputs like "", "12x", " 12", "+12" and values outside
// int32 all end in InputError.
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
    // A piece ending on a high surrogate (0xD800–0xDBFF) takes one more unit, so the pair is
    // converted together: 65536 units become 65537.
    if (size < text.size() && text[size - 1] >= 0xD800 && text[size - 1] < 0xDC00) ++size;  // keep a pair whole
    std::string piece = automation::ToUtf8(text.substr(0, size));
    if (quoted) {
      // JsonQuote's own quotes are cut from each piece so the pieces join into one string literal,
      // with the quotes written once around the whole text.
      piece = json::JsonQuote(piece);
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
  // Only a regular file is fsynced. Pipes and terminals stop at the flush, so the output is on
  // disk before Build commits the save.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return false;
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode) && fsync(STDOUT_FILENO) != 0) return false;
  return true;
}

void WriteWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "rovena: warning: %s\n", warning.c_str());
}

// Reads and fills the return, holds its save, has the XML built and writes it, then commits the
// save only if the output was delivered. Otherwise it discards the save.
int Build(const Options& options, const Messages& messages) {
  // An empty first argument means FILE was not given.
  const std::string file = options.arguments[0].empty() ? "-" : options.arguments[0];
  automation::ComPtr<IDispatch> aangifte;
  std::vector<std::string> warnings;
  {
    JsonValue document;
    try {
      // The input is read before OpenReturn may change the working directory, so a relative FILE
      // resolves from where rovena was started.
      document = ParseJson(ReadInput(file));
    } catch (const JsonError& e) {
      // A JSON fault becomes InputError, prefixed with the file name or "standard input".
      throw InputError((file == "-" ? std::string("standard input") : file) + ", " + e.what());
    }
    aangifte = OpenReturn(options, Store::MayCreate);
    warnings = FillReturn(aangifte.Get(), document);
  }  // the document is no longer needed while the message is built

  // The return is kept only once its message has been written out: the save
  // stays open until then, and a failed write (or a kill) undoes it.
  const automation::ComPtr<IRovenaSaveControl> control = aangifte.As<IRovenaSaveControl>();
  // As gives an empty pointer when the object lacks IRovenaSaveControl.
  if (!control) throw std::runtime_error("this Rovena cannot hold a save until the message is written");
  IDispatch* const save = control.Get();
  // Set before Xml is read, so the save is held rather than kept at once.
  automation::Put(save, "HoldSave", automation::Variant(true));

  automation::Variant message = automation::Get(aangifte.Get(), "Xml");
  // A non-string answer is converted to a BSTR before its text is viewed.
  if (message.type() != VT_BSTR) message = message.ChangedTo(VT_BSTR);
  const std::u16string_view xml = automation::View(message.get().bstrVal);
  // An empty message counts as a failed build. The reason from the last crash report is added when
  // one was shown, as in "the message could not be built: disk full; nothing was stored".
  if (xml.empty()) {
    const std::string why = messages.LastCrashMessage();
    throw std::runtime_error("the message could not be built" + (why.empty() ? std::string() : ": " + why) +
                             "; nothing was stored");
  }
  // Warnings reach standard error only once a message exists. In JSON mode they are also listed in
  // the answer.
  WriteWarnings(warnings);
  if (!options.json) {
    WriteText(xml, false);
    // A newline is added only when the XML does not already end with one.
    if (xml.back() != u'\n') std::fputc('\n', stdout);
  } else {
    const int32_t id = automation::Get(aangifte.Get(), "BerichtID").ToInt();
    const int32_t total = automation::Get(aangifte.Get(), "TotaalGeneraal").ToInt();
    const std::string corrections = automation::Get(aangifte.Get(), "Correcties").ToText();
    json::JsonWriter out(json::JsonWriter::Layout::Spaced);
    out.BeginObject();
    out.Key("ok");
    out.Boolean(true);
    out.Key("BerichtID");
    out.Integer(id);
    out.Key("TotaalGeneraal");
    out.Integer(total);
    out.Key("Correcties");
    out.String(corrections);
    if (!warnings.empty()) {
      out.Key("warnings");
      out.BeginArray();
      for (const std::string& warning : warnings) out.String(warning);
      out.EndArray();
    }
    // The message can be large: it goes out in pieces after the rest.
    out.Key("Xml");
    // The writer's text so far, up to the "Xml" key, goes out first. The XML follows in pieces,
    // and the closing brace is written by hand instead of through EndObject.
    std::fwrite(out.text().data(), 1, out.text().size(), stdout);
    WriteText(xml, true);
    std::fputs("}\n", stdout);
  }
  if (!OutputDelivered()) {
    // errno is captured before DiscardHeldSave, which could change it.
    const std::string why = std::strerror(errno);
    automation::Call(save, "DiscardHeldSave");
    throw std::runtime_error("cannot write the output: " + why + "; nothing was stored");
  }
  try {
    // Committed only after the output reached standard output, or the disk for a file.
    automation::Call(save, "CommitHeldSave");
  } catch (const automation::Error& e) {
    // The answer is out already: no second one on standard output.
    std::fprintf(stderr, "rovena: the message was written, but the return could not be stored: %s\n", e.what());
    // Returns instead of throwing, so main does not print a JSON error object after the answer
    // already written.
    return kFailure;
  }
  return 0;
}

int Sent(const Options& options) {
  // ParseInt rejects a bad ID before any store is opened.
  const int32_t id = ParseInt(options.arguments[0], "ID");
  automation::ComPtr<IDispatch> aangifte = OpenReturn(options);
  // A false answer is reported as no stored return having that ID.
  if (!automation::Call(aangifte.Get(), "BerichtIsVerzonden", {automation::Variant(id)}).ToBool()) {
    throw InputError("no stored return has BerichtID " + std::to_string(id));
  }
  std::printf("Return %d is marked as sent.\n", id);
  return 0;
}

int Clear(const Options& options) {
  // Without --db this is a usage error, so clear never empties the current directory by default.
  if (!options.db) return command_line::UsageError("rovena", "clear needs --db DIR, the folder of the store to empty");
  // Nothing is opened or deleted unless --yes was given.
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
  // N must be a whole number. LHNR is passed on as text unchanged.
  const int32_t below = ParseInt(options.arguments[0], "N");
  automation::ComPtr<IDispatch> aangifte = OpenReturn(options);
  automation::Call(aangifte.Get(), "ClearPeriode",
                   {automation::Variant(below), automation::Variant(std::string_view(options.arguments[1]))});
  std::printf("Unsent returns of %s below BerichtID %d were deleted.\n", options.arguments[1].c_str(), below);
  return 0;
}

int List(const Options& options) {
  // The store is read directly rather than through the automation server, so the working directory
  // stays as it is.
  const std::vector<return_data::StoredReturn> returns = return_data::ListStoredReturns(options.db.value_or("."));
  if (options.json) {
    // One return a line.
    std::fputs("[", stdout);
    json::JsonWriter out(json::JsonWriter::Layout::Spaced);
    for (size_t i = 0; i < returns.size(); ++i) {
      const return_data::StoredReturn& r = returns[i];
      out.BeginObject();
      out.Key("BerichtID");
      out.Integer(r.id);
      out.Key("LhNr");
      out.String(r.lh_nr);
      out.Key("PeriodeID");
      out.Integer(r.periode_id);
      out.Key("DatAanvTv");
      out.String(r.dat_aanv_tv);
      out.Key("DatEindTv");
      out.String(r.dat_eind_tv);
      out.Key("Verzonden");
      out.Boolean(r.verzonden);
      out.Key("TotaalGeneraal");
      // An empty stored total becomes null. Otherwise its text is copied as the raw JSON number,
      // unchanged.
      if (r.tot_gen.empty()) {
        out.Null();
      } else {  // the stored amount as it stands
        char* p = out.Raw(r.tot_gen.size());
        out.EndRaw(std::copy(r.tot_gen.begin(), r.tot_gen.end(), p));
      }
      out.EndObject();
      // Each object goes on its own line, with a comma before every one but the first. The writer
      // is cleared so the next object starts empty, which gives "[\n  {...},\n  {...}\n]".
      std::printf("%s\n  %s", i == 0 ? "" : ",", std::string(out.text()).c_str());
      out.Clear();
    }
    // An empty list prints as "[]".
    std::fputs(returns.empty() ? "]\n" : "\n]\n", stdout);
    return 0;
  }
  if (returns.empty()) {
    std::printf("No stored returns in %s.\n", options.db.value_or(".").c_str());
    return 0;
  }
  std::printf("%-9s  %-14s  %-7s  %-24s  %-4s  %s\n", "BerichtID", "LhNr", "Periode", "Tijdvak", "Sent",
              "Total to pay");
  for (const return_data::StoredReturn& r : returns) {
    const std::string period = r.dat_aanv_tv + " - " + r.dat_eind_tv;
    // "?" stands for a total the store does not have.
    std::printf("%-9d  %-14s  %-7d  %-24s  %-4s  %s\n", r.id, r.lh_nr.c_str(), r.periode_id, period.c_str(),
                r.verzonden ? "yes" : "no", r.tot_gen.empty() ? "?" : r.tot_gen.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // "rovena help" as older scripts call it.
  if (argc == 2 && std::string(argv[1]) == "help") argv[1] = const_cast<char*>("--help");
  CLI::App app(kDescription, "rovena");
  command_line::Prepare(app);
  app.footer(kUsageText);
  app.require_subcommand(1, 1);
  Options options;
  // Sets db only when --db is given, so value_or(".") sees an unset option otherwise.
  const auto db = [&options](CLI::App* command) {
    command->add_option_function<std::string>("--db", [&options](const std::string& folder) { options.db = folder; },
                                              "the database folder (default: the current directory)");
  };
  const auto json = [&options](CLI::App* command, const char* what) { command->add_flag("--json", options.json, what); };
  // Positional slots shared by every subcommand; only the one that runs fills them.
  std::string first, second;

  CLI::App* build = app.add_subcommand("build", "build a return from JSON, write its message, store it");
  build->add_option("FILE", first, "the return in JSON; standard input when absent or -");
  json(build, "answer in JSON, the message inside");
  db(build);
  CLI::App* sent = app.add_subcommand("sent", "mark the stored return ID as sent");
  sent->add_option("ID", first, "its BerichtID")->required();
  db(sent);
  CLI::App* list = app.add_subcommand("list", "list the stored returns");
  json(list, "as a JSON list");
  db(list);
  CLI::App* clear = app.add_subcommand("clear", "delete every stored return");
  clear->add_flag("--yes", options.yes, "confirm it");
  db(clear);
  CLI::App* clear_periode = app.add_subcommand("clear-periode", "delete unsent returns of LHNR below BerichtID N");
  clear_periode->add_option("N", first, "the BerichtID")->required();
  clear_periode->add_option("LHNR", second, "the payroll tax number")->required();
  db(clear_periode);
  if (const std::optional<int> status = command_line::Parse(app, argc, argv)) return *status;
  // For build without FILE, first stays "", which Build reads as standard input.
  options.arguments = {first, second};

  // Installed before any command runs and kept until main returns, so the server's messages during
  // every command reach standard error and LastCrashMessage.
  const Messages messages;
  try {
    // Each branch replaces kUsage. The final else is clear-periode, since exactly one subcommand
    // is required.
    int status = kUsage;
    if (build->parsed()) status = Build(options, messages);
    else if (sent->parsed()) status = Sent(options);
    else if (list->parsed()) status = List(options);
    else if (clear->parsed()) status = Clear(options);
    else status = ClearPeriode(options);
    // A write failure that shows only at this flush still turns success into kFailure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "rovena: cannot write the output: %s\n", std::strerror(errno));
      return kFailure;
    }
    return status;
  } catch (const std::exception& e) {
    // For build --json, the error also goes to standard output as {"ok": false, "error": ...}, and
    // to standard error as well.
    if (options.json && build->parsed()) {
      json::JsonWriter out(json::JsonWriter::Layout::Spaced);
      out.BeginObject();
      out.Key("ok");
      out.Boolean(false);
      out.Key("error");
      out.String(e.what());
      out.EndObject();
      std::printf("%s\n", std::string(out.text()).c_str());
    }
    std::fprintf(stderr, "rovena: %s\n", e.what());
    return kFailure;
  }
}
