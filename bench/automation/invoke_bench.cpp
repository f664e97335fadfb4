// Late binding against early binding: a property get of the sample server
// through Invoke by dispid, by name (GetIDsOfNames + Invoke), and through
// the C interface by name, each as a ratio to the virtual-table call of the
// same member, measured in the same run.
//
// Goals: Invoke by dispid within 20x the virtual call; by name at most 2x
// by dispid.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/automation/client.h"
#include "tests/platform/automation/sample_server/sample_interfaces.h"

namespace {

using namespace tavinor::automation;
using Clock = std::chrono::steady_clock;

constexpr int kCalls = 20'000;
constexpr int kRounds = 300;

// Nanoseconds per call of one round; the rounds of all ways are interleaved
// and the best round of each counts, so that other work on the machine
// weighs on each way alike.
template <class F>
double Round(F&& call) {
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) call();
  const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  return elapsed.count() / kCalls;
}

}  // namespace

int main() {
  char folder[] = "/tmp/automation-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::string registry = std::string(folder) + "/registry.ini";
  ::setenv("AUTOMATION_REGISTRY", registry.c_str(), 1);
  if (FAILED(RegisterServerLibrary(SAMPLE_SERVER_PATH, false))) {
    std::fprintf(stderr, "cannot register the sample server\n");
    return 1;
  }
  int status = 0;
  {
    ComPtr<ILedger> ledger = Create<ILedger>("AutomationSample.Ledger");
    ComPtr<IDispatch> dispatch = ledger.As<IDispatch>();
    ledger->put_Period(7);

    volatile int32_t sink = 0;
    const auto vtable_call = [&] {
      int32_t value = 0;
      ledger->get_Period(&value);
      sink = value;
    };

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const auto dispid_call = [&] {
      VARIANT result;
      VariantInit(&result);
      dispatch->Invoke(2, IID{}, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
      sink = result.lVal;
    };

    std::u16string name = u"Period";
    OLECHAR* names[] = {name.data()};
    const auto name_call = [&] {
      DISPID id = 0;
      dispatch->GetIDsOfNames(IID{}, names, 1, 0, &id);
      VARIANT result;
      VariantInit(&result);
      dispatch->Invoke(id, IID{}, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
      sink = result.lVal;
    };

    const auto c_call = [&] {
      VARIANT result;
      VariantInit(&result);
      automation_get(dispatch.Get(), "Period", nullptr, 0, &result);
      sink = result.lVal;
    };

    double vtable = 1e30, by_dispid = 1e30, by_name = 1e30, c_interface = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      vtable = std::min(vtable, Round(vtable_call));
      by_dispid = std::min(by_dispid, Round(dispid_call));
      by_name = std::min(by_name, Round(name_call));
      c_interface = std::min(c_interface, Round(c_call));
    }

    const double dispid_ratio = by_dispid / vtable;
    const double name_ratio = by_name / by_dispid;
    std::printf("property get of Period, best of %d interleaved rounds of %d calls\n", kRounds, kCalls);
    std::printf("  virtual table          %7.1f ns  (baseline)\n", vtable);
    std::printf("  Invoke by dispid       %7.1f ns  %6.1fx the virtual call   goal <= 20x: %s\n", by_dispid,
                dispid_ratio, dispid_ratio <= 20 ? "met" : "NOT met");
    std::printf("  by name (IDs + Invoke) %7.1f ns  %6.2fx Invoke by dispid  goal <= 2x: %s\n", by_name, name_ratio,
                name_ratio <= 2 ? "met" : "NOT met");
    std::printf("  C interface by name    %7.1f ns  %6.2fx Invoke by dispid  (UTF-8 name, error record)\n",
                c_interface, c_interface / by_dispid);
    status = dispid_ratio <= 20 && name_ratio <= 2 ? 0 : 2;
  }
  RegisterServerLibrary(SAMPLE_SERVER_PATH, true);
  std::filesystem::remove_all(folder);
  return status;
}
