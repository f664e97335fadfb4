#pragma once
// Shared pieces of the Kalvor automation tests: a fixture that registers
// libkalvor.so in a registry file of its own (and points the crash reporter
// at its own folder), and the sample payslip built on the engine directly.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calc/engine/zorb_lb.h"
#include "calc/automation/kalvor_interfaces.h"
#include "platform/automation/client.h"

namespace kalvor_test {

class RegisteredKalvor : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Kalvor.Kalvor through the registry and dlopen, early bound.
  tavinor::automation::ComPtr<IKalvor> NewKalvor();
  // The description of this thread's error information ("" when none).
  static std::string ErrorDescription();
  static std::string ErrorSource();

  std::filesystem::path folder_;
};

// The payslip of tools/kalvor/examples/payslip.json on the engine:
// inputs, a salary, holiday allowance, pension and Zvw contribution.
void BuildExamplePayslip(tavinor::calc::TZorbLb& z);

std::filesystem::path ExamplePayslipPath();

std::string ReadFile(const std::filesystem::path& path);

}  // namespace kalvor_test
