/*
 * Builds the Rovena type library once, in a function-local static made on the first call and
 * returned by reference after that.
 */
#include "return_data/automation/rovena_library.h"

#include "return_data/automation/rovena_objects.h"
#include "return_data/store/store.h"

namespace tavinor::return_data {

const automation::TypeLibrary& RovenaLibrary() {
  using automation::Class;
  // Only RovenaXtd gets a factory: it makes a new return with CreateAangifte and gives TRovena
  // shared ownership of it, and ShowingCreationErrors wraps that class so a failed creation is
  // shown to the user.
  static const automation::TypeLibrary library(
      "Rovena", rovena::kRovenaLibraryId, "Rovena Library",
      {
          automation::ShowingCreationErrors(Class<TRovena>(
              rovena::kRovenaXtdClassId, "RovenaXtd", "Rovena Object",
              [] { return automation::New<TRovena>(std::shared_ptr<TLA_Aangifte>(CreateAangifte())); })),
          Class<TLAWerknemer>(rovena::kLAWerknemerClassId, "LAWerknemer", "LAWerknemer Object"),
          Class<TLACollectief>(rovena::kLACollectiefClassId, "LACollectief", "LACollectief Object"),
          Class<TLANominatief>(rovena::kLANominatiefClassId, "LANominatief", "LANominatief Object"),
      },
      /*major*/ 1, /*minor*/ 0, /*locale*/ 0x409);
  return library;
}

}  // namespace tavinor::return_data
