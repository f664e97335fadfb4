// The type library of Kalvor: its identity and its five classes, in the
// order their factories are registered. Only Kalvor is meant to be created
// by clients; the others describe the objects it hands out.
#include "calc_automation/kalvor_objects.h"

namespace tavinor::calc_automation {

const automation::TypeLibrary& KalvorLibrary() {
  static const automation::TypeLibrary library("Kalvor", kalvor::kLibraryId, "ZORB Loonberekeningsmodule v2000",
                                               {
                                                   VastComponentClass(),
                                                   RelatiefComponentenClass(),
                                                   RelatiefComponentClass(),
                                                   VasteComponentenClass(),
                                                   KalvorClass(),
                                               },
                                               /*major*/ 1, /*minor*/ 0);
  return library;
}

}  // namespace tavinor::calc_automation
