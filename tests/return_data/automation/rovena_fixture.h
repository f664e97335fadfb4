#pragma once
// A Rovena return made the way a host makes one: through the class factory
// of the type library, with the store in a fresh temporary folder that is
// the current directory while the test runs. Message boxes are recorded and
// crash reports go to a folder of the test's own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/automation/error_info.h"
#include "platform/ui/message_service.h"
#include "return_data/automation/rovena_interfaces.h"
#include "return_data/automation/rovena_library.h"

namespace tavinor::return_data::testing_support {

namespace fs = std::filesystem;
using automation::ComPtr;

class RovenaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rovena-automation-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previous_directory_ = fs::current_path();
    fs::create_directory(folder_ / "db");
    fs::current_path(folder_ / "db");
    ::setenv("TAVINOR_CRASH_DIR", (folder_ / "crash").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(previous_directory_);
    ::unsetenv("TAVINOR_CRASH_DIR");
    fs::remove_all(folder_);
  }

  // Creates an object of the class through its class factory; the status
  // of the creation, the object in *object.
  template <class I>
  static HRESULT CreateByClassId(const GUID& class_id, ComPtr<I>& object) {
    ComPtr<IClassFactory> factory;
    const HRESULT got = RovenaLibrary().GetClassObject(class_id, IClassFactory::iid, factory.PutVoid());
    if (got != S_OK) return got;
    return factory->CreateInstance(nullptr, I::iid, object.PutVoid());
  }

  ComPtr<IRovenaXtd> NewReturn() {
    ComPtr<IRovenaXtd> aangifte;
    EXPECT_EQ(CreateByClassId(rovena::kRovenaXtdClassId, aangifte), S_OK) << LastError();
    return aangifte;
  }

  // The description of this thread's error information, and clears it.
  static std::string LastError() {
    const auto info = automation::TakeErrorInfo();
    return info ? info->description : "(no error information)";
  }

  // The boxes shown so far, with the message of each crash report they name.
  std::string ReportsShown() const {
    std::string out;
    const std::string prefix = "Er is een foutrapport gemaakt: ";
    for (const ui::Message& m : boxes_.messages()) {
      out += m.caption + ": " + m.text + "\n";
      if (m.text.rfind(prefix, 0) == 0) {
        std::ifstream report(m.text.substr(prefix.size()));
        std::string line;
        while (std::getline(report, line)) {
          if (line.rfind("message", 0) == 0) out += "  " + line + "\n";
        }
      }
    }
    return out;
  }

  fs::path folder_;
  fs::path previous_directory_;
  ui::RecordingHandler boxes_;
};

}  // namespace tavinor::return_data::testing_support
