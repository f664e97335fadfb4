// regsvr: registers and unregisters automation server libraries in the
// per-user registry, and lists what is registered.
//
//   regsvr register LIBRARY...     calls each library's DllRegisterServer
//   regsvr unregister LIBRARY...   calls each library's DllUnregisterServer
//   regsvr list                    prints the registered classes
//
// The registry file is $AUTOMATION_REGISTRY or the default in the user's
// config folder. Exit status 0 on success, 1 on a failure, 2 on bad usage.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/automation/client.h"
#include "platform/command_line/command_line.h"
#include "platform/automation/registry.h"

namespace {

using namespace tavinor::automation;

// Passed to CLI::App as the program's description, shown at the head of --help.
constexpr const char* kDescription = R"(regsvr: registers and unregisters in-process automation servers (libraries
such as libkalvor.so and librovena.so) in the per-user registry, and lists
what is registered.)";

constexpr const char* kFooter = R"(The registry file is $AUTOMATION_REGISTRY, or else the default in the user's
configuration folder. Exit status 0 on success, 1 on a failure, 2 on bad usage.)";

// The "Registry:" line is printed only after Load succeeds. A RegistryError from loading or
// reading ends the listing with status 1.
int List() {
  const std::filesystem::path path = Registry::DefaultPath();
  try {
    const Registry registry = Registry::Load(path);
    std::printf("Registry: %s\n", path.c_str());
    for (const TypeLibraryRegistration& t : registry.type_libraries()) {
      // One line per type library: GUID, name, major.minor, the quoted help text and the library
      // path.
      std::printf("TypeLib %s %s %d.%d \"%s\" %s\n", FormatGuid(t.guid).c_str(), t.name.c_str(), t.major, t.minor,
                  t.help.c_str(), t.library.c_str());
    }
    for (const ClassRegistration& c : registry.classes()) {
      std::printf("Class %s %s (%s) %s %s\n", FormatGuid(c.class_id).c_str(),
                  c.version_independent_prog_id.c_str(), c.prog_id.c_str(), c.threading_model.c_str(),
                  c.library.c_str());
    }
    return 0;
  } catch (const RegistryError& e) {
    std::fprintf(stderr, "regsvr: %s\n", e.what());
    return 1;
  }
}

// Tries every library even after one fails, so a single bad library does not stop the rest. The
// status is 1 if any of them failed.
int Each(const std::vector<std::string>& libraries, bool unregister) {
  int status = 0;
  for (const std::string& library : libraries) {
    const HRESULT result = RegisterServerLibrary(library.c_str(), unregister);
    if (FAILED(result)) {
      // When error info is available its description is used, and otherwise the HRESULT itself is
      // described.
      const std::optional<ErrorInfo> info = TakeErrorInfo();
      std::fprintf(stderr, "regsvr: %s of %s failed: %s\n", unregister ? "unregistering" : "registering", library.c_str(),
                   info ? info->description.c_str() : DescribeStatus(result).c_str());
      status = 1;
    } else {
      std::printf("%s %s\n", unregister ? "Unregistered" : "Registered", library.c_str());
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(kDescription, "regsvr");
  tavinor::command_line::Prepare(app);
  app.footer(kFooter);
  // Exactly one subcommand, so after parsing, one of register, unregister or list ran.
  app.require_subcommand(1, 1);
  // Shared by register and unregister, since only one of them can be parsed.
  std::vector<std::string> libraries;
  CLI::App* add = app.add_subcommand("register", "call each library's DllRegisterServer");
  add->add_option("LIBRARY", libraries, "the server libraries")->required();
  CLI::App* remove = app.add_subcommand("unregister", "call each library's DllUnregisterServer");
  remove->add_option("LIBRARY", libraries, "the server libraries")->required();
  app.add_subcommand("list", "print the registered type libraries and classes");
  // A status comes back when parsing ends the run, as for help or bad usage, and it becomes the
  // exit status.
  if (const std::optional<int> status = tavinor::command_line::Parse(app, argc, argv)) return *status;
  if (add->parsed()) return Each(libraries, false);
  if (remove->parsed()) return Each(libraries, true);
  // With exactly one subcommand required, reaching here means list.
  return List();
}
