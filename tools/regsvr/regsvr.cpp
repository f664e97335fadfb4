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
#include <string_view>

#include "platform/automation/client.h"
#include "platform/automation/registry.h"

namespace {

using namespace tavinor::automation;

int Usage() {
  std::fprintf(stderr,
               "usage: regsvr register LIBRARY...\n"
               "       regsvr unregister LIBRARY...\n"
               "       regsvr list\n");
  return 2;
}

int List() {
  const std::filesystem::path path = Registry::DefaultPath();
  try {
    const Registry registry = Registry::Load(path);
    std::printf("Registry: %s\n", path.c_str());
    for (const TypeLibraryRegistration& t : registry.type_libraries()) {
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

int Each(int argc, char** argv, bool unregister) {
  if (argc < 3) return Usage();
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const HRESULT result = RegisterServerLibrary(argv[i], unregister);
    if (FAILED(result)) {
      const std::optional<ErrorInfo> info = TakeErrorInfo();
      std::fprintf(stderr, "regsvr: %s of %s failed: %s\n", unregister ? "unregistering" : "registering", argv[i],
                   info ? info->description.c_str() : DescribeStatus(result).c_str());
      status = 1;
    } else {
      std::printf("%s %s\n", unregister ? "Unregistered" : "Registered", argv[i]);
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  if (command == "list" && argc == 2) return List();
  if (command == "register") return Each(argc, argv, false);
  if (command == "unregister") return Each(argc, argv, true);
  return Usage();
}
