/*
 * Sets up the shared test pieces. The RegisteredKalvor fixture gives each test a fresh temporary
 * folder, points the registry and crash-report environment variables into it, and registers the
 * Kalvor library there before the test body runs. TearDown clears both variables and deletes the
 * folder. BuildExamplePayslip fills an engine object with the sample inputs and components, then
 * prepares the percentages and runs the calculation. ExamplePayslipPath and ReadFile find and load
 * the matching JSON text.
 */
#include "tests/calc/automation/test_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "platform/automation/error_info.h"
#include "platform/values/automation_date.h"

namespace kalvor_test {

using namespace tavinor::automation;

void RegisteredKalvor::SetUp() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array, and
  // the created path is read back from it.
  char pattern[] = "/tmp/kalvor-automation-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  folder_ = pattern;
  ::setenv("AUTOMATION_REGISTRY", (folder_ / "registry.ini").c_str(), 1);
  ::setenv("TAVINOR_CRASH_DIR", (folder_ / "crash").c_str(), 1);
  // Registration runs only after AUTOMATION_REGISTRY is set, so it lands in this test's own
  // registry file; the streamed description shows why it failed.
  ASSERT_EQ(RegisterServerLibrary(KALVOR_LIBRARY_PATH, false), S_OK) << ErrorDescription();
}

void RegisteredKalvor::TearDown() {
  ::unsetenv("AUTOMATION_REGISTRY");
  ::unsetenv("TAVINOR_CRASH_DIR");
  // remove_all takes the registry file and any crash reports with the folder.
  std::filesystem::remove_all(folder_);
}

// Creation goes by the registered name, so it only works once SetUp has registered the library.
ComPtr<IKalvor> RegisteredKalvor::NewKalvor() { return Create<IKalvor>("Kalvor.Kalvor"); }

std::string RegisteredKalvor::ErrorDescription() {
  const auto info = TakeErrorInfo();
  // With no error information the result is an empty string, not an error.
  return info ? info->description : "";
}

std::string RegisteredKalvor::ErrorSource() {
  const auto info = TakeErrorInfo();
  return info ? info->source : "";
}

void BuildExamplePayslip(tavinor::calc::TZorbLb& z) {
  using tavinor::EncodeDate;
  z.Tijdvak = 3;
  // The end date goes through SetEinddatum, which clamps it into the calculation years; 30 June
  // 2011 is inside them.
  z.SetEinddatum(EncodeDate(2011, 6, 30));
  z.GeboorteDatum = EncodeDate(1975, 4, 12);
  z.Tariefgroep = 1;
  z.DagenSvw = 21.75;
  z.Jaarloon = 36000;
  z.UrenPwk = 38;
  // Ids follow the order of addition, so the salary is id 1 and the holiday allowance id 2; the
  // bases added below refer to these numbers.
  tavinor::calc::TVastComponent& salaris = z.AddVasteComponentMetFactoren(1, 1, 1, 1);
  salaris.Naam = "Salaris";
  salaris.Waarde = 3000;
  tavinor::calc::TRelatiefComponent& vakantiegeld = z.AddRelatieveComponentMetFactoren(1, 1, 1, 1);
  vakantiegeld.Naam = "Vakantiegeld";
  vakantiegeld.SetPercentage(8);
  vakantiegeld.AddgrondslagMetparams(1, 0, 100);
  // Factors are in the order SVW wage, LB wage, net wage, employer cost; -1 subtracts the pension
  // from the first three and leaves the employer cost alone.
  tavinor::calc::TRelatiefComponent& pensioen = z.AddRelatieveComponentMetFactoren(-1, -1, -1, 0);
  pensioen.Naam = "Pensioen werknemer";
  pensioen.SetPercentage(5.5);
  pensioen.Franchise = 13500;
  pensioen.Max_Loon = 49000;
  pensioen.AddgrondslagMetparams(1, 0, 100);
  pensioen.AddgrondslagMetparams(2, 0, 100);
  // Factors 0, 1, 0, 1 count the Zvw contribution only in the LB wage and the employer cost.
  tavinor::calc::TRelatiefComponent& zvw = z.AddRelatieveComponentMetFactoren(0, 1, 0, 1);
  zvw.Naam = "Bijdrage Zvw";
  zvw.SetPercentage(7.75);
  zvw.Max_Loon = 33427;
  zvw.AddLoonZvwGrondslag();
  // The percentages must be prepared before BerekenLb; without them the run only shows a warning
  // and computes nothing.
  z.PercentagesBerekenen();
  z.BerekenLb();
}

std::filesystem::path ExamplePayslipPath() {
  return std::filesystem::path(TAVINOR_SOURCE_DIR) / "tools/kalvor/examples/payslip.json";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kalvor_test
