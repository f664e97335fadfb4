#include "return_data/automation/rovena_library.h"

#include "return_data/automation/rovena_objects.h"
#include "return_data/store/store.h"

namespace tavinor::rovena {

const automation::TypeLibrary& RovenaLibrary() {
  using automation::Class;
  static const automation::TypeLibrary library(
      "Rovena", kRovenaLibraryId, "Rovena Library",
      {
          automation::ShowingCreationErrors(Class<TRovena>(
              kRovenaXtdClassId, "RovenaXtd", "Rovena Object",
              [] { return automation::New<TRovena>(std::shared_ptr<TLA_Aangifte>(CreateAangifte())); })),
          Class<TLAWerknemer>(kLAWerknemerClassId, "LAWerknemer", "LAWerknemer Object"),
          Class<TLACollectief>(kLACollectiefClassId, "LACollectief", "LACollectief Object"),
          Class<TLANominatief>(kLANominatiefClassId, "LANominatief", "LANominatief Object"),
      },
      /*major*/ 1, /*minor*/ 0, /*locale*/ 0x409);
  return library;
}

}  // namespace tavinor::rovena
