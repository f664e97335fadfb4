// The type library of Kalvor: its identity and its five classes, in the
// order their factories are registered. Only Kalvor is meant to be created
// by clients; the others describe the objects it hands out.
#include "calc/automation/kalvor_objects.h"

namespace tavinor::calc::automation {

const tavinor::automation::TypeLibrary& KalvorLibrary() {
  static const tavinor::automation::TypeLibrary library("Kalvor", kalvor::kLibraryId, "ZORB Loonberekeningsmodule v2000",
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

}  // namespace tavinor::calc::automation
