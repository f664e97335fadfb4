// A C++ client of the installed interface headers: Kalvor.Kalvor and
// Rovena.RovenaXtd created through automation and called early bound.
#include <cstdio>

#include "calc/automation/kalvor_interfaces.h"
#include "return_data/automation/rovena_interfaces.h"

using tavinor::automation::ComPtr;

// Creates the object by program id as IDispatch and asks it for interface I. If creation fails, it
// prints the error and returns an empty ComPtr, which main checks.
template <class I>
ComPtr<I> Create(const char* prog_id) {
  ComPtr<IDispatch> object;
  if (FAILED(automation_create(prog_id, object.Put()))) {
    std::fprintf(stderr, "consumer_cxx: %s: %s\n", prog_id, automation_error_description());
    return {};
  }
  return object.As<I>();
}

int main() {
  ComPtr<IKalvor> kalvor = Create<IKalvor>("Kalvor.Kalvor");
  ComPtr<IRovenaXtd> rovena = Create<IRovenaXtd>("Rovena.RovenaXtd");
  if (!kalvor || !rovena) return 1;

  int32_t versie = 0;
  // Writes 1 and reads it back, so the check sees a round trip through the object.
  kalvor->put_Tariefgroep(1);
  int32_t tariefgroep = 0;
  kalvor->get_Tariefgroep(&tariefgroep);
  kalvor->get_Versie(&versie);

  // Each string is freed right after its last use: the sent BSTR after put, the returned one after
  // it is converted, and the UTF-8 copy after the check.
  BSTR name = automation_bstr_from_utf8("Bakkerij De Korenschoof");
  rovena->put_NmIp(name);
  SysFreeString(name);
  BSTR back = nullptr;
  rovena->get_NmIp(&back);
  char* text = automation_bstr_to_utf8(back);
  SysFreeString(back);
  std::printf("IKalvor Versie %d, Tariefgroep %d; IRovenaXtd NmIp %s\n", versie, tariefgroep, text);
  // text && guards against a failed conversion; the version must equal the header's
  // kalvor::kVersie.
  const bool ok = versie == kalvor::kVersie && tariefgroep == 1 && text &&
                  std::string_view(text) == "Bakkerij De Korenschoof";
  automation_free(text);
  return ok ? 0 : 1;
}
